// TutorialArrowStepController: the step arrows of a tutorial level. Each arrow is revealed once, by
// animating a float property of its own material from minValue to maxValue; the first starts before
// the first frame, each next one when the character walks into a TutorialStepTrigger volume. Reveals
// are frame tasks on the scheduler that end with this controller; several can run side by side.
//
// A scene-bound singleton registered on creation.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/game_object.h"
#include "engine/object/ref.h"
#include "engine/render/material.h"
#include "engine/tasks/task.h"
#include "game/core/enum_names.h"
#include "game/core/mono_singleton.h"

namespace pulpline {

// Names the arrow in a warning only.
enum class TutorialStepArrowType { Straight = 0, Rotate = 1 };
template <>
struct EnumNames<TutorialStepArrowType> {
    static constexpr std::array<std::string_view, 2> names = {"Straight", "Rotate"};
};

struct TutorialStepArrowModel {
    TutorialStepArrowType tutorialStepArrowType = TutorialStepArrowType::Straight;
    Ref<GameObject> obj;              // the arrow; carries a MeshRenderer
    std::string shaderParameterName;  // the material float that reveals it, e.g. "_FillAmount"
    float minValue = 0.0f;            // property value when the reveal starts
    float maxValue = 1.0f;            // and when it ends

    // Takes the arrow renderer's own material instance (arrows sharing a material reveal separately);
    // warns when the arrow has no mesh renderer.
    void InitArrow();
    // Property := minValue + clamp(t, 0, 1) * (maxValue - minValue); nothing without a material or name.
    void UpdateProgress(float t);

    Material* material() const { return mat.get(); }

  private:
    std::shared_ptr<Material> mat;
};

class TutorialArrowStepController
    : public Cloneable<TutorialArrowStepController, MonoSingleton<TutorialArrowStepController>> {
  public:
    std::vector<TutorialStepArrowModel> tutorialStepArrowModels;  // in step order
    float arrowRevealSpeed = 1.0f;                                // reveal progress per second

    // Scene-bound: destroyed with its scene.
    void Init() override;
    void Start() override;

    // Starts the next arrow's reveal; past the last arrow nothing happens.
    void MoveToNextStep();

    int step() const { return currentStep; }

  private:
    Task RevealRoutine(size_t index);

    int currentStep = -1;  // the last step started
};

}  // namespace pulpline
