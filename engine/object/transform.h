// Transform: position, rotation and scale of a game object, local to its parent, with world-space
// accessors, parenting and the usual moves (translate, rotate, look-at). Every GameObject has one.
// Euler angles are degrees; the world is left-handed with y up and z forward.
#pragma once

#include <cstdint>

#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/object/component.h"

namespace pulpline {

enum class Space { World, Self };

class Transform : public Cloneable<Transform> {
  public:
    Transform() = default;

    // Local pose (relative to the parent).
    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p) {
        localPosition_ = p;
        PoseChanged();
    }
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q) {
        localRotation_ = Quaternion::Normalize(q);
        PoseChanged();
    }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) {
        localRotation_ = Quaternion::Euler(e);
        PoseChanged();
    }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) {
        localScale_ = s;
        PoseChanged();
    }
    // Changes whenever the world pose may have changed: this transform's local pose or parent, or
    // any ancestor's. What is worked out from the pose can be kept while it stays the same (the world
    // matrix and rotation are, here).
    std::uint64_t poseVersion() const { return poseVersion_; }

    // World pose.
    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    // World scale, ignoring any skew from rotated parents.
    Vector3 lossyScale() const;
    void SetPositionAndRotation(Vector3 p, Quaternion q) {
        SetPosition(p);
        SetRotation(q);
    }

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f)); }

    void Translate(Vector3 delta, Space space = Space::Self);
    void Rotate(Vector3 eulers, Space space = Space::Self);
    void Rotate(Vector3 axis, float degrees, Space space = Space::Self);
    void RotateAround(Vector3 point, Vector3 axis, float degrees);
    void LookAt(Vector3 worldTarget, Vector3 worldUp = Vector3::up());
    void LookAt(const Transform& target, Vector3 worldUp = Vector3::up()) {
        LookAt(target.position(), worldUp);
    }

    Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
    Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }
    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

    // Hierarchy.
    Transform* parent() const;
    Transform* root() const;
    // Moves this object under `parent` (nullptr: to its scene's roots). With worldPositionStays the
    // world pose is kept, otherwise the local pose is.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    Transform* GetChild(int index) const;
    Transform* Find(const std::string& childName) const;  // direct children only
    bool IsChildOf(const Transform* other) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);

  private:
    void PoseChanged();  // this transform's and every descendant's pose version moves on

    // The world matrix and rotation as last worked out, each with the pose version it was worked out
    // at. A copy (an instantiated clone, which lands under another parent) starts with nothing kept.
    struct WorldCache {
        static constexpr std::uint64_t kNone = ~std::uint64_t{0};
        Matrix4x4 matrix;
        Quaternion rotation;
        std::uint64_t matrixVersion = kNone, rotationVersion = kNone;
        WorldCache() = default;
        WorldCache(const WorldCache&) {}
        WorldCache& operator=(const WorldCache&) {
            matrixVersion = rotationVersion = kNone;
            return *this;
        }
    };

    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    std::uint64_t poseVersion_ = 0;
    mutable WorldCache world_;
};

}  // namespace pulpline
