// DrawList: one frame of drawing, worked out on the CPU without touching GL — camera and light
// matrices, batched mesh instances (one draw per mesh and material kind, instanced), dynamic geometry
// (rope tubes, meshes with several blend shapes), small one-off meshes merged in world space (kept
// from frame to frame, redone only where what they were merged from moved), particle sprites and
// interface triangles. The GL renderer (gl_renderer.h) only uploads and draws it, so the
// bench measures this part without a context.
//
// DrawListBuilder::Build reads the live runtime: RenderRegistry (renderers, lights), RenderSettings,
// Camera::main(), WorldTextList and the canvases (UiLayout). It reuses every buffer between frames:
// after the first frames of a level it allocates nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/render/material.h"
#include "engine/ui/ui_layout.h"

namespace pulpline {
class Mesh;
class Runtime;
class TextLabel;
}  // namespace pulpline

namespace pulpline::gl {

class Font;

// Per-instance attributes of a lit draw (36 floats).
struct Instance {
    float model[16];
    float color[4];     // "_BaseColor"
    float emission[4];  // rgb ("_EmissionColor" while "_EMISSION" is on, else 0), smoothness
    float pattern[4];   // "_PatternColor" rgb, metallic
    float uv[4];        // "_BaseMap" offset xy, scale xy times "_PatternScale"
    float misc[4];      // "_FillAmount", blend shape 0 weight 0..1, receives shadows 0/1, unlit 0/1
    float surface[4];   // "_TubeShading", unused x 3
};

enum class Pass : uint8_t { Opaque, Decal, Transparent };

struct MeshBatch {
    const Mesh* mesh = nullptr;  // cached on the GPU by id and version; nullptr: dynamic geometry below
    int firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;  // in the dynamic buffers
    int firstInstance = 0, instanceCount = 0;
    TextureKind texture = TextureKind::None;
    Pass pass = Pass::Opaque;
    bool doubleSided = false;
    bool castShadows = false;
    bool blendShape = false;  // the mesh's shape 0 is applied on the GPU with misc[1]
    bool fromMerged = false;  // mesh == nullptr: the range is in the merged buffers, not the frame's
};

struct IndexRange {
    int first = 0, count = 0;
};

// Vertex of dynamic geometry: tubes, ribbons and CPU-blended meshes.
struct DynVertex {
    float pos[3];
    float normal[3];
    float uv[2];
    float color[4];
};

// A camera-facing particle sprite.
struct Sprite3D {
    float pos[3];
    float size;  // side, world units
    float color[4];
};

// Interface vertex (pixels, origin bottom-left). shape = kind, rect width, rect height, parameter.
struct UiVertex {
    float pos[2];
    float uv[2];  // atlas coordinates for glyphs, 0..1 over the element's rect for shapes
    float color[4];
    float shape[4];
};

// Procedural shapes of interface quads (UiVertex::shape[0]).
enum UiShape : int {
    kUiPlain = 0,
    kUiRounded = 1,  // parameter: corner radius in pixels
    kUiCircle = 2,
    kUiRing = 3,
    kUiKnob = 4,
    kUiStar = 5,
    kUiArrow = 6,
    kUiHand = 7,
    kUiGift = 8,     // parameter: gift id
    kUiGlyph = 9,    // parameter: distance threshold (0.5 is the glyph's edge); shape[2]: edge softness
    kUiShadow = 10,  // soft shadow of a rounded rect; parameter: blur in pixels
};

struct FrameCamera {
    Matrix4x4 view, projection, viewProjection;
    Vector3 position, forward, right, up;
    Color background;
    float fieldOfView = 60.0f;
};

struct FrameLight {
    Vector3 direction{0.3f, -0.85f, 0.45f};  // the way the light travels (unit)
    Color color = Color::white();            // colour x intensity
    float shadowStrength = 0.6f;
    bool shadows = false;  // a shadow map is drawn
    Matrix4x4 shadowViewProjection;
    float shadowTexelWorld = 0.02f;  // world size of one texel of the full-size (2048) shadow map
    Color ambientSky, ambientGround;
    float shadowSoftness = 1.0f;
    bool fog = true;
    float fogStart = 30.0f, fogEnd = 80.0f;
};

class DrawList {
  public:
    int width = 1, height = 1;  // the view's pixels: the game's screen, what the 3D view and interface fill
    // The framebuffer the view lies in, at (viewX, viewY) from its bottom-left corner; the rest of it
    // is filled with `bars`. Zero frame sizes: the framebuffer is the view.
    int frameWidth = 0, frameHeight = 0, viewX = 0, viewY = 0;
    Color bars = Color::black();
    FrameCamera camera;
    FrameLight light;
    std::vector<Instance> instances;
    std::vector<MeshBatch> batches;  // opaque first, then decals, then transparent (back to front)
    std::vector<DynVertex> dynVertices;
    std::vector<uint32_t> dynIndices;
    std::vector<Sprite3D> sprites;  // back to front
    std::vector<UiVertex> ui;       // triangles, in draw order
    // Merged small meshes in world space, kept from frame to frame by the builder that writes them;
    // mergedVersion is new whenever they change (no two contents share one), so the renderer uploads
    // them only then. The shadow pass draws them in as few ranges as are contiguous.
    std::vector<DynVertex> mergedVertices;
    std::vector<uint32_t> mergedIndices;
    uint64_t mergedVersion = 0;
    std::vector<IndexRange> mergedShadowRanges;
    int mergedShadowInstance = 0;  // any merged draw's instance: all are the identity, shape weight 0

