// Mesh: triangle geometry shared by renderers (std::shared_ptr<Mesh>), with per-vertex positions,
// normals and uvs, and blend shapes (per-vertex position and normal deltas, weighted 0..100 by a
// SkinnedMeshRenderer). The static makers build the procedural shapes the content is made of; sizes are
// world units and every shape is centred on its origin unless said otherwise.
//
// After editing vertices, indices or blend shapes by hand, call MarkChanged() so the renderer re-uploads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/matrix4x4.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/render/render_bounds.h"

namespace pulpline {

struct BlendShape {
    std::string name;
    std::vector<Vector3> deltaVertices;  // one per vertex
    std::vector<Vector3> deltaNormals;   // one per vertex (zeros when unknown)
};

class Mesh {
  public:
    Mesh();
    explicit Mesh(std::string name);
    // A copy gets a new id: it is a separate mesh for the renderer.
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);

    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    // Triangles, clockwise seen from outside: the outward normal of (a, b, c) is Cross(b - a, c - a).
    std::vector<uint32_t> indices;
    std::vector<BlendShape> blendShapes;

    int vertexCount() const { return static_cast<int>(vertices.size()); }
    int blendShapeCount() const { return static_cast<int>(blendShapes.size()); }
    int GetBlendShapeIndex(const std::string& shapeName) const;  // -1 when absent
    // Adds a shape from deltas (one per vertex; missing normals become zeros). Returns its index, or -1
    // when the delta count does not match the vertex count.
    int AddBlendShape(std::string shapeName, std::vector<Vector3> deltaVertices,
                      std::vector<Vector3> deltaNormals = {});
    // Adds a shape whose vertex i moves to target(vertices[i], normals[i]); normals are re-derived.
    int AddBlendShape(std::string shapeName,
                      const std::function<Vector3(Vector3 position, Vector3 normal)>& target);

    const RenderBounds& bounds() const { return bounds_; }
    void RecalculateBounds();
    // Smooth normals from the triangles (vertices at the same index share a normal).
    void RecalculateNormals();
    // Appends `other` moved by `m` (normals turned with it). Blend shapes are matched by index; a part
    // without a shape gets zero deltas for it. For building one mesh out of several shapes (a grape bunch,
    // a crowned pineapple).
    void Append(const Mesh& other, const Matrix4x4& m = Matrix4x4::identity());
    // Moves every vertex by `m` (normals turned with it).
    void TransformVertices(const Matrix4x4& m);

    // Identity and edit count, for the renderer's GPU cache.
    uint64_t id() const { return id_; }
    uint64_t version() const { return version_; }
    void MarkChanged();

    // --- Procedural shapes ---------------------------------------------------------------------------
    // UV sphere; segments around, rings from pole to pole.
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 32, int rings = 20);
    // Sphere scaled to the given radii.
    static std::shared_ptr<Mesh> Ellipsoid(Vector3 radii, int segments = 32, int rings = 20);
    static std::shared_ptr<Mesh> Box(Vector3 size = Vector3::one());
    // Box with edges rounded to `radius` (clamped to half the smallest side).
    static std::shared_ptr<Mesh> RoundedBox(Vector3 size, float radius, int cornerSegments = 4);
    // Along y, centred; capped ends.
    static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 1.0f, int segments = 32);
    // Along y, base at -height/2, tip at +height/2.
    static std::shared_ptr<Mesh> Cone(float radius = 0.5f, float height = 1.0f, int segments = 32);
    // Along y; `height` is the full length including the two hemispheres.
    static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.0f, int segments = 24,
                                         int rings = 8);
    // In the xz plane around y.
    static std::shared_ptr<Mesh> Torus(float majorRadius = 0.5f, float minorRadius = 0.15f, int segments = 40,
                                       int sides = 16);
    // Flat in xz facing +y; uvs 0..1 over the plane; `tiles` subdivisions per side.
    static std::shared_ptr<Mesh> Plane(float width = 10.0f, float depth = 10.0f, int tiles = 1);
    // Flat in xy facing -z (towards a camera looking down +z).
    static std::shared_ptr<Mesh> Quad(float width = 1.0f, float height = 1.0f);

  private:
    uint64_t id_;
    uint64_t version_ = 1;
    RenderBounds bounds_;
};

}  // namespace pulpline
