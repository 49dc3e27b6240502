// The level loader's footprint table against the element templates it stands for: every kind's
// footprint covers every collider of its template in every pose its animations reach (the strike,
// the blades closing, hiding) and the spinners' sweep, and is no more than a little larger.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/object/game_object.h"
#include "engine/physics/collider.h"
#include "game/content/fruit_templates.h"
#include "game/content/obstacle_templates.h"
#include "game/core/level_file.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

constexpr float kSlack = 0.02f;  // the table is rounded up, by at most this

// The furthest any collider of `g` reaches on the floor plane from (0, forward), the template
// standing at the origin unrotated. Spinning parts turn about the origin, so their reach is the same
// at every angle.
float Reach(const GameObject& g, float forward) {
    float reach = 0.0f;
    auto from = [forward](Vector3 p) { return std::hypot(p.x, p.z - forward); };
    for (const Collider* c : g.GetComponentsInChildren<Collider>(true)) {
        const WorldShape s = c->worldShape();
        switch (s.kind) {
            case ShapeKind::Sphere:
                reach = std::max(reach, from(s.center) + s.radius);
                break;
            case ShapeKind::Capsule:
                reach = std::max({reach, from(s.segmentA) + s.radius, from(s.segmentB) + s.radius});
                break;
            case ShapeKind::Box:
                for (int corner = 0; corner < 8; ++corner) {
                    Vector3 p = s.center;
                    const float h[3] = {s.halfExtents.x, s.halfExtents.y, s.halfExtents.z};
                    for (int k = 0; k < 3; ++k) p += s.axes[k] * (corner >> k & 1 ? h[k] : -h[k]);
                    reach = std::max(reach, from(p));
                }
                break;
        }
    }
    return reach;
}

// The reach at rest and through a second of each animation the kind has, from a fresh template each.
float WorstReach(ObstacleType type, float forward) {
    float worst = Reach(*BuildObstacleTemplate(type), forward);
    for (const char* name : {"Attack", "Close", "Hide"}) {
        std::unique_ptr<GameObject> tpl = BuildObstacleTemplate(type);
        Animator* anim = tpl->GetComponent<Animator>();
        if (!anim || !anim->HasParameter(Animator::StringToHash(name))) continue;
        if (anim->parameter(Animator::StringToHash(name))->type == AnimatorControllerParameterType::Trigger)
            anim->SetTrigger(name);
        else
            anim->SetBool(name, true);
        for (int step = 0; step < 100; ++step) {
            anim->Evaluate(0.01f);
            worst = std::max(worst, Reach(*tpl, forward));
        }
    }
    return worst;
}

class FootprintTableTest : public RuntimeTest {};

TEST_F(FootprintTableTest, EveryFruitsFootprintCoversItsRing) {
    for (int i = 0; i < kFruitTypeCount; ++i) {
        const auto type = static_cast<FruitType>(i);
        SCOPED_TRACE(std::string(ToString(type)));
        const Footprint f = FruitFootprint(type);
        EXPECT_EQ(f.forward, 0.0f);
        const float reach = Reach(*BuildFruitTemplate(type), 0.0f);
        EXPECT_GE(f.radius, reach - 1e-4f);
        EXPECT_LE(f.radius, reach + kSlack);
    }
}

TEST_F(FootprintTableTest, EveryObstaclesFootprintCoversItsCollidersInEveryPose) {
    for (int i = 0; i < kObstacleTypeCount; ++i) {
        const auto type = static_cast<ObstacleType>(i);
        SCOPED_TRACE(std::string(ToString(type)));
        const Footprint f = ObstacleFootprint(type);
        const float reach = WorstReach(type, f.forward);
        EXPECT_GE(f.radius, reach - 1e-4f);
        EXPECT_LE(f.radius, reach + kSlack);
    }
    // The crab hand's strike and the flame reach far ahead of where they stand.
    EXPECT_GT(WorstReach(ObstacleType::CrabHand, 0.0f),
              Reach(*BuildObstacleTemplate(ObstacleType::CrabHand), 0.0f) + 0.5f);
    EXPECT_GT(Reach(*BuildObstacleTemplate(ObstacleType::Flamethrower), 0.0f), 2.5f);
}

}  // namespace
}  // namespace pulpline::test
