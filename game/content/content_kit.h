// Small helpers the element templates are built with: materials, placed mesh parts, child objects and
// renderers, flat discs for decals. Only the content builders use them.
#pragma once

#include <memory>

#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace pulpline {

class GameObject;
class MeshRenderer;

namespace kit {

std::shared_ptr<Material> Mat(const char* name, Color base, TextureKind texture = TextureKind::None,
                              Color pattern = Color::white(), float patternScale = 4.0f,
                              float smoothness = 0.35f);
// Appends `part` moved to `position`, turned by `euler` degrees and scaled by `scale`.
void AddPart(Mesh& into, const Mesh& part, Vector3 position, Vector3 euler = {},
             Vector3 scale = Vector3::one());
// A child object of `parent` with a local pose.
GameObject* Child(GameObject* parent, const char* name, Vector3 localPosition = {}, Vector3 localEuler = {},
                  Vector3 localScale = Vector3::one());
MeshRenderer* AddRenderer(GameObject* g, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material);
// A flat ellipse in the xz plane facing up, uvs 0..1 over its bounding square.
std::shared_ptr<Mesh> FlatDisc(float radiusX, float radiusZ, int segments = 28);
// Sets `layer` on g and every object below it.
void SetLayerRecursive(GameObject* g, int layer);

}  // namespace kit
}  // namespace pulpline
