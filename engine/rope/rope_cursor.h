// RopeCursor: changes a rope's length at its spool end, as a spool paying rope out or reeling it in.
// Particles are added or removed next to the spool so that the rest length becomes the one asked for;
// the character's end does not move.
#pragma once

#include "engine/object/component.h"
#include "engine/object/ref.h"

namespace pulpline {

class Rope;

class RopeCursor : public Cloneable<RopeCursor> {
  public:
    Ref<Rope> rope;  // empty: the first Rope on this object or its parents

    // New rest length in world units (at least half a particle spacing). A rope not laid yet is laid
    // first.
    void ChangeLength(float length);
};

}  // namespace pulpline
