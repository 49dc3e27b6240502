/*
 * Animates bones with procedural clips. Parameters, set by id, drive the weight of each clip, and
 * Evaluate adds the weighted offsets to the rest pose of the clip's bone. Weight, pulse time and
 * phase live in the clip and carry over from one Evaluate to the next. Bones have to be added
 * before the clips that move them, because AddClip marks on the bone which channels Evaluate may
 * write.
 */
#include "engine/anim/animator.h"

#include <cmath>

#include "engine/math/mathf.h"
#include "engine/object/transform.h"
#include "engine/scene/time.h"

namespace pulpline {

// 32-bit FNV-1a: xor in a byte, then multiply with unsigned wraparound. A name gives the same id
// every time, so callers can compute ids once and keep them.
int Animator::StringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        // The cast stops a negative char from sign-extending into the upper bits of the hash.
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// A name already present returns its id and keeps its first type and value. The default arrives as
// a float and is converted: 2.7 becomes 2 for an Int and true for a Bool, while a Trigger ignores
// it.
int Animator::AddParameter(std::string_view name, AnimatorControllerParameterType type, float defaultValue) {
    const int id = StringToHash(name);
    if (Find(id)) return id;
    AnimatorControllerParameter p;
    p.name = std::string(name);
    p.nameHash = id;
    p.type = type;
    switch (type) {
        case AnimatorControllerParameterType::Float:
            p.floatValue = defaultValue;
            break;
        case AnimatorControllerParameterType::Int:
            p.intValue = static_cast<int>(defaultValue);
            break;
        case AnimatorControllerParameterType::Bool:
            p.boolValue = defaultValue != 0.0f;
            break;
        case AnimatorControllerParameterType::Trigger:
            break;
    }
    parameters_.push_back(std::move(p));
    return id;
}

int Animator::AddLayer(float weight) {
    layerWeights_.push_back(weight);
    return static_cast<int>(layerWeights_.size()) - 1;
}

// Captures the bone's local pose at this moment as its rest pose, so call it while the bone stands
// in its neutral pose. Adding the same transform again returns the first index and does not
// recapture.
int Animator::AddBone(Transform* bone) {
    for (size_t i = 0; i < bones_.size(); ++i)
        if (bones_[i].transform.get() == bone) return static_cast<int>(i);
    AnimatorBone b;
    b.transform = bone;
    if (bone) {
        b.restPosition = bone->localPosition();
        b.restRotation = bone->localRotation();
        b.restScale = bone->localScale();
    }
    bones_.push_back(std::move(b));
    return static_cast<int>(bones_.size()) - 1;
}

// Flags add up over all clips of a bone. A bone whose clips only rotate it keeps its position and
// scale free for other code. A clip with an out-of-range bone is stored but poses nothing.
int Animator::AddClip(const ProceduralClip& clip) {
    if (clip.bone >= 0 && clip.bone < boneCount()) {
        AnimatorBone& b = bones_[clip.bone];
        b.movesPosition |= clip.positionOffset.sqrMagnitude() > 0.0f;
        b.movesRotation |= clip.eulerOffset.sqrMagnitude() > 0.0f;
        b.movesScale |= clip.scaleOffset.sqrMagnitude() > 0.0f;
    }
    clips_.push_back(clip);
    return static_cast<int>(clips_.size()) - 1;
}

AnimatorControllerParameter* Animator::Find(int id) {
    for (auto& p : parameters_)
        if (p.nameHash == id) return &p;
    return nullptr;
}

const AnimatorControllerParameter* Animator::Find(int id) const {
    for (const auto& p : parameters_)
        if (p.nameHash == id) return &p;
    return nullptr;
}

// The setters do not convert between types: an unknown id or another type returns false and
// changes nothing.
bool Animator::SetFloat(int id, float value) {
    auto* p = Find(id);
    if (!p || p->type != AnimatorControllerParameterType::Float) return false;
    p->floatValue = value;
    return true;
}

bool Animator::SetInteger(int id, int value) {
    auto* p = Find(id);
    if (!p || p->type != AnimatorControllerParameterType::Int) return false;
    p->intValue = value;
    return true;
}

bool Animator::SetBool(int id, bool value) {
    auto* p = Find(id);
    if (!p || p->type != AnimatorControllerParameterType::Bool) return false;
    p->boolValue = value;
    return true;
}

// The trigger is held in boolValue until ResetTrigger, or until an Evaluate in which a Pulse clip
// uses it.
bool Animator::SetTrigger(int id) {
    auto* p = Find(id);
    if (!p || p->type != AnimatorControllerParameterType::Trigger) return false;
    p->boolValue = true;
    return true;
}

bool Animator::ResetTrigger(int id) {
    auto* p = Find(id);
    if (!p || p->type != AnimatorControllerParameterType::Trigger) return false;
    p->boolValue = false;
    return true;
}

float Animator::GetFloat(int id) const {
    const auto* p = Find(id);
    return p && p->type == AnimatorControllerParameterType::Float ? p->floatValue : 0.0f;
}

int Animator::GetInteger(int id) const {
    const auto* p = Find(id);
    return p && p->type == AnimatorControllerParameterType::Int ? p->intValue : 0;
}

// Accepts triggers as well as bools; the Pulse case in Evaluate relies on this.
bool Animator::GetBool(int id) const {
    const auto* p = Find(id);
    return p &&
           (p->type == AnimatorControllerParameterType::Bool ||
            p->type == AnimatorControllerParameterType::Trigger) &&
           p->boolValue;
}

void Animator::SetLayerWeight(int layerIndex, float weight) {
    if (layerIndex < 0 || layerIndex >= layerCount()) return;
    layerWeights_[layerIndex] = weight;
}

// An unknown layer weighs 0, so clips placed on it add no offset.
float Animator::GetLayerWeight(int layerIndex) const {
    return layerIndex >= 0 && layerIndex < layerCount() ? layerWeights_[layerIndex] : 0.0f;
}

// Reduces any type to a float so that any parameter can drive a clip: an Int of 3 gives 3, a set
// Bool gives 1. Reading a trigger here does not consume it.
float Animator::ValueOf(int id, float fallback) const {
    const auto* p = Find(id);
    if (!p) return fallback;
    switch (p->type) {
        case AnimatorControllerParameterType::Float:
            return p->floatValue;
        case AnimatorControllerParameterType::Int:
            return static_cast<float>(p->intValue);
        case AnimatorControllerParameterType::Bool:
        case AnimatorControllerParameterType::Trigger:
            return p->boolValue ? 1.0f : 0.0f;
    }
    return fallback;
}

void Animator::Evaluate(float dt) {
    // At speed 0.5 a step of 0.02 advances the clips by 0.01. At speed 0 fades, running pulses and
    // phases hold still.
    dt *= speed;
    // Advance the clips. Triggers are consumed after every clip has seen them, so several pulses may
    // share one trigger (both claws of a hand).
    for (auto& c : clips_) {
        switch (c.mode) {
            case ClipMode::Blend: {
                // With weight 0.2, target 1, blendSpeed 4 and dt 0.1 the weight moves by 0.4 to
                // 0.6. Without a positive blendSpeed it jumps to the target.
                const float target = ValueOf(c.parameter, 0.0f);
                c.weight =
                    c.blendSpeed > 0.0f ? Mathf::MoveTowards(c.weight, target, c.blendSpeed * dt) : target;
                break;
            }
            case ClipMode::Pulse: {
                // A set trigger restarts the pulse from 0 even halfway through. GetBool is true
                // only for an existing parameter, so the Find result can be dereferenced.
                if (GetBool(c.parameter) &&
                    Find(c.parameter)->type == AnimatorControllerParameterType::Trigger)
                    c.pulseTime = 0.0f;
                else if (c.pulseTime >= 0.0f)
                    c.pulseTime += dt;
                // A negative pulseTime means idle. With duration 0.5 the weight peaks at 1 at time
                // 0.25 and returns to 0 at 0.5; past that the clip goes idle.
                if (c.pulseTime > c.duration) c.pulseTime = -1.0f;
                c.weight = c.pulseTime >= 0.0f && c.duration > 0.0f
                               ? std::sin(Mathf::PI * Mathf::Clamp01(c.pulseTime / c.duration))
                               : 0.0f;
                break;
            }
            case ClipMode::Cycle: {
                // Parameter id 0 stands for no parameter: the cycle then runs ungated at full
                // weight, and likewise at rate 1 below.
                const float gate = c.parameter == 0 ? 1.0f : ValueOf(c.parameter, 0.0f);
                c.weight = c.blendSpeed > 0.0f ? Mathf::MoveTowards(c.weight, gate, c.blendSpeed * dt) : gate;
                const float rate = c.rateParameter == 0 ? 1.0f : ValueOf(c.rateParameter, 0.0f);
                // Phase is accumulated step by step, so a change of rate alters the pace without a
                // jump in the pose. Frequency 2 at rate 1 over 0.125 s adds a quarter turn. The
                // wrap leaves the sine unchanged and keeps the float small.
                c.phase = std::fmod(c.phase + 2.0f * Mathf::PI * c.frequency * rate * dt, 2.0f * Mathf::PI);
                break;
            }
        }
    }
    for (const auto& c : clips_)
        if (c.mode == ClipMode::Pulse) {
            auto* p = Find(c.parameter);
            if (p && p->type == AnimatorControllerParameterType::Trigger) p->boolValue = false;
        }

    // Pose every bone from its rest pose plus the weighted offsets of its clips.
    for (int b = 0; b < boneCount(); ++b) {
        AnimatorBone& bone = bones_[b];
        Transform* t = bone.transform.get();
        if (!t) continue;
        Vector3 pos, euler, scale;
        for (const auto& c : clips_) {
            if (c.bone != b) continue;
            // Weights are not normalized: two clips at full weight on one bone both apply in full.
            float w = c.weight * GetLayerWeight(c.layer);
            // The sine swings the offset to both sides of rest, from -w to w.
            if (c.mode == ClipMode::Cycle) w *= std::sin(c.phase + c.phaseOffset);
            pos += c.positionOffset * w;
            euler += c.eulerOffset * w;
            scale += c.scaleOffset * w;
        }
        // Starting from the rest pose keeps offsets from piling up over frames, and a marked
        // channel returns to rest once its weights reach 0.
        if (bone.movesPosition) t->SetLocalPosition(bone.restPosition + pos);
        // The Euler angles are summed first, then applied on the right, so they turn the bone
        // about its own rest axes.
        if (bone.movesRotation) t->SetLocalRotation(bone.restRotation * Quaternion::Euler(euler));
        if (bone.movesScale) t->SetLocalScale(bone.restScale + scale);
    }
}

// Passes the plain frame step, since Evaluate applies speed itself.
void Animator::LateUpdate() { Evaluate(Time::deltaTime()); }

}  // namespace pulpline
