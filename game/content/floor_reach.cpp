/*
 * Gathers sample points from the probe's colliders, flattens them onto the floor plane and wraps
 * them in a convex hull. AddPose records one pose in the probe root's local space, and PlayClips
 * calls it again after each small animator step, so rest and moving poses pile up in one list.
 * MeasureFloorReach then swings the samples that hang under a spinner round its axis before
 * dropping their height. The rest pose has to be taken first, because PlayClips moves the animator
 * on and doesn't rewind it.
 */
#include "game/content/floor_reach.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/physics/collider.h"
#include "game/elements/spin_obj.h"

namespace pulpline {

namespace {

constexpr int kRoundSamples = 32;  // points round a sphere's or capsule's end
constexpr int kSpinSamples = 64;   // turns of a spinner's parts
// 100 steps of 0.01 s follow one second after each change of a parameter, so a bool gets two
// seconds in all.
constexpr int kPoseSteps = 100;    // per clip, each kPoseStep seconds
constexpr float kPoseStep = 0.01f;

// A point sampled from one collider, with the spinner (if any) that carries it.
struct Sample {
    Vector3 point;
    const SpinObj* spin;
};

void AddShape(const Collider& c, const Transform& root, std::vector<Sample>& out) {
    const WorldShape s = c.worldShape();
    const SpinObj* spin = c.GetComponentInParent<SpinObj>();
    auto add = [&](Vector3 world) { out.push_back({root.InverseTransformPoint(world), spin}); };
    auto round = [&](Vector3 centre, float radius) {
        for (int i = 0; i < kRoundSamples; ++i) {
            const float a = 2.0f * Mathf::PI * static_cast<float>(i) / kRoundSamples;
            add(centre + Vector3{std::cos(a) * radius, 0.0f, std::sin(a) * radius});
        }
    };
    switch (s.kind) {
        case ShapeKind::Sphere:
            round(s.center, s.radius);
            break;
        // A circle round each end is enough: the hull joins the two with straight sides.
        case ShapeKind::Capsule:
            round(s.segmentA, s.radius);
            round(s.segmentB, s.radius);
            break;
        case ShapeKind::Box: {
            const float h[3] = {s.halfExtents.x, s.halfExtents.y, s.halfExtents.z};
            for (int corner = 0; corner < 8; ++corner) {
                Vector3 p = s.center;
                // Bit k of `corner` picks the side along axis k: corner 5 (binary 101) is +x, -y,
                // +z in the box's own axes.
                for (int k = 0; k < 3; ++k) p += s.axes[k] * (corner >> k & 1 ? h[k] : -h[k]);
                add(p);
            }
            break;
        }
    }
}

void AddPose(const GameObject& probe, std::vector<Sample>& out) {
    for (const Collider* c : probe.GetComponentsInChildren<Collider>(true))
        AddShape(*c, *probe.transform(), out);
}

// Plays each parameter the clips listen to: a trigger once, a bool on and off again.
void PlayClips(GameObject& probe, std::vector<Sample>& out) {
    Animator* anim = probe.GetComponentInChildren<Animator>(true);
    if (!anim) return;
    std::vector<int> driven;
    for (int i = 0; i < anim->clipCount(); ++i) {
        const int id = anim->clip(i).parameter;
        // Clips without a parameter are skipped, and one shared by several clips is driven a
        // single time.
        if (id != 0 && std::find(driven.begin(), driven.end(), id) == driven.end()) driven.push_back(id);
    }
    auto play = [&] {
        for (int k = 0; k < kPoseSteps; ++k) {
            anim->Evaluate(kPoseStep);
            AddPose(probe, out);
        }
    };
    using T = AnimatorControllerParameterType;
    // There is no reset between parameters: each starts from the pose the one before it left.
    for (int id : driven) {
        const AnimatorControllerParameter* p = anim->parameter(id);
        if (!p) continue;
        if (p->type == T::Trigger) {
            anim->SetTrigger(id);
            play();
        } else if (p->type == T::Bool) {
            anim->SetBool(id, true);
            play();
            anim->SetBool(id, false);
            play();
        }
    }
}

// Positive when o, a, b turn left: (0,0), (1,0), (1,1) gives 1. Zero means they lie on one line.
double Cross(Vector2 o, Vector2 a, Vector2 b) {
    return (static_cast<double>(a.x) - o.x) * (static_cast<double>(b.y) - o.y) -
           (static_cast<double>(a.y) - o.y) * (static_cast<double>(b.x) - o.x);
}

}  // namespace

std::vector<Vector2> ConvexOutline(std::vector<Vector2> points) {
    std::sort(points.begin(), points.end(),
              [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // unique drops equal neighbours only, so it relies on the sort above.
    points.erase(std::unique(points.begin(), points.end(),
                             [](Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }),
                 points.end());
    if (points.size() < 3) return points;
    // Monotone chain; x right and y (the floor's z) up, so a left turn is counter-clockwise from above.
    std::vector<Vector2> hull(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0.0) --k;
        hull[k++] = points[i];
    }
    // The way back along the upper side. `lower` guards the finished lower chain: nothing is
    // popped until an upper point has been added.
    for (size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0.0) --k;
        hull[k++] = points[i - 1];
    }
    // The walk back ends on the first point again, so that repeat is cut off. Points all on one
    // line come out as just their two ends.
    hull.resize(k - 1);
    return hull;
}

std::vector<Vector2> MeasureFloorReach(GameObject& probe) {
    std::vector<Sample> samples;
    AddPose(probe, samples);
    PlayClips(probe, samples);
    const Transform& root = *probe.transform();
    std::vector<Vector2> flat;
    flat.reserve(samples.size() * kSpinSamples);
    for (const Sample& s : samples) {
        // A spinner with a zero direction has no axis to turn about, so its samples count as
        // fixed.
        if (!s.spin || s.spin->direction.sqrMagnitude() <= 0.0f) {
            flat.push_back({s.point.x, s.point.z});
            continue;
        }
        // A spinning part reaches every angle of its turn.
        const Vector3 axis = root.InverseTransformDirection(
            s.spin->transform()->TransformDirection(s.spin->direction.normalized()));
        const Vector3 pivot = root.InverseTransformPoint(s.spin->transform()->position());
        for (int k = 0; k < kSpinSamples; ++k) {
            // Steps of 5.625 degrees, so k = 16 is a quarter turn. The turn is made in 3D before
            // the height is dropped, which also covers tilted axes.
            const Quaternion q = Quaternion::AngleAxis(360.0f * static_cast<float>(k) / kSpinSamples, axis);
            const Vector3 p = pivot + q * (s.point - pivot);
            flat.push_back({p.x, p.z});
        }
    }
    return ConvexOutline(std::move(flat));
}

}  // namespace pulpline