    // Empties the frame's lists; the merged buffers stay for the builder to bring up to date.
    void Clear();
    // Draw calls the renderer will issue for this list (shadow casters counted again).
    int drawCallCount() const;
};

class DrawListBuilder {
  public:
    DrawListBuilder();
    ~DrawListBuilder();

    // Builds the frame for a framebuffer of width x height pixels. `font` may be nullptr (no text).
    void Build(Runtime& runtime, int width, int height, const Font* font, DrawList& out);
    // The frame of a window of frameWidth x frameHeight pixels: the view is the window's portrait
    // column (portrait_column.h), the bars beside it the scene's background dimmed.
    void BuildWindow(Runtime& runtime, int frameWidth, int frameHeight, const Font* font, DrawList& out);

    static constexpr int kTubeSides = 10;  // around a line's tube
    // Opaque meshes of at most kMergeVertexLimit vertices, drawn by fewer than kMergeBelowInstances
    // renderers, are merged in world space into one draw per look: their vertices are copied each frame,
    // which costs less than a draw call each (twice with shadows).
    static constexpr int kMergeVertexLimit = 320;
    static constexpr int kMergeBelowInstances = 4;

  private:
    struct Item;
    void AddMeshItems(DrawList& out);
    void AddLines(DrawList& out);
    void AddParticles(DrawList& out);
    void MergeSmallMeshes(DrawList& out);
    bool KeepPiece(size_t index, const Item& it, DrawList& out);  // true when it had to be written
    void DropPiecesFrom(size_t index, DrawList& out);
    void CollectMergedShadows(DrawList& out);
    void EmitBatches(DrawList& out);
    size_t TransparentRunEnd(size_t first);  // in order_
    void EmitTransparentRun(size_t first, size_t end, DrawList& out);
    void FitShadows(DrawList& out);
    void AddWorldTexts(DrawList& out, const Font* font);
    void AddInterface(DrawList& out, const Font* font);
    void AddText(DrawList& out, const Font& font, const TextLabel& label, float pixelHeight,
                 const UiQuad& quad, float tint);
    void AddQuad(DrawList& out, const UiQuad& quad, float u0, float v0, float u1, float v1, Color color,
                 int shape, float parameter);

    std::vector<Item> items_;
    std::vector<uint32_t> order_;
    struct MergeKey;
    std::vector<MergeKey> mergeKeys_;
    // What each stretch of the merged buffers was worked out from, in the order written.
    struct MergedPiece;
    std::vector<MergedPiece> pieces_;
    const DrawList* mergedInto_ = nullptr;  // the list the pieces describe
    uint64_t mergedVersion_ = 0;
    std::vector<IndexRange> shadowScratch_;
    std::vector<UiNode> nodes_;
    std::vector<float> nodeTint_;
    std::vector<float> spriteDepth_;
    std::vector<Sprite3D> spriteScratch_;
    std::vector<uint32_t> spriteOrder_;
    std::vector<Vector3> tubePoints_, tubeNormals_;
    std::vector<std::pair<size_t, size_t>> lineRanges_;
    std::shared_ptr<Mesh> decalQuad_, particleQuad_;
};

}  // namespace pulpline::gl
