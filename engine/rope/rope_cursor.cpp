/*
 * Finds and keeps a rope, lays it if needed, then resizes it from its spool element.
 */
#include "engine/rope/rope_cursor.h"

#include "engine/object/game_object.h"
#include "engine/rope/rope.h"

namespace pulpline {

void RopeCursor::ChangeLength(float length) {
    if (!rope) rope = Ref<Rope>(GetComponentInParent<Rope>());
    Rope* r = rope.get();
    if (!r) return;
    if (!r->built()) r->Build();
    // Before the resize, so inserted particles find room up to maxLength.
    r->KeepReserve();
    r->sim_.ChangeLength(length);
}

}  // namespace pulpline
