// Animator: the engine's animation controller. It holds named parameters (float, int, bool, trigger)
// addressed by name or by id (StringToHash), layer weights and an enabled flag, and drives procedural
// clips: small pieces of code-described motion that pose bone transforms from the parameters each
// frame (after Update, in LateUpdate), so that game code only sets parameters.
//
// Clip kinds:
//   Blend  - the bone moves toward rest + offset x weight, where the weight follows the driving
//            parameter's value (bool 0/1, float, int) at blendSpeed per second. "Hide", "Close".
//   Pulse  - a trigger starts a 0 -> 1 -> 0 swing of `duration` seconds; the trigger is consumed.
//            "Attack".
//   Cycle  - a looping swing rest + offset x sin(phase), gated by a parameter (bool or value, none:
//            always on) and sped up by a rate parameter (float; none: 1). "Run" with "Speed".
// A clip's contribution is scaled by its layer's weight. Bones keep the local pose they had when added
// as their rest pose; only the channels (position, rotation, scale) that some clip moves are written.
// Setting an unknown parameter, or one of another type, is ignored (the setter returns false).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log/assert.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/object/component.h"
#include "engine/object/ref.h"

namespace pulpline {

class Transform;

enum class AnimatorControllerParameterType : uint8_t { Float, Int, Bool, Trigger };

struct AnimatorControllerParameter {
    std::string name;
    int nameHash = 0;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float floatValue = 0.0f;
    int intValue = 0;
    bool boolValue = false;  // also a trigger's "set" state
};

enum class ClipMode : uint8_t { Blend, Pulse, Cycle };

// One procedural clip. Offsets are relative to the bone's rest pose: position in the parent's space,
// Euler degrees applied after the rest rotation, scale added to the rest scale.
struct ProceduralClip {
    ClipMode mode = ClipMode::Blend;
    int bone = 0;              // index returned by AddBone
    int layer = 0;             // index of its layer weight
    int parameter = 0;         // id of the driving parameter (Cycle: the gate, 0 = always on)
    int rateParameter = 0;     // Cycle: id of a float that multiplies the frequency, 0 = none
    Vector3 positionOffset;    // local units
    Vector3 eulerOffset;       // degrees
    Vector3 scaleOffset;       // added to the rest scale
    float blendSpeed = 8.0f;   // weight per second (Blend, Cycle gate); <= 0 snaps
    float duration = 0.4f;     // seconds (Pulse)
    float frequency = 1.0f;    // cycles per second at rate 1 (Cycle)
    float phaseOffset = 0.0f;  // radians (Cycle), e.g. PI for the opposite leg

    // Running state.
    float weight = 0.0f;   // Blend / Cycle gate weight, 0..1 for bools
    float pulseTime = -1;  // seconds since the pulse fired, < 0 when idle
    float phase = 0.0f;    // radians
};

struct AnimatorBone {
    Ref<Transform> transform;
    Vector3 restPosition;
    Quaternion restRotation;
    Vector3 restScale{1, 1, 1};
    bool movesPosition = false, movesRotation = false, movesScale = false;
};

class Animator : public Cloneable<Animator> {
  public:
    // A stable 32-bit id for a parameter name (FNV-1a), the same in every run.
    static int StringToHash(std::string_view name);

    float speed = 1.0f;  // playback speed of every clip

    // Set-up (templates). AddParameter ignores a name that already exists and returns its id.
    int AddParameter(std::string_view name, AnimatorControllerParameterType type, float defaultValue = 0.0f);
    // Adds a layer with a starting weight; returns its index. Layer 0 exists from the start, weight 1.
    int AddLayer(float weight);
    // Takes `bone`'s current local pose as its rest pose; returns its index (the same bone twice: one index).
    int AddBone(Transform* bone);
    // Returns the clip's index.
    int AddClip(const ProceduralClip& clip);

    // Parameters. Setters return false (and change nothing) for an unknown id or another type.
    bool SetFloat(int id, float value);
    bool SetFloat(std::string_view name, float value) { return SetFloat(StringToHash(name), value); }
    bool SetInteger(int id, int value);
    bool SetInteger(std::string_view name, int value) { return SetInteger(StringToHash(name), value); }
    bool SetBool(int id, bool value);
    bool SetBool(std::string_view name, bool value) { return SetBool(StringToHash(name), value); }
    bool SetTrigger(int id);
    bool SetTrigger(std::string_view name) { return SetTrigger(StringToHash(name)); }
    bool ResetTrigger(int id);
    bool ResetTrigger(std::string_view name) { return ResetTrigger(StringToHash(name)); }
    // Unknown ids or other types read 0 / false.
    float GetFloat(int id) const;
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    int GetInteger(int id) const;
    int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
    bool GetBool(int id) const;  // a trigger reads true while it waits to be consumed
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    bool HasParameter(int id) const { return Find(id) != nullptr; }
    const AnimatorControllerParameter* parameter(int id) const { return Find(id); }
    int parameterCount() const { return static_cast<int>(parameters_.size()); }

    // Layers. Out-of-range indices are ignored / read 0.
    void SetLayerWeight(int layerIndex, float weight);
    float GetLayerWeight(int layerIndex) const;
    int layerCount() const { return static_cast<int>(layerWeights_.size()); }

    // Advances every clip by dt seconds and poses the bones (LateUpdate does this with the frame time
    // while the animator is enabled).
    void Evaluate(float dt);

    int boneCount() const { return static_cast<int>(bones_.size()); }
    const ProceduralClip& clip(int index) const {
        PULPLINE_ASSERT(index >= 0 && index < clipCount(), "Animator::clip: index out of range");
        return clips_[index];
    }
    int clipCount() const { return static_cast<int>(clips_.size()); }

    void LateUpdate() override;

  private:
    AnimatorControllerParameter* Find(int id);
    const AnimatorControllerParameter* Find(int id) const;
    float ValueOf(int id, float fallback) const;

    std::vector<AnimatorControllerParameter> parameters_;
    std::vector<float> layerWeights_{1.0f};
    std::vector<AnimatorBone> bones_;
    std::vector<ProceduralClip> clips_;
};

}  // namespace pulpline
