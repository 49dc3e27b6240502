/*
 * Builds the autopilot's flat picture of a level from live scene objects. Read copies the player's
 * rig first, because the rope's radius is needed to measure each fruit's ring, then turns each
 * obstacle of the level into danger zones. An obstacle's colliders become points plus a radius,
 * are widened by animation, spinning and route travel in that order, and end as convex shapes on
 * the floor. Animation poses are sampled once per obstacle type and cached for the life of the
 * process. RefreshFruits later updates a snapshot cheaply, relying on the fruit order that Read
 * set up.
 */
#include "game/autopilot/level_reader.h"

#include <algorithm>
#include <map>
#include <memory>

#include "engine/anim/animator.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/rope/rope.h"
#include "engine/scene/runtime.h"
#include "engine/scene/time.h"
#include "game/content/obstacle_templates.h"
#include "game/core/level_controller.h"
#include "game/core/text_resources.h"
#include "game/elements/fruit.h"
#include "game/elements/obstacle.h"
#include "game/elements/obstacle_route.h"
#include "game/elements/spin_obj.h"
#include "game/player/player_controller.h"

namespace pulpline::autopilot {

namespace {

constexpr int kSpinSamples = 36;           // angles a spinning part is taken at
// With 36 samples the steps are 10 degrees, so the circle passes a polygon edge by r x (1 - cos
// 5°), about 0.0038 r. A slack of 0.01 therefore covers parts up to roughly 2.6 units from the
// axis.
constexpr float kSpinSlack = 0.01f;        // the swept circle bulges this far past the sampled polygon
constexpr float kPoseStep = 1.0f / 30.0f;  // seconds between sampled animation poses
// 40 steps of 1/30 s play about 1.33 s; motion later than that in a clip is not sampled, so a
// longer clip needs a higher count.
constexpr int kPoseSteps = 40;             // long enough for every clip of the templates to play out

// A collider's shape as points and a radius: sphere = its centre, capsule = its segment, box = corners.
struct ShapePoints {
    // The shape is the hull of these points grown by the radius, the same form ConvexZone keeps,
    // so dropping the height later still gives the shape's exact shadow on the floor.
    std::vector<Vector3> points;
    float radius = 0.0f;
};

ShapePoints PointsOf(const WorldShape& s) {
    ShapePoints out;
    switch (s.kind) {
        case ShapeKind::Sphere:
            out.points = {s.center};
            out.radius = s.radius;
            break;
        case ShapeKind::Capsule:
            out.points = {s.segmentA, s.segmentB};
            out.radius = s.radius;
            break;
        case ShapeKind::Box:
            // The three low bits of i pick the sign on each axis: i = 5 (binary 101) is the corner
            // at +x, -y, +z. The radius stays 0 for a box.
            for (int i = 0; i < 8; ++i) {
                const float x = (i & 1) ? 1.0f : -1.0f, y = (i & 2) ? 1.0f : -1.0f,
                            z = (i & 4) ? 1.0f : -1.0f;
                out.points.push_back(s.center + s.axes[0] * (x * s.halfExtents.x) +
                                     s.axes[1] * (y * s.halfExtents.y) + s.axes[2] * (z * s.halfExtents.z));
            }
            break;
    }
    return out;
}

// Tests the lowest point less the radius: a sphere centred at height 0.5 with radius 0.25 reaches
// down to 0.25, below 0.3, and counts.
bool ReachesFloor(const ShapePoints& s) {
    float low = 1e9f;
    for (const Vector3& p : s.points) low = std::min(low, p.y);
    return low - s.radius < kRopeReachHeight;
}

// Inactive colliders are asked for too, so that a scene obstacle and its template list the same
// parts under the same indices. ReadObstacle skips the inactive ones itself.
std::vector<Collider*> ObstacleColliders(const GameObject& root) {
    std::vector<Collider*> all = root.GetComponentsInChildren<Collider>(true);
    std::erase_if(all, [](Collider* c) { return c->gameObject()->layer() != TextResources::LAYER_OBSTACLE; });
    return all;
}

// Tells whether sampling poses is worth it: some clip outside Cycle mode must move, turn or
// enlarge its part. Negative scale offsets alone do not count.
bool Animated(const Animator* anim) {
    if (!anim) return false;
    for (int i = 0; i < anim->clipCount(); ++i) {
        const ProceduralClip& c = anim->clip(i);
        if (c.mode == ClipMode::Cycle) continue;
        if (c.positionOffset.sqrMagnitude() > 0.0f || c.eulerOffset.sqrMagnitude() > 0.0f ||
            c.scaleOffset.x > 0.0f || c.scaleOffset.y > 0.0f || c.scaleOffset.z > 0.0f)
            return true;
    }
    return false;
}

// Every pose of a kind's colliders, in its template's own space: per collider (in the order
// ObstacleColliders lists them), the points of all sampled poses and the largest radius.
struct KindReach {
    std::vector<ShapePoints> colliders;
};

// Points are stored relative to the root, so one measurement serves obstacles of the kind at any
// position and rotation. The colliders list must match reach.colliders in size and order.
void AddPose(const GameObject& root, const std::vector<Collider*>& colliders, KindReach& reach) {
    const Transform* t = root.transform();
    for (size_t i = 0; i < colliders.size(); ++i) {
        const ShapePoints s = PointsOf(colliders[i]->worldShape());
        ShapePoints& into = reach.colliders[i];
        for (const Vector3& p : s.points) into.points.push_back(t->InverseTransformPoint(p));
        into.radius = std::max(into.radius, s.radius);
    }
}

// Plays every clip of the template's animator through on a private copy and samples the colliders.
const KindReach& ReachOf(ObstacleType type) {
    static std::map<ObstacleType, KindReach> cache;
    auto found = cache.find(type);
    if (found != cache.end()) return found->second;
    // References into a std::map stay valid when other keys are inserted, so callers may hold the
    // result while further kinds are measured.
    KindReach& reach = cache[type];
    std::unique_ptr<GameObject> probe = BuildObstacleTemplate(type);
    const std::vector<Collider*> colliders = ObstacleColliders(*probe);
    reach.colliders.resize(colliders.size());
    // The rest pose goes in before any clip plays, so a template without an animator still yields
    // one pose.
    AddPose(*probe, colliders, reach);
    Animator* anim = probe->GetComponentInChildren<Animator>(true);
    if (!anim) return reach;
    // Clips sharing a parameter start together, so each id is collected once; id 0 is passed over.
    std::vector<int> driven;
    for (int i = 0; i < anim->clipCount(); ++i) {
        const int id = anim->clip(i).parameter;
        if (id != 0 && std::find(driven.begin(), driven.end(), id) == driven.end()) driven.push_back(id);
    }
    for (int id : driven) {
        const AnimatorControllerParameter* p = anim->parameter(id);
        if (!p) continue;
        using T = AnimatorControllerParameterType;
        auto play = [&] {
            for (int k = 0; k < kPoseSteps; ++k) {
                anim->Evaluate(kPoseStep);
                AddPose(*probe, colliders, reach);
            }
        };
        switch (p->type) {
            case T::Trigger:
                anim->SetTrigger(id);
                play();
                break;
            case T::Bool:
                // Both directions are played, since the way back may pass through other poses.
                // With the rest pose that makes 81 poses, or 648 points for a box.
                anim->SetBool(id, true);
                play();
                anim->SetBool(id, false);
                play();
                break;
            case T::Float:
            case T::Int:
                break;  // no obstacle drives a clip by a value
        }
    }
    return reach;
}

// Sweeps points about a spinner's axis through the pivot.
void Sweep(std::vector<Vector3>& points, Vector3 pivot, Vector3 axis) {
    // The copy is needed because the loop appends to points while reading the originals. k starts
    // at 1 because the originals are the 0 degree sample.
    const std::vector<Vector3> base = points;
    for (int k = 1; k < kSpinSamples; ++k) {
        const Quaternion q = Quaternion::AngleAxis(360.0f * static_cast<float>(k) / kSpinSamples, axis);
        for (const Vector3& p : base) points.push_back(pivot + q * (p - pivot));
    }
}

// The points are reduced to their convex hull, so floor between two extreme poses of a collider
// counts as dangerous too.
void AddZone(LevelSnapshot& out, int obstacle, bool moving, std::vector<Vector2> points, float radius) {
    DangerZone z;
    z.obstacle = obstacle;
    z.moving = moving;
    z.zone.radius = radius;
    z.zone.SetPoints(std::move(points));
    out.zones.push_back(std::move(z));
}

void ReadObstacle(const Obstacle& obstacle, int index, LevelSnapshot& out) {
    const GameObject& root = *obstacle.gameObject();
    const std::vector<Collider*> colliders = ObstacleColliders(root);
    const bool animated = Animated(root.GetComponentInChildren<Animator>(true));
    const KindReach* reach = animated ? &ReachOf(obstacle.type()) : nullptr;
    if (reach && reach->colliders.size() != colliders.size()) reach = nullptr;  // not built from its template
    const Transform* rt = root.transform();
    // A radius can follow only one scale, so the largest axis is taken: at scale (1, 2, 1) a
    // radius of 0.1 becomes 0.2, which errs on the wide side.
    const float rootScale = std::max({rt->lossyScale().x, rt->lossyScale().y, rt->lossyScale().z});
    // Parts turning about an upright axis sweep a disc: one per spinner, as wide as its furthest part.
    struct Disc {
        const SpinObj* spin;
        Vector2 pivot;
        float radius;
    };
    std::vector<Disc> discs;
    // Marks where this obstacle's zones begin, so that the route step below leaves earlier
    // obstacles' zones alone.
    const size_t firstZone = out.zones.size();
    for (size_t i = 0; i < colliders.size(); ++i) {
        const Collider* c = colliders[i];
        // Skipped here rather than removed from the list, because i must keep pointing at the same
        // collider in reach.
        if (!c->gameObject()->activeInHierarchy() || !c->enabled()) continue;
        ShapePoints s;
        if (reach) {
            s.radius = reach->colliders[i].radius * rootScale;
            for (const Vector3& p : reach->colliders[i].points) s.points.push_back(rt->TransformPoint(p));
        } else {
            s = PointsOf(c->worldShape());
        }
        // Tested on the gathered poses, so an animated part that is high now but dips low in some
        // pose is kept.
        if (!ReachesFloor(s)) continue;
        const SpinObj* spin = c->GetComponentInParent<SpinObj>();
        if (spin && spin->doSpin && spin->transform()->IsChildOf(rt) &&
            spin->direction.sqrMagnitude() > 0.0f) {
            const Vector3 axis = spin->transform()->TransformDirection(spin->direction.normalized());
            const Vector3 pivot = spin->transform()->position();
            // Accepts axes within about 2.6 degrees of vertical, pointing up or down, since the
            // swept area is the same for either turning direction.
            if (std::fabs(axis.y) > 0.999f) {
                float far = 0.0f;
                for (const Vector3& p : s.points)
                    far = std::max(far, Vector2::Distance(Flat(p), Flat(pivot)));
                auto d = std::find_if(discs.begin(), discs.end(),
                                      [spin](const Disc& x) { return x.spin == spin; });
                if (d == discs.end()) {
                    discs.push_back({spin, Flat(pivot), 0.0f});
                    d = discs.end() - 1;
                }
                // Colliders of one spinner share a disc that grows to the widest: a point 1.2 from
                // the pivot with radius 0.1 makes it 1.3. The floor near the pivot is covered as
                // well.
                d->radius = std::max(d->radius, far + s.radius);
                continue;
            }
            Sweep(s.points, pivot, axis);
            s.radius += kSpinSlack;
        }
        std::vector<Vector2> flat;
        flat.reserve(s.points.size());
        for (const Vector3& p : s.points) flat.push_back(Flat(p));
        AddZone(out, index, reach != nullptr || spin != nullptr, std::move(flat), s.radius);
    }
    // Added only once the loop has settled each radius, and before the route step so that the
    // discs are carried along too.
    for (const Disc& d : discs) AddZone(out, index, true, {d.pivot}, d.radius);
    // A moving obstacle is dangerous all along its route: each zone carried to every point of it.
    if (const ObstacleRoute* route = root.GetComponent<ObstacleRoute>();
        route && route->points().size() > 1) {
        // Hull points are shifted relative to where the obstacle stands now. With the root at (1,
        // 0), a hull point (1.5, 0) and route points (0, 0) and (4, 0) give (0.5, 0) and (4.5, 0).
        const Vector2 from = Flat(rt->position());
        for (size_t z = firstZone; z < out.zones.size(); ++z) {
            DangerZone& zone = out.zones[z];
            std::vector<Vector2> swept;
            swept.reserve(zone.zone.hull.size() * route->points().size());
            for (const Vector3& p : route->points())
                for (const Vector2& h : zone.zone.hull) swept.push_back(h - from + Flat(p));
            // SetPoints takes one hull over the whole route, so on a route with corners the floor
            // inside the bend is closed off as well.
            zone.zone.SetPoints(std::move(swept));
            zone.moving = true;
        }
    }
}

// Measures the ring as the rope would meet it and copies the squeeze state. rewrap is left at its
// default, as the scene does not hold it.
FruitInfo ReadFruit(const Fruit& fruit, float ropeRadius) {
    FruitInfo f;
    f.needed = fruit.countOfCollidersToSqueeze;
    f.squeezeSeconds = fruit.squeezeDuration;
    f.gone = fruit.hasBurst() || !fruit.gameObject()->activeInHierarchy();
    f.progress = fruit.squeezeProgress();
    f.squeezing = f.progress > 0.0f;
    std::vector<const SphereCollider*> ring;
    if (const Transform* holder = fruit.collider.get())
        for (int i = 0; i < holder->childCount(); ++i)
            if (const auto* s = holder->GetChild(i)->gameObject()->GetComponent<SphereCollider>())
                ring.push_back(s);
    f.ringCount = static_cast<int>(ring.size());
    Vector2 center = Flat(fruit.transform()->position());
    // Each sphere as the rope lying on the floor meets it: the reach of the sphere's outline at the
    // height of the rope's centre, the rope's radius added.
    struct Reach {
        Vector2 center;
        float reach;
    };
    std::vector<Reach> spheres;
    for (const SphereCollider* s : ring) {
        const WorldShape w = s->worldShape();
        // Example: sphere radius 0.44, rope radius 0.06 and centre height 0.36 give touch 0.5 and
        // rise 0.3, so the reach is 0.4. A sphere too high or low to be touched gets reach 0 but
        // still counts towards the centre.
        const float touch = w.radius + ropeRadius, rise = w.center.y - ropeRadius;
        const float reach = std::fabs(rise) < touch ? std::sqrt(touch * touch - rise * rise) : 0.0f;
        spheres.push_back({Flat(w.center), reach});
    }
    // The mean of the sphere centres replaces the fruit's own position, which may lie off the
    // ring's middle.
    if (!spheres.empty()) {
        Vector2 sum;
        for (const Reach& r : spheres) sum += r.center;
        center = sum / static_cast<float>(spheres.size());
    }
    float outer = 0.0f, inner = 1e9f;
    for (const Reach& r : spheres) {
        const float d = Vector2::Distance(r.center, center) + r.reach;
        outer = std::max(outer, d);
        inner = std::min(inner, d);
    }
    // Without this, inner would stay at 1e9 and slop() would come out hugely negative.
    if (spheres.empty()) outer = inner = 0.5f;
    f.contact = {center, outer};
    f.inner = inner;
    return f;
}

}  // namespace

float LevelSnapshot::Clearance(Vector2 p) const {
    float best = 1e9f;
    for (const DangerZone& z : zones) best = std::min(best, z.zone.Distance(p));
    return best;
}

// A zone's segment distance may be only a lower bound beyond 2 units, so a large result suits
// comparison with small margins, not exact measuring.
float LevelSnapshot::Clearance(Vector2 a, Vector2 b) const {
    float best = 1e9f;
    for (const DangerZone& z : zones) best = std::min(best, z.zone.Distance(a, b));
    return best;
}

bool LevelReader::Read(const LevelController& level, LevelSnapshot& out, std::vector<Ref<Fruit>>& fruits) {
    const PlayerController* player = level.playerController.get();
    if (!player) return false;
    const Rope* rope = player->rope.get();
    if (!rope || !rope->startPin || !rope->endPin) return false;
    // Cleared only after the rig checks, so a failure above leaves the caller's previous snapshot
    // and fruit list untouched. The later failure, for no fruits, comes after both were
    // overwritten.
    out = LevelSnapshot{};
    fruits.clear();
    const Vector3 at = player->transform()->position();
    out.player = Flat(at);
    out.spool = Flat(rope->startPin->position());
    out.anchorBack = Vector2::Distance(Flat(rope->endPin->position()), out.player);
    const WorldBoundaries& b = player->worldBoundaries;
    out.xMin = b.xMin;
    out.xMax = b.xMax;
    out.zMin = b.zMin;
    out.zMax = b.zMax;
    out.maxRopeLength = player->maxRopeLength;
    out.ropeRadius = rope->settings.particleRadius;
    out.strainFloor = rope->settings.strainFloor;
    out.squeezeTension = player->squeezeTension;
    out.stretchSpeed = player->stretchSpeed;
    // For example, an acceleration of 180 with a step of 0.02 s gives 3.6 units per second.
    out.topSpeed =
        player->acceleration * Time::fixedDeltaTime();  // velocity = direction x acceleration x step
    if (const auto* body = player->gameObject()->GetComponent<CapsuleCollider>())
        out.bodyRadius = body->worldShape().radius;

    for (Fruit* f : Runtime::Current()->scenes().FindObjectsOfType<Fruit>()) {
        // The search runs over the loaded scenes, so fruits belonging to another level controller
        // are dropped here.
        if (f->levelController().get() != &level) continue;
        out.fruits.push_back(ReadFruit(*f, out.ropeRadius));
        // Pushed in step with out.fruits: RefreshFruits pairs the two lists by index.
        fruits.push_back(f);
    }
    if (out.fruits.empty()) return false;
    int index = 0;
    for (const Obstacle* o : Runtime::Current()->scenes().FindObjectsOfType<Obstacle>()) {
        if (o->levelController().get() != &level) continue;
        // The index advances even when an obstacle yields no zone, so obstacleCount can exceed the
        // number of obstacles seen in the zones.
        ReadObstacle(*o, index++, out);
    }
    out.obstacleCount = index;
    return true;
}

// Only gone is updated; progress, rings and zones stay as Read left them. A reference that has
// become null counts as gone, and the shorter list sets the limit.
void LevelReader::RefreshFruits(LevelSnapshot& snapshot, const std::vector<Ref<Fruit>>& fruits) {
    for (size_t i = 0; i < fruits.size() && i < snapshot.fruits.size(); ++i) {
        const Fruit* f = fruits[i].get();
        snapshot.fruits[i].gone = !f || f->hasBurst() || !f->gameObject()->activeInHierarchy();
    }
}

}  // namespace pulpline::autopilot
