#include "engine/physics/collider.h"

#include "engine/object/transform.h"
#include "engine/physics/physics_world.h"

namespace pulpline {

const WorldShape& Collider::worldShape() const {
    const Transform* t = transform();
    const std::uint64_t pose = t ? t->poseVersion() : 0;
    const ShapeInputs inputs = shapeInputs();
    ShapeCache& cache = shape_;
    // Exact comparisons: any change at all is a new shape.
    if (cache.valid && cache.poseVersion == pose && cache.inputs == inputs && cache.center.x == center.x &&
        cache.center.y == center.y && cache.center.z == center.z)
        return cache.shape;
    cache.shape = BuildWorldShape(WorldPlacement());
    cache.inputs = inputs;
    cache.center = center;
    cache.poseVersion = pose;
    ++cache.version;
    cache.valid = true;
    return cache.shape;
}

Collider::Placement Collider::WorldPlacement() const {
    Placement w{center, Vector3::one(), Quaternion::identity()};
    for (const Transform* t = transform(); t; t = t->parent()) {
        const Vector3 scale = t->localScale();
        w.center = Vector3::Scale(scale, w.center);
        w.scale = Vector3::Scale(scale, w.scale);
        // Most objects are not turned; turning would leave the values as they are, at some cost.
        const Quaternion q = t->localRotation();
        if (q.x != 0.0f || q.y != 0.0f || q.z != 0.0f) {
            w.center = q * w.center;
            w.rotation = q * w.rotation;
        }
        w.center += t->localPosition();
    }
    return w;
}

void Collider::OnEnable() {
    if (Runtime* rt = Runtime::Current()) rt->Service<PhysicsWorld>().Register(*this);
}

void Collider::OnDisable() {
    if (!slot_.registered()) return;
    if (Runtime* rt = Runtime::Current())
        if (PhysicsWorld* world = rt->FindService<PhysicsWorld>()) world->Unregister(*this);
}

Collider::~Collider() {
    // Normally OnDisable has already left the world; this covers a runtime torn down around us.
    if (!slot_.registered()) return;
    if (Runtime* rt = Runtime::Current())
        if (PhysicsWorld* world = rt->FindService<PhysicsWorld>()) world->Unregister(*this);
}

}  // namespace pulpline
