/*
 * Small building blocks for assembling scene objects in code: materials, meshes merged from parts,
 * child objects and the renderers that show them. The functions keep no state of their own; a
 * typical path fills a mesh, creates a child and hands mesh and material to a renderer on it.
 */
#include "game/content/content_kit.h"

#include <cmath>

#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/render/mesh_renderer.h"

namespace pulpline::kit {

std::shared_ptr<Material> Mat(const char* name, Color base, TextureKind texture, Color pattern,
                              float patternScale, float smoothness) {
    auto m = Material::Create(name, base);
    m->texture = texture;
    m->SetColor("_PatternColor", pattern);
    m->SetFloat("_PatternScale", patternScale);
    m->SetFloat("_Smoothness", smoothness);
    return m;
}

// The placement is baked into the appended geometry, so a part cannot be moved separately
// afterwards.
void AddPart(Mesh& into, const Mesh& part, Vector3 position, Vector3 euler, Vector3 scale) {
    into.Append(part, Matrix4x4::TRS(position, Quaternion::Euler(euler), scale));
}

GameObject* Child(GameObject* parent, const char* name, Vector3 localPosition, Vector3 localEuler,
                  Vector3 localScale) {
    GameObject* g = GameObject::Create(name, parent->transform());
    g->transform()->SetLocalPosition(localPosition);
    g->transform()->SetLocalEulerAngles(localEuler);
    g->transform()->SetLocalScale(localScale);
    // The layer is copied once, at creation; a later change on the parent reaches existing
    // children only through SetLayerRecursive.
    g->set_layer(parent->layer());
    return g;
}

MeshRenderer* AddRenderer(GameObject* g, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material) {
    auto* r = g->AddComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    r->sharedMaterial = std::move(material);
    return r;
}

// Vertex 0 is the centre and the rim follows from 1. Texture coordinates map the ellipse onto a
// full circle whatever the radii, and fewer than three segments enclose no area.
std::shared_ptr<Mesh> FlatDisc(float radiusX, float radiusZ, int segments) {
    auto m = std::make_shared<Mesh>("Disc");
    m->vertices.push_back({0, 0, 0});
    m->normals.push_back({0, 1, 0});
    m->uv.push_back({0.5f, 0.5f});
    for (int i = 0; i < segments; ++i) {
        const float a = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
        const float c = std::cos(a), s = std::sin(a);
        m->vertices.push_back({c * radiusX, 0, s * radiusZ});
        m->normals.push_back({0, 1, 0});
        m->uv.push_back({0.5f + 0.5f * c, 0.5f + 0.5f * s});
    }
    for (int i = 0; i < segments; ++i) {
        // The modulo closes the fan without a duplicate rim vertex: with 4 segments the last
        // triangle joins rim vertices 4 and 1.
        const uint32_t a = 1 + static_cast<uint32_t>(i), b = 1 + static_cast<uint32_t>((i + 1) % segments);
        // Clockwise seen from above: outward normal +y.
        m->indices.insert(m->indices.end(), {0u, b, a});
    }
    m->RecalculateBounds();
    return m;
}

void SetLayerRecursive(GameObject* g, int layer) {
    g->set_layer(layer);
    Transform* t = g->transform();
    for (int i = 0; i < t->childCount(); ++i) SetLayerRecursive(t->GetChild(i)->gameObject(), layer);
}

}  // namespace pulpline::kit
