/*
 * Turns a level file's tutorial data into guide objects under the level root and hands back the
 * controllers that drive them. A path becomes a list of points on a controller plus a child line
 * to draw them with. Each arrow becomes a decal with a flat generated mesh, a model entry on the
 * step controller and, where the file gives one, a trigger volume. Both arrow meshes come from one
 * routine that extrudes a band along a centre line and stores the walked length in uv.x, the
 * coordinate the reveal works along.
 */
#include "game/content/tutorial_builder.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/math/mathf.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/render/decal.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "game/content/content_kit.h"
#include "game/core/text_resources.h"
#include "game/ui/ground_arrow_tutorial_controller.h"
#include "game/ui/tutorial_arrow_step_controller.h"
#include "game/ui/tutorial_step_trigger.h"

namespace pulpline {

namespace {

// BuildStepArrows casts one enum straight to the other, which is sound only while the numbers
// agree. A new arrow kind needs its own clause here, as only these two are checked.
static_assert(static_cast<int>(TutorialArrowKind::Straight) ==
                      static_cast<int>(TutorialStepArrowType::Straight) &&
                  static_cast<int>(TutorialArrowKind::Rotate) ==
                      static_cast<int>(TutorialStepArrowType::Rotate),
              "a level file's arrow kinds are the arrow types");

constexpr float kPathWidth = 0.34f;
constexpr float kShaftWidth = 0.3f;
// Wider than the shaft, so the head's base stands out 0.23 on either side of it.
constexpr float kHeadWidth = 0.76f;
constexpr float kHeadLength = 0.55f;

// A band of kShaftWidth along `centre` (at least two points, on the floor) ending in a head that
// carries on along the last direction.
std::shared_ptr<Mesh> ArrowAlong(const std::vector<Vector3>& centre, const char* name) {
    auto m = std::make_shared<Mesh>(name);
    // Running length from the tail to each centre point.
    std::vector<float> along(centre.size(), 0.0f);
    for (size_t i = 1; i < centre.size(); ++i)
        along[i] = along[i - 1] + Vector3::Distance(centre[i - 1], centre[i]);
    // The head counts towards the length, so uv.x reaches 1 at the tip and not at the shaft's end.
    // For the straight arrow the shaft is 1.05 of 1.6, which puts the head's base at about 0.66.
    const float total = along.back() + kHeadLength;
    // Inner points take the direction between their two neighbours, which mitres the band at
    // bends; the first and last use their single neighbour. With one point both ends would
    // coincide and give no direction, hence the minimum of two.
    auto tangent = [&](size_t i) {
        const Vector3 a = centre[i == 0 ? 0 : i - 1], b = centre[i + 1 < centre.size() ? i + 1 : i];
        return (b - a).normalized();
    };
    auto vertex = [&](Vector3 p, float s, float v) {
        m->vertices.push_back(p);
        m->normals.push_back(Vector3::up());
        m->uv.push_back({s / total, v});
        return static_cast<uint32_t>(m->vertices.size() - 1);
    };
    for (size_t i = 0; i < centre.size(); ++i) {
        // Up cross forward points right: a band running along +z gets +x here, so minus is the
        // left edge and plus the right.
        const Vector3 side = Vector3::Cross(Vector3::up(), tangent(i)).normalized() * (kShaftWidth * 0.5f);
        vertex(centre[i] - side, along[i], 0.0f);
        vertex(centre[i] + side, along[i], 1.0f);
    }
    // Clockwise seen from above: each quad's normal is +y.
    for (uint32_t i = 0; i + 1 < centre.size(); ++i) {
        // Each centre point added two vertices, left then right, so point i owns 2i and 2i + 1 and
        // the next point the two after them.
        const uint32_t l = 2 * i, r = l + 1, l2 = l + 2, r2 = l + 3;
        m->indices.insert(m->indices.end(), {l, l2, r, r, l2, r2});
    }
    const Vector3 end = centre.back(), t = tangent(centre.size() - 1);
    const Vector3 side = Vector3::Cross(Vector3::up(), t).normalized() * (kHeadWidth * 0.5f);
    // The head has its own base vertices because it is wider than the shaft, but they carry the
    // shaft end's uv.x, so the reveal passes from one to the other without a jump.
    const uint32_t left = vertex(end - side, along.back(), 0.0f);
    const uint32_t tip = vertex(end + t * kHeadLength, total, 0.5f);
    const uint32_t right = vertex(end + side, along.back(), 1.0f);
    m->indices.insert(m->indices.end(), {left, tip, right});
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<Material> PathMaterial() {
    auto m = Material::Create("TutorialPath", Color::white());
    m->unlit = true;  // a guide, not a thing on the floor: it reads the same in every light
    return m;
}

std::shared_ptr<Material> ArrowMaterial() {
    auto m = Material::Create("TutorialArrow", Color::white());
    m->unlit = true;
    m->transparent = true;
    // Hidden until its reveal (below 0, so not even the tail's edge shows); each arrow's reveal works
    // on its own copy.
    m->SetFloat(kArrowRevealProperty, kArrowHidden);
    return m;
}

GroundArrowTutorialController* BuildGroundPath(GameObject* levelRoot, const std::vector<Vector3>& points) {
    GameObject* holder = kit::Child(levelRoot, "GroundPath");
    holder->set_layer(TextResources::LAYER_DECOR);
    auto* path = holder->AddComponent<GroundArrowTutorialController>();
    for (const Vector3& p : points) path->baseTutorialPoints.push_back({false, p});
    // The controller sets the points in world coordinates; the line takes them in its own space, which
    // is the level's lifted a little, so the ribbon lies just above the floor.
    GameObject* lineObject = kit::Child(holder, "PathLine", {0.0f, kGroundPathLift, 0.0f});
    auto* line = lineObject->AddComponent<LineRenderer>();
    line->flat = true;
    line->useWorldSpace = false;
    line->startWidth = line->endWidth = kPathWidth;
    line->castShadows = false;
    line->receiveShadows = false;
    line->sharedMaterial = PathMaterial();
    return path;
}

TutorialArrowStepController* BuildStepArrows(GameObject* levelRoot,
                                             const std::vector<TutorialArrowData>& arrows) {
    GameObject* holder = kit::Child(levelRoot, "StepArrows");
    holder->set_layer(TextResources::LAYER_DECOR);
    auto* steps = holder->AddComponent<TutorialArrowStepController>();
    steps->arrowRevealSpeed = kArrowRevealSpeed;
    const auto material = ArrowMaterial();
    // Built once and shared by all arrows of the kind; size and heading come from each arrow's
    // transform.
    const auto straight = StraightArrowMesh(), rotate = RotateArrowMesh();
    for (size_t i = 0; i < arrows.size(); ++i) {
        const TutorialArrowData& a = arrows[i];
        const std::string index = std::to_string(i);
        GameObject* arrow =
            kit::Child(holder, ("Arrow" + index).c_str(), a.position, a.rotation, Vector3::one() * a.scale);
        auto* decal = arrow->AddComponent<Decal>();
        decal->mesh = a.type == TutorialArrowKind::Rotate ? rotate : straight;
        decal->sharedMaterial = material;
        decal->sortingOrder = 2;  // over juice splashes and footprints
        TutorialStepArrowModel model;
        model.tutorialStepArrowType = static_cast<TutorialStepArrowType>(a.type);
        model.obj = arrow;
        model.shaderParameterName = kArrowRevealProperty;
        // The range of uv.x, tail to tip. The material's starting value lies just below it.
        model.minValue = 0.0f;
        model.maxValue = 1.0f;
        steps->tutorialStepArrowModels.push_back(model);
        // An arrow without a trigger gets no volume. Names keep the arrow's index, so if arrow 0
        // has none, the first volume is StepTrigger1.
        if (!a.trigger) continue;
        // Parented to the holder and not to the arrow, so the arrow's rotation and scale do not
        // distort the volume.
        GameObject* volume = kit::Child(holder, ("StepTrigger" + index).c_str(), a.trigger->position);
        auto* box = volume->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = a.trigger->size;
        volume->AddComponent<TutorialStepTrigger>();
    }
    return steps;
}

}  // namespace

std::shared_ptr<Mesh> StraightArrowMesh() {
    constexpr float kLength = 1.6f;
    // The shaft runs from z = -0.8 to 0.25 and the 0.55 head carries it on to 0.8, which keeps the
    // whole arrow centred.
    return ArrowAlong({{0, 0, -kLength * 0.5f}, {0, 0, kLength * 0.5f - kHeadLength}}, "StraightArrow");
}

std::shared_ptr<Mesh> RotateArrowMesh() {
    // From the near side round to the left, leaving room for the head to finish the three quarters.
    constexpr int kSegments = 24;
    // From -90 to 167.4 degrees, measured from +x towards +z. The head then leaves the circle in a
    // straight line and ends near x = -1.15, z = -0.3.
    const float from = -0.5f * Mathf::PI, to = 0.93f * Mathf::PI;
    std::vector<Vector3> centre;
    // Inclusive, because 24 segments need 25 points.
    for (int i = 0; i <= kSegments; ++i) {
        const float a = from + (to - from) * static_cast<float>(i) / kSegments;
        centre.push_back({std::cos(a), 0.0f, std::sin(a)});
    }
    return ArrowAlong(centre, "RotateArrow");
}

// The two guides are independent: a level may have either, both or neither, and an empty list adds
// no object to the template.
TutorialParts BuildTutorial(GameObject* levelRoot, const TutorialData& tutorial) {
    TutorialParts parts;
    if (!tutorial.path.empty()) parts.path = BuildGroundPath(levelRoot, tutorial.path);
    if (!tutorial.arrows.empty()) parts.arrows = BuildStepArrows(levelRoot, tutorial.arrows);
    return parts;
}

}  // namespace pulpline
