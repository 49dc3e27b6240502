// RopeCollisionHandler: turns the rope solver's contacts into game events, once per fixed step.
// - The collided-fruit map: for each fruit collider holder the rope touches (key: the holder's
//   instance id), the instance ids of its child colliders touched since the entry was made, each once,
//   in order of first touch. The player's squeeze reads it every frame; a fruit decides from its list
//   whether it is wrapped enough. A contact touches when its gap is below 0.01; once a holder is in the
//   map it stays while any of its children is within 0.03, so a gap that hovers about 0.01 does not
//   drop the fruit for a step (and restart its list) in the middle of a squeeze.
// - Cutting: a touch on the obstacle layer draws a line of length 1 from the obstacle toward the
//   touching point; every rope element crossing it in the floor plane (x, z) is torn, the level is
//   reported lost, the rope is rebuilt and then the obstacle reacts. At most one cut per level.
// Nothing happens unless the game is Started. Sits on the rope's object or a parent of it; subscribes
// to the runtime's rope solver before its first frame and stays subscribed for its life.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/object/component.h"
#include "engine/object/ref.h"
#include "engine/physics/layer_mask.h"
#include "engine/rope/rope_contact.h"

namespace pulpline {

class GameManager;
class GameObject;
class Rope;
class RopeSolver;

class RopeCollisionHandler : public Cloneable<RopeCollisionHandler> {
  public:
    // Holder instance id -> touched child collider instance ids.
    using CollidedMap = std::map<int32_t, std::vector<int32_t>>;

    static constexpr float kTouchDistance = 0.01f;  // world units; a contact closer than this touches
    // World units; a holder already in the map is kept while one of its children is closer than
    // this. Above the largest gap seen in a one-to-nine step drop-out of a wrapped ring (0.022),
    // below the rope's contact margin (0.05) so such contacts are still reported.
    static constexpr float kLeaveDistance = 0.03f;
    static constexpr float kCutLineLength = 1.0f;  // world units

    LayerMask targetLayer;  // the fruit collider layers and the obstacle layer
    // Where a cut reports the level's end (always false: lost). Empty: LevelsManager's OnLevelFinish.
    std::function<void(bool)> levelFinish;

    void Start() override;

    // The live map, not a copy; readers do not change it.
    const CollidedMap& GetCurrentCollidedObjectsWithParents() const { return collidedParentsWithChildren; }
    // The solver's contact event.
    void HandleCollision(const RopeSolver& sender, std::span<const RopeContact> contacts);
    // Builds the cut line for an obstacle touch and cuts; true when the rope was cut.
    bool WorldLine(const RopeContact& contact, Vector3 obstaclePosition);
    // Tears every element crossing the line, then rebuilds the rope; true when any was torn.
    bool WorldSpaceCut(Vector3 lineStart, Vector3 lineEnd);
    // Whether segments AB and CD cross in the floor plane (x and z; y is not used), ends included.
    // r: the crossing's fraction along A->B, s: along C->D; both -1 when the two are parallel.
    static bool SegmentSegmentIntersection(Vector3 A, Vector3 B, Vector3 C, Vector3 D, float& r, float& s);

    bool ropeCut() const { return didCutRope; }

  private:
    bool Started() const;
    void ReportLevelLost();
    // The obstacle's reaction and the game-over panel's hint; null: the obstacle's object is gone.
    static void ReactToCut(GameObject* obstacleObject);
    void MarkTouched(int32_t holderId);
    void AddEntry(int32_t holderId, int32_t childId);

    static constexpr size_t kReservedHolders = 64;   // more fruits than a level holds
    static constexpr size_t kReservedChildren = 64;  // more spheres than a fruit's ring

    Ref<Rope> rope;
    Ref<GameManager> gameManager;
    CollidedMap collidedParentsWithChildren;
    bool didCutRope = false;
    std::vector<int32_t> touchedHolders;  // this event's, kept to reuse its room
    // Dropped entries, kept to be reused; a copy of the handler starts with none.
    struct SpareEntries {
        std::vector<CollidedMap::node_type> nodes;
        SpareEntries() = default;
        SpareEntries(const SpareEntries&) {}
        SpareEntries& operator=(const SpareEntries&) { return *this; }
    } spareEntries;
};

}  // namespace pulpline
