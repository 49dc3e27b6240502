#include "game/player/rope_collision_handler.h"

#include <algorithm>

#include "engine/math/mathf.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/physics/collider.h"
#include "engine/rope/collider_registry.h"
#include "engine/rope/rope.h"
#include "engine/rope/rope_solver.h"
#include "engine/scene/runtime.h"
#include "game/core/game_manager.h"
#include "game/core/levels_manager.h"
#include "game/core/text_resources.h"
#include "game/effects/game_juice.h"
#include "game/effects/game_sounds.h"
#include "game/elements/obstacle.h"
#include "game/ui/cut_hint.h"
#include "game/ui/menu_manager.h"

namespace pulpline {

namespace {
constexpr float kDegenerateLine = 0.00001f;  // a touching point this close to the obstacle gives no line
}

void RopeCollisionHandler::Start() {
    rope = GetComponentInChildren<Rope>();
    gameManager = GameManager::instance();
    touchedHolders.reserve(kReservedHolders);
    // Entries are made up front, each with room for a whole ring, so play never allocates for them.
    spareEntries.nodes.reserve(kReservedHolders);
    CollidedMap room;
    for (size_t i = 0; i < kReservedHolders; ++i) {
        auto entry = room.emplace(static_cast<int32_t>(i), std::vector<int32_t>{}).first;
        entry->second.reserve(kReservedChildren);
        spareEntries.nodes.push_back(room.extract(entry));
    }
    // Owned by this component: the solver drops the handler once we are destroyed.
    if (Runtime* rt = Runtime::Current())
        rt->Service<RopeSolver>().Subscribe(
            *this, [this](const RopeSolver& sender, std::span<const RopeContact> contacts) {
                HandleCollision(sender, contacts);
            });
}

bool RopeCollisionHandler::Started() const {
    const GameManager* gm = gameManager.get();
    return gm && gm->gameState() == GameState::Started;
}

void RopeCollisionHandler::HandleCollision(const RopeSolver& sender, std::span<const RopeContact> contacts) {
    if (!Started()) return;
    const ColliderRegistry& registry = sender.registry();
    touchedHolders.clear();
    for (const RopeContact& contact : contacts) {
        const bool touches = contact.distance < kTouchDistance;
        if (!(contact.distance < kLeaveDistance)) continue;
        const ColliderHandle* handle = registry.handle(contact.collider);
        if (!handle || !handle->alive) continue;
        Collider* collider = handle->collider.get();
        if (!collider) {
            // A live handle whose collider is gone: this step's contacts are stale from here on, so
            // the map is left as it is (no pruning). A bare shape (no owner at all) is just skipped.
            if (touches && handle->instanceId != 0) return;
            continue;
        }
        GameObject* obj = collider->gameObject();
        const int layer = obj->layer();
        if (!targetLayer.Contains(layer)) continue;

        if (layer == TextResources::LAYER_OBSTACLE) {
            if (!touches) continue;
            Ref<GameObject> alive(obj);
            if (WorldLine(contact, obj->transform()->position())) ReactToCut(alive.get());
            continue;
        }

        const Transform* parent = obj->transform()->parent();
        if (!parent) continue;
        const auto holderId = static_cast<int32_t>(parent->gameObject()->GetInstanceID());
        const auto childId = static_cast<int32_t>(obj->GetInstanceID());
        const auto entry = collidedParentsWithChildren.find(holderId);
        if (touches) {
            if (entry == collidedParentsWithChildren.end()) {
                AddEntry(holderId, childId);
            } else {
                std::vector<int32_t>& children = entry->second;
                if (std::find(children.begin(), children.end(), childId) == children.end())
                    children.push_back(childId);
            }
            MarkTouched(holderId);
        } else if (entry != collidedParentsWithChildren.end()) {
            MarkTouched(holderId);  // close enough to stay
        }
    }
    std::sort(touchedHolders.begin(), touchedHolders.end());
    for (auto it = collidedParentsWithChildren.begin(); it != collidedParentsWithChildren.end();) {
        const auto next = std::next(it);
        if (!std::binary_search(touchedHolders.begin(), touchedHolders.end(), it->first))
            spareEntries.nodes.push_back(collidedParentsWithChildren.extract(it));
        it = next;
    }
}

void RopeCollisionHandler::AddEntry(int32_t holderId, int32_t childId) {
    // A dropped entry's node and list are reused, so a rope brushing fruits on and off allocates
    // nothing once warm.
    if (spareEntries.nodes.empty()) {
        collidedParentsWithChildren.emplace(holderId, std::vector<int32_t>{childId});
        return;
    }
    CollidedMap::node_type node = std::move(spareEntries.nodes.back());
    spareEntries.nodes.pop_back();
    node.key() = holderId;
    node.mapped().clear();
    node.mapped().push_back(childId);
    collidedParentsWithChildren.insert(std::move(node));
}

void RopeCollisionHandler::MarkTouched(int32_t holderId) {
    if (std::find(touchedHolders.begin(), touchedHolders.end(), holderId) == touchedHolders.end())
        touchedHolders.push_back(holderId);
}

bool RopeCollisionHandler::WorldLine(const RopeContact& contact, Vector3 obstaclePosition) {
    if (didCutRope || !Started()) return false;
    const Vector3 d = contact.pointOnCollider - obstaclePosition;
    const float length = d.magnitude();
    const Vector3 u = length > kDegenerateLine ? d / length : Vector3::zero();
    return WorldSpaceCut(obstaclePosition, obstaclePosition + u * kCutLineLength);
}

bool RopeCollisionHandler::WorldSpaceCut(Vector3 lineStart, Vector3 lineEnd) {
    if (!Started()) return false;
    bool cut = false;
    for (int i = 0;; ++i) {
        // Read again each time: the report may end the level, and a tear adds a particle.
        Rope* r = rope.get();
        if (!r || i >= r->elementCount()) break;
        const RopeElement element = r->element(i);
        const auto x = r->particlePositions();
        float along = 0.0f, across = 0.0f;
        if (!SegmentSegmentIntersection(x[element.particle1], x[element.particle2], lineStart, lineEnd, along,
                                        across))
            continue;
        didCutRope = true;
        ReportLevelLost();
        if (Rope* still = rope.get()) still->Tear(i);
        cut = true;
    }
    if (!cut) return false;
    if (Rope* r = rope.get()) r->RebuildConstraintsFromElements();
    GameSounds::RopeCut();
    GameJuice::RopeCut();
    return true;
}

bool RopeCollisionHandler::SegmentSegmentIntersection(Vector3 A, Vector3 B, Vector3 C, Vector3 D, float& r,
                                                      float& s) {
    // The floor plane: the rope lies on it and the cut line runs along it, so height takes no part.
    const float denom = (B.x - A.x) * (D.z - C.z) - (B.z - A.z) * (D.x - C.x);
    if (Mathf::Approximately(denom, 0.0f)) {
        r = -1.0f;
        s = -1.0f;
        return false;
    }
    r = ((A.z - C.z) * (D.x - C.x) - (A.x - C.x) * (D.z - C.z)) / denom;
    s = ((B.x - A.x) * (A.z - C.z) - (B.z - A.z) * (A.x - C.x)) / denom;
    return r >= 0.0f && r <= 1.0f && s >= 0.0f && s <= 1.0f;
}

void RopeCollisionHandler::ReportLevelLost() {
    if (levelFinish) {
        levelFinish(false);
        return;
    }
    if (LevelsManager* levels = LevelsManager::instance()) levels->OnLevelFinish(false);
}

void RopeCollisionHandler::ReactToCut(GameObject* obstacleObject) {
    Obstacle* obstacle = nullptr;
    if (obstacleObject) {
        obstacle = obstacleObject->GetComponentInParent<Obstacle>();
        if (!obstacle) obstacle = obstacleObject->GetComponentInChildren<Obstacle>();
    }
    // Before the reaction, which may take the obstacle away. Looked up without the singleton's
    // lookup: a rope without menus needs none.
    if (MenuManager* menus = FindObjectOfType<MenuManager>())
        menus->SetCutHint(CutHint(obstacle ? std::optional<ObstacleType>(obstacle->type()) : std::nullopt));
    if (obstacle) obstacle->OnRopeCollision();
}

}  // namespace pulpline
