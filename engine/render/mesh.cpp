/*
 * Builds and edits triangle meshes and keeps their bounds, id and edit count in step with the
 * data. The shape makers share one path: a Builder collects vertices with known outward normals,
 * Grid or Tri then joins them into triangles, and Done computes the bounds. Vertices must come
 * before the triangles that use them, because Tri reads their normals to choose the winding. The
 * editing methods change the arrays in place and raise version_, while id_ stays with the object
 * for its whole life. Normals derived from triangles come from FaceNormals, which blend shapes
 * also use to find how a surface turns.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace pulpline {

namespace {

constexpr float kPi = 3.14159265358979f;

// Ids start at 1 and are handed out by an atomic counter, so meshes made on different threads
// still get different ones.
uint64_t NextMeshId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

// Smooth per-index normals of `pos` (area-weighted face normals).
void FaceNormals(const std::vector<Vector3>& pos, const std::vector<uint32_t>& idx,
                 std::vector<Vector3>& out) {
    // Clears old contents as well as sizing the array, since the loop below adds into it.
    out.assign(pos.size(), Vector3{});
    // A trailing group of one or two indices is ignored, and a triangle that points past the
    // vertices is skipped below.
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const uint32_t a = idx[t], b = idx[t + 1], c = idx[t + 2];
        if (a >= pos.size() || b >= pos.size() || c >= pos.size()) continue;
        // The cross product is left unnormalised on purpose: its length is twice the triangle's
        // area, so a large face pulls a shared vertex's normal harder than a small one.
        const Vector3 n = Vector3::Cross(pos[b] - pos[a], pos[c] - pos[a]);
        out[a] += n;
        out[b] += n;
        out[c] += n;
    }
    for (Vector3& n : out) n = n.normalized();
}

// Builds meshes from vertices with known outward normals; triangles are wound to match them.
struct Builder {
    std::shared_ptr<Mesh> mesh;
    explicit Builder(const char* name) : mesh(std::make_shared<Mesh>(name)) {}

    // Pushes to the three arrays together so they stay parallel, and returns the new vertex's
    // index for use in Tri or Grid. The normal may have any non-zero length.
    uint32_t Vertex(Vector3 p, Vector3 n, Vector2 uv) {
        mesh->vertices.push_back(p);
        mesh->normals.push_back(n.normalized());
        mesh->uv.push_back(uv);
        return static_cast<uint32_t>(mesh->vertices.size() - 1);
    }
    // Corners may come in either order. The face normal is compared with the sum of the three
    // vertex normals, and two corners are swapped when they disagree, so the shape makers never
    // have to think about winding.
    void Tri(uint32_t a, uint32_t b, uint32_t c) {
        const auto& v = mesh->vertices;
        const auto& n = mesh->normals;
        const Vector3 face = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
        // The limit is on the squared length, so a cross product shorter than 1e-7 drops the
        // triangle. This is what removes the collapsed triangles where a whole grid row meets in
        // one point.
        if (face.sqrMagnitude() < 1e-14f) return;  // pole slivers
        if (Vector3::Dot(face, n[a] + n[b] + n[c]) < 0.0f) std::swap(b, c);
        mesh->indices.insert(mesh->indices.end(), {a, b, c});
    }
    // A (cols+1) x (rows+1) vertex grid starting at `first`, row-major.
    void Grid(uint32_t first, int cols, int rows) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                // One row holds cols + 1 vertices, so the vertex above i0 is i0 + cols + 1. With
                // first 0 and cols 2, the cell at row 1, column 0 uses 3, 4, 6 and 7.
                const uint32_t i0 = first + r * (cols + 1) + c, i1 = i0 + 1, i2 = i0 + cols + 1, i3 = i2 + 1;
                Tri(i0, i2, i1);
                Tri(i1, i2, i3);
            }
    }
    // Call last: the builder fills the vertex array directly, so the bounds are not known until
    // here.
    std::shared_ptr<Mesh> Done() {
        mesh->RecalculateBounds();
        return mesh;
    }
};

// Angle of step i of n around a circle; the last step lands exactly on the first, so seams close.
float Around(int i, int n) { return 2.0f * kPi * static_cast<float>(i % n) / static_cast<float>(n); }

// Gives a point on the unit sphere, which is also its outward normal. v = 0 gives (0, -1, 0), and
// v = 0.5 with phi = 0 gives (-1, 0, 0), so the seam lies on the -x side.
Vector3 SpherePoint(float phi, float v) {  // phi around, v from the bottom pole 0 to the top pole 1
    const float theta = v * kPi;
    return {-std::sin(theta) * std::cos(phi), -std::cos(theta), -std::sin(theta) * std::sin(phi)};
}

}  // namespace

Mesh::Mesh() : id_(NextMeshId()) {}
Mesh::Mesh(std::string n) : name(std::move(n)), id_(NextMeshId()) {}
// Everything is copied but the identity: the copy takes a fresh id, and its version_ starts again
// at 1.
Mesh::Mesh(const Mesh& o)
    : name(o.name),
      vertices(o.vertices),
      normals(o.normals),
      uv(o.uv),
      indices(o.indices),
      blendShapes(o.blendShapes),
      id_(NextMeshId()),
      bounds_(o.bounds_) {}
// Unlike the copy constructor, assignment keeps this mesh's own id_ and raises its version, so a
// cache keyed by id sees an edit of the same mesh. Assigning a mesh to itself changes nothing, not
// even the version.
Mesh& Mesh::operator=(const Mesh& o) {
    if (this == &o) return *this;
    name = o.name;
    vertices = o.vertices;
    normals = o.normals;
    uv = o.uv;
    indices = o.indices;
    blendShapes = o.blendShapes;
    bounds_ = o.bounds_;
    MarkChanged();
    return *this;
}

// Refreshes the bounds too, but leaves normals alone; after moving vertices by hand, call
// RecalculateNormals as well if the surface has turned.
void Mesh::MarkChanged() {
    ++version_;
    RecalculateBounds();
}

// Names are not required to be unique; the first match wins, so a later shape of the same name is
// reachable only by index.
int Mesh::GetBlendShapeIndex(const std::string& shapeName) const {
    for (int i = 0; i < blendShapeCount(); ++i)
        if (blendShapes[i].name == shapeName) return i;
    return -1;
}

int Mesh::AddBlendShape(std::string shapeName, std::vector<Vector3> dv, std::vector<Vector3> dn) {
    // A refused shape leaves the mesh and its version untouched.
    if (dv.size() != vertices.size()) return -1;
    // Pads missing normal deltas, and cuts surplus ones, so both arrays match the vertex count.
    dn.resize(dv.size());
    blendShapes.push_back({std::move(shapeName), std::move(dv), std::move(dn)});
    // The rest positions did not move, so the version rises without new bounds; bounds_ does not
    // cover how far a shape can push vertices.
    ++version_;
    return blendShapeCount() - 1;
}

int Mesh::AddBlendShape(std::string shapeName, const std::function<Vector3(Vector3, Vector3)>& target) {
    if (!target) return -1;
    // The target function is given a normal for each vertex, so a mesh whose normals are missing
    // or out of step gets new ones first.
    if (normals.size() != vertices.size()) RecalculateNormals();
    std::vector<Vector3> moved(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) moved[i] = target(vertices[i], normals[i]);
    // Normal deltas: how the face normals turn, applied to the mesh's own normals (keeps seams intact).
    std::vector<Vector3> before, after;
    // Both passes run over the same triangles, so whatever FaceNormals gets one-sided at a doubled
    // seam vertex cancels in the subtraction. A target that moves nothing yields zero deltas.
    FaceNormals(vertices, indices, before);
    FaceNormals(moved, indices, after);
    std::vector<Vector3> dv(vertices.size()), dn(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        dv[i] = moved[i] - vertices[i];
        dn[i] = after[i] - before[i];
    }
    // The arrays were sized from the vertices, so the count check in the other overload passes and
    // a real index comes back.
    return AddBlendShape(std::move(shapeName), std::move(dv), std::move(dn));
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds_ = {};
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the box when the mesh
    // lies away from it.
    Vector3 lo = vertices[0], hi = vertices[0];
    for (const Vector3& v : vertices) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    bounds_ = RenderBounds::FromMinMax(lo, hi);
}

// Replaces the normals whatever they were. Vertices doubled at a seam or a hard edge are not
// merged, so such an edge stays split.
void Mesh::RecalculateNormals() {
    FaceNormals(vertices, indices, normals);
    ++version_;
}

void Mesh::Append(const Mesh& other, const Matrix4x4& m) {
    // Taken before anything is pushed: it is the shift for the appended indices and the length of
    // the old part of each blend shape.
    const size_t base = vertices.size();
    // Normals need the inverse transpose to stay perpendicular under uneven scale. Scaling x by 2
    // turns the surface direction (1, -1, 0) into (2, -1, 0) and the normal (1, 1, 0) into (0.5,
    // 1, 0), whose dot product is still 0. The matrix must be invertible.
    const Matrix4x4 normalMatrix = m.inverse().transpose();
    for (size_t i = 0; i < other.vertices.size(); ++i) {
        vertices.push_back(m.MultiplyPoint3x4(other.vertices[i]));
        normals.push_back(i < other.normals.size()
                              ? normalMatrix.MultiplyVector(other.normals[i]).normalized()
                              : Vector3::up());
        uv.push_back(i < other.uv.size() ? other.uv[i] : Vector2{});
    }
    normals.resize(vertices.size());
    uv.resize(vertices.size());
    // The other mesh counts from its own vertex 0, so with 24 vertices already here its index 5
    // becomes 29.
    for (uint32_t i : other.indices) indices.push_back(static_cast<uint32_t>(base) + i);
    // Shapes by index; parts without a shape stand still in it.
    const size_t shapes = std::max(blendShapes.size(), other.blendShapes.size());
    // The longer list decides the count, so shapes found in just one of the two meshes survive.
    blendShapes.resize(shapes);
    for (size_t s = 0; s < shapes; ++s) {
        BlendShape& mine = blendShapes[s];
        // A name already set here wins; a slot created by the resize takes the other mesh's name.
        if (mine.name.empty() && s < other.blendShapes.size()) mine.name = other.blendShapes[s].name;
        // Gives the old vertices zero deltas in a new shape. Appending 5 vertices with one shape
        // to 10 without any makes 10 zero deltas followed by the 5 moved ones.
        mine.deltaVertices.resize(base);
        mine.deltaNormals.resize(base);
        for (size_t i = 0; i < other.vertices.size(); ++i) {
            Vector3 dv{}, dn{};
            if (s < other.blendShapes.size()) {
                const BlendShape& theirs = other.blendShapes[s];
                // A delta is an offset, not a place, so it goes through the vector transform and
                // takes no translation.
                if (i < theirs.deltaVertices.size()) dv = m.MultiplyVector(theirs.deltaVertices[i]);
                if (i < theirs.deltaNormals.size()) dn = normalMatrix.MultiplyVector(theirs.deltaNormals[i]);
            }
            mine.deltaVertices.push_back(dv);
            mine.deltaNormals.push_back(dn);
        }
    }
    MarkChanged();
}

void Mesh::TransformVertices(const Matrix4x4& m) {
    // Computed once for normals and normal deltas alike, by the same inverse transpose rule as in
    // Append.
    const Matrix4x4 normalMatrix = m.inverse().transpose();
    for (Vector3& v : vertices) v = m.MultiplyPoint3x4(v);
    for (Vector3& n : normals) n = normalMatrix.MultiplyVector(n).normalized();
    for (BlendShape& s : blendShapes) {
        for (Vector3& d : s.deltaVertices) d = m.MultiplyVector(d);
        for (Vector3& d : s.deltaNormals) d = normalMatrix.MultiplyVector(d);
    }
    MarkChanged();
}

// --- Shapes ---------------------------------------------------------------------------------------------

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments, int rings) {
    return Ellipsoid({radius, radius, radius}, segments, rings);
}

std::shared_ptr<Mesh> Mesh::Ellipsoid(Vector3 r, int segments, int rings) {
    // Fewer than 3 segments or 2 rings would enclose no volume, so smaller requests are raised.
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    Builder b("Ellipsoid");
    // The seam column is stored twice at the same position, with u = 0 and u = 1, so the texture
    // does not run backwards across the last segment. The defaults give 33 x 21 = 693 vertices.
    for (int j = 0; j <= rings; ++j)
        for (int i = 0; i <= segments; ++i) {
            const float u = static_cast<float>(i) / segments, v = static_cast<float>(j) / rings;
            const Vector3 s = SpherePoint(Around(i, segments), v);
            // Dividing by the radii, not multiplying, gives the true ellipsoid normal. With radii
            // (2, 1, 1) the sphere point (0.6, 0.8, 0) gets the direction (0.3, 0.8, 0), tilted
            // towards the flatter side. The radii must not be zero.
            const Vector3 n{s.x / r.x, s.y / r.y, s.z / r.z};
            b.Vertex(Vector3::Scale(s, r), n, {u, v});
        }
    b.Grid(0, segments, rings);
    return b.Done();
}

std::shared_ptr<Mesh> Mesh::Box(Vector3 size) {
    Builder b("Box");
    const Vector3 h = size * 0.5f;
    // Four vertices per face, 24 in all: corners are not shared between faces, which keeps the
    // edges hard.
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            Vector3 n{};
            n[axis] = static_cast<float>(sign);
            // The two axes that span the face, taken in cyclic order; for axis 1 they are 2 and 0.
            const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
            const uint32_t first = static_cast<uint32_t>(b.mesh->vertices.size());
            for (int j = 0; j <= 1; ++j)
                for (int i = 0; i <= 1; ++i) {
                    Vector3 p{};
                    p[axis] = h[axis] * sign;
                    p[ua] = (i ? 1.0f : -1.0f) * h[ua];
                    p[va] = (j ? 1.0f : -1.0f) * h[va];
                    b.Vertex(p, n, {static_cast<float>(i), static_cast<float>(j)});
                }
            b.Grid(first, 1, 1);
        }
    return b.Done();
}

std::shared_ptr<Mesh> Mesh::RoundedBox(Vector3 size, float radius, int cornerSegments) {
    const Vector3 h = size * 0.5f;
    // The clamp needs a lower limit not above the upper one, so the size must not be negative.
    radius = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}));
    if (radius <= 1e-5f) return Box(size);
    cornerSegments = std::max(cornerSegments, 1);
    // Half size of the core box that is left when the rounding is taken off. The surface lies at
    // distance radius from this core.
    const Vector3 inner = h - Vector3{radius, radius, radius};
    // Grid coordinates along an axis: dense across the rounded edges, one span across the flat middle.
    auto coords = [&](int axis) {
        std::vector<float> c;
        for (int k = 0; k <= cornerSegments; ++k) {
            // The angle falls from a quarter turn to 0, so the coordinates run from -h to -inner.
            // Half size 1, radius 0.5 and two corner segments give -1, -0.854, -0.5, then 0.5,
            // 0.854, 1.
            const float a = (1.0f - static_cast<float>(k) / cornerSegments) * kPi * 0.5f;
            c.push_back(-inner[axis] - radius * std::sin(a));
        }
        for (int k = 0; k <= cornerSegments; ++k) {
            const float a = static_cast<float>(k) / cornerSegments * kPi * 0.5f;
            c.push_back(inner[axis] + radius * std::sin(a));
        }
        return c;
    };
    Builder b("RoundedBox");
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
            const std::vector<float> cu = coords(ua), cv = coords(va);
            const uint32_t first = static_cast<uint32_t>(b.mesh->vertices.size());
            for (size_t j = 0; j < cv.size(); ++j)
                for (size_t i = 0; i < cu.size(); ++i) {
                    Vector3 p{};
                    p[axis] = h[axis] * sign;
                    p[ua] = cu[i];
                    p[va] = cv[j];
                    // Each point starts on the sharp box, is clamped to the core, and is then set
                    // at distance radius from that core point. With half size 1 and radius 0.5,
                    // the edge point (1, 1, 0) clamps to (0.5, 0.5, 0) and ends at about (0.854,
                    // 0.854, 0). The point is outside the core by radius along the face axis, so
                    // the direction never has zero length.
                    Vector3 c = p;
                    for (int k = 0; k < 3; ++k) c[k] = std::clamp(p[k], -inner[k], inner[k]);
                    const Vector3 n = (p - c).normalized();
                    b.Vertex(c + n * radius, n, {(cu[i] + h[ua]) / size[ua], (cv[j] + h[va]) / size[va]});
                }
            b.Grid(first, static_cast<int>(cu.size()) - 1, static_cast<int>(cv.size()) - 1);
        }
    return b.Done();
}

namespace {
// A disc cap at height y facing `up` (+1 or -1).
void Cap(Builder& b, float radius, float y, float up, int segments) {
    // The centre comes first and the rim follows it, which the index sums below rely on. The rim
    // has its own vertices, so the edge to the side wall is shaded hard.
    const uint32_t centre = b.Vertex({0, y, 0}, {0, up, 0}, {0.5f, 0.5f});
    for (int i = 0; i <= segments; ++i) {
        const float a = Around(i, segments);
        b.Vertex({std::cos(a) * radius, y, std::sin(a) * radius}, {0, up, 0},
                 {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    // The same order serves both caps, since Tri flips the triangles to face the given normal.
    for (int i = 0; i < segments; ++i) b.Tri(centre, centre + 1 + i, centre + 2 + i);
}
}  // namespace

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    Builder b("Cylinder");
    for (int j = 0; j <= 1; ++j)
        for (int i = 0; i <= segments; ++i) {
            const float u = static_cast<float>(i) / segments, a = Around(i, segments);
            const Vector3 n{std::cos(a), 0, std::sin(a)};
            b.Vertex({n.x * radius, (j - 0.5f) * height, n.z * radius}, n, {u, static_cast<float>(j)});
        }
    b.Grid(0, segments, 1);
    Cap(b, radius, height * 0.5f, 1.0f, segments);
    Cap(b, radius, -height * 0.5f, -1.0f, segments);
    return b.Done();
}

std::shared_ptr<Mesh> Mesh::Cone(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    Builder b("Cone");
    // Tilts the side normal so it is perpendicular to the slant: going up by height moves inwards
    // by radius, and -radius + slope * height is 0. The floor on height avoids a division by zero.
    const float slope = radius / std::max(height, 1e-5f);
    for (int j = 0; j <= 1; ++j)
        for (int i = 0; i <= segments; ++i) {
            const float u = static_cast<float>(i) / segments,
                        a = Around(i, segments) + (j ? kPi / segments : 0.0f);
            const Vector3 n{std::cos(a), slope, std::sin(a)};
            const float r = j ? 0.0f : radius;
            b.Vertex({std::cos(a) * r, (j - 0.5f) * height, std::sin(a) * r}, n, {u, static_cast<float>(j)});
        }
    b.Grid(0, segments, 1);
    Cap(b, radius, -height * 0.5f, -1.0f, segments);
    return b.Done();
}

std::shared_ptr<Mesh> Mesh::Capsule(float radius, float height, int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 1);
    // Half the straight part. A height below twice the radius gives 0, so the result is a sphere
    // of the full radius, taller than asked for.
    const float half = std::max(height * 0.5f - radius, 0.0f);
    Builder b("Capsule");
    // Rows: the bottom hemisphere, then the top one; the straight part spans the gap between them.
    const int rows = 2 * rings + 1;
    for (int j = 0; j <= rows; ++j) {
        const bool top = j > rings;
        const float v = top ? 0.5f + static_cast<float>(j - rings - 1) / (2 * rings)
                            : static_cast<float>(j) / (2 * rings);
        for (int i = 0; i <= segments; ++i) {
            const float u = static_cast<float>(i) / segments;
            const Vector3 s = SpherePoint(Around(i, segments), v);
            const Vector3 p = s * radius + Vector3{0, top ? half : -half, 0};
            // The texture coordinate follows the real height rather than the row, so the pattern
            // is not stretched over the straight part.
            b.Vertex(p, s, {u, (p.y + half + radius) / (2 * (half + radius))});
        }
    }
    b.Grid(0, segments, rows);
    return b.Done();
}

std::shared_ptr<Mesh> Mesh::Torus(float majorRadius, float minorRadius, int segments, int sides) {
    segments = std::max(segments, 3);
    sides = std::max(sides, 3);
    Builder b("Torus");
    for (int j = 0; j <= sides; ++j)
        for (int i = 0; i <= segments; ++i) {
            const float u = static_cast<float>(i) / segments, v = static_cast<float>(j) / sides;
            // One angle goes around the y axis and the other around the tube, starting at its
            // outer side. Both directions close with a doubled seam, and the outermost radius is
            // majorRadius + minorRadius.
            const float a = Around(i, segments), c = Around(j, sides);
            const Vector3 ring{std::cos(a), 0, std::sin(a)};
            const Vector3 n = ring * std::cos(c) + Vector3{0, std::sin(c), 0};
            b.Vertex(ring * majorRadius + n * minorRadius, n, {u, v});
        }
    b.Grid(0, segments, sides);
    return b.Done();
}

std::shared_ptr<Mesh> Mesh::Plane(float width, float depth, int tiles) {
    tiles = std::max(tiles, 1);
    Builder b("Plane");
    // The uvs span the whole plane whatever the subdivision; more tiles add vertices, not texture
    // repeats.
    for (int j = 0; j <= tiles; ++j)
        for (int i = 0; i <= tiles; ++i) {
            const float u = static_cast<float>(i) / tiles, v = static_cast<float>(j) / tiles;
            b.Vertex({(u - 0.5f) * width, 0, (v - 0.5f) * depth}, Vector3::up(), {u, v});
        }
    b.Grid(0, tiles, tiles);
    return b.Done();
}

std::shared_ptr<Mesh> Mesh::Quad(float width, float height) {
    Builder b("Quad");
    // The winding comes from the given normal, as in the other shapes, so changing that normal
    // alone turns the quad round.
    for (int j = 0; j <= 1; ++j)
        for (int i = 0; i <= 1; ++i)
            b.Vertex({(i - 0.5f) * width, (j - 0.5f) * height, 0}, Vector3::back(),
                     {static_cast<float>(i), static_cast<float>(j)});
    b.Grid(0, 1, 1);
    return b.Done();
}

}  // namespace pulpline
