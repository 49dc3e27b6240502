// GlRenderer: draws a DrawList with OpenGL ES 3.0 (WebGL 2 in the browser) into an offscreen target with
// multisampling, then shows it on the current framebuffer 0. Passes: shadow map from the key light,
// opaque meshes (instanced per batch), floor decals, transparent meshes, particle sprites, interface.
// Needs a current GLES 3 context for every call; GL objects are made in Init and freed in Shutdown.
//
// What a frame costs follows its RenderQuality: the scene (everything but the interface) may be drawn
// at a fraction of the frame's pixels and scaled up, with fewer shadow taps, without multisampling.
// The interface is drawn at the frame's full size over the scaled scene, so text stays sharp. Every
// shader variant is compiled in Init; a change of quality only remakes the offscreen targets.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "backend/gl/draw_list.h"

namespace pulpline::gl {

class Font;

struct RenderQuality {
    float scale = 1.0f;        // the scene's pixels per frame pixel, in (0, 1]
    int shadowTaps = 16;       // filtered shadow-map taps per lit pixel: 16, 4 or 1
    int shadowMapSize = 2048;  // texels across the shadow map: 2048 or 1024
    bool multisample = true;   // 4x multisampling where the context has it

    bool operator==(const RenderQuality&) const = default;
};

class GlRenderer {
  public:
    GlRenderer() = default;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the shaders and makes the fixed buffers; `font` (may be nullptr) gives the text atlas.
    bool Init(const Font* font, std::string& error);
    void Shutdown();
    // The context was lost (a browser took the graphics away): its objects went with it, so they are
    // forgotten, not deleted; Init makes them again on the restored context.
    void ForgetLostContext();

    // Draws the frame and copies it to framebuffer 0 (when `present`).
    void Render(const DrawList& list, bool present = true);
    // The last rendered frame as RGBA rows, top row first (as image files store them).
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;

    // Applies from the next frame on; a scale outside (0, 1], a tap count other than 16, 4 or 1 and a
    // shadow map other than 2048 or 1024 are brought to the nearest that is.
    void SetQuality(const RenderQuality& quality);
    const RenderQuality& quality() const { return quality_; }

    int samples() const { return samples_; }
    int lastDrawCalls() const { return drawCalls_; }
    // The scene's pixels in the last frame (the frame's own when the scale is 1).
    int sceneWidth() const { return sceneWidth_; }
    int sceneHeight() const { return sceneHeight_; }

    // The lit program's variants, by shadow taps.
    static constexpr int kShadowTapVariants[] = {16, 4, 1};

  private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, deltaVbo = 0, ibo = 0;
        int indexCount = 0;
        uint64_t version = 0;
        uint64_t lastFrame = 0;
        bool hasDeltas = false;
    };
    // Looked up by the name's text without making a string of it: names past the short-string size
    // (uShadowNormalOffset) would otherwise allocate on every lookup, every frame.
    struct UniformNameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    struct Program {
        unsigned id = 0;
        std::unordered_map<std::string, int, UniformNameHash, std::equal_to<>> uniforms;
        int at(const char* name);
    };

    void ForgetHandles();
    bool Compile(Program& p, const char* vs, const char* fs, std::string& error, const char* defines = "");
    void EnsureTargets(int width, int height);
    void DeleteTargets();
    void EnsureShadowMap(int size);
    void SetLitUniforms(Program& lit, const DrawList& list);
    GpuMesh& Upload(const Mesh& mesh);
    void BindInstances(int firstInstance, bool full);
    void DrawBatches(const DrawList& list, Pass pass, bool shadowPass);
    void DrawSprites(const DrawList& list);
    void DrawInterface(const DrawList& list);
    void EvictUnused();

    Program lit_[std::size(kShadowTapVariants)], shadow_, sprite_, ui_;
    Program* litNow_ = &lit_[0];  // the variant of the quality's taps
    std::unordered_map<uint64_t, GpuMesh> meshes_;
    unsigned instanceVbo_ = 0, dynVao_ = 0, dynVbo_ = 0, dynIbo_ = 0;
    unsigned mergedVao_ = 0, mergedVbo_ = 0, mergedIbo_ = 0;
    size_t mergedVertexCapacity_ = 0, mergedIndexCapacity_ = 0;
    uint64_t uploadedMergedVersion_ = 0;  // the merged buffers' content on the GPU
    unsigned spriteVao_ = 0, spriteQuadVbo_ = 0, spriteVbo_ = 0;
    unsigned uiVao_ = 0, uiVbo_ = 0;
    unsigned atlasTex_ = 0, whiteTex_ = 0;
    unsigned shadowFbo_ = 0, shadowTex_ = 0;
    int shadowMapSize_ = 0;  // as the texture was made
    // The scene is drawn into msaaFbo_ when multisampled, else into sceneFbo_ (scaled) or straight
    // into resolveFbo_; it ends in resolveFbo_, the frame at full size, where the interface goes on top.
    unsigned msaaFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
    unsigned sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
    unsigned resolveFbo_ = 0, resolveColor_ = 0, resolveDepth_ = 0;
    int width_ = 0, height_ = 0, samples_ = 0, maxSamples_ = 0;
    int sceneWidth_ = 0, sceneHeight_ = 0;
    RenderQuality quality_;
    bool targetsMultisampled_ = false;  // what the targets were made for
    float distancePerPixel_ = 0.1f;
    size_t instanceCapacity_ = 0, dynVertexCapacity_ = 0, dynIndexCapacity_ = 0, spriteCapacity_ = 0,
           uiCapacity_ = 0;
    uint64_t frame_ = 0;
    int drawCalls_ = 0;
    bool ready_ = false;
};

}  // namespace pulpline::gl
