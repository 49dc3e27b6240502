/*
 * Draws a DrawList with OpenGL ES: a shadow map, the lit scene, blended decals, transparent
 * batches and sprites, then the interface on top. Init must succeed before Render does anything;
 * SetQuality records settings that the next Render applies. The scene may pass through
 * multisampled and reduced-size targets, but the finished frame is in resolveFbo_, which Render
 * can copy to framebuffer 0 and ReadPixels reads. Meshes are uploaded on first use, cached by id
 * and version, and dropped after long disuse. The GL calls need the renderer's context to be
 * current.
 */
#include "backend/gl/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "backend/gl/font.h"
#include "backend/gl/gl_headers.h"
#include "backend/gl/shaders.h"
#include "engine/render/mesh.h"

namespace pulpline::gl {

namespace {

constexpr int kShadowMapSize = 2048;  // the full size; the draw list's shadow texel is of this one
// Counted in rendered frames, not in time.
constexpr uint64_t kEvictAfterFrames = 300;

// With a buffer bound, GL takes the pointer argument of attribute and index calls as a byte offset
// into that buffer.
void* Offset(size_t bytes) { return reinterpret_cast<void*>(bytes); }

// Grows a buffer to hold `bytes` and uploads them (orphaning the old storage each frame).
void Stream(GLenum target, unsigned buffer, const void* data, size_t bytes, size_t& capacity) {
    // Binding GL_ELEMENT_ARRAY_BUFFER changes the vertex array that is bound at the time, so
    // callers streaming indices must first bind vertex array 0.
    glBindBuffer(target, buffer);
    if (bytes > capacity) {
        // At least doubling keeps regrowth rare: with a capacity of 1000 bytes, a request for 1200
        // allocates 2000. The buffer keeps its name when its storage is replaced, so vertex arrays
        // that refer to it stay valid.
        capacity = std::max(bytes, capacity * 2);
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    } else {
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace

// Caches locations by name to spare a GL query per uniform per frame. A name the linked program
// does not use gives -1, which is cached too, and GL ignores uniform calls with that location.
int GlRenderer::Program::at(const char* name) {
    auto it = uniforms.find(std::string_view(name));
    if (it != uniforms.end()) return it->second;
    const int loc = glGetUniformLocation(id, name);
    uniforms.emplace(name, loc);
    return loc;
}

GlRenderer::~GlRenderer() { Shutdown(); }

// Compiles both stages and links them into p.id. On failure the driver's log goes into error. The
// defines are given to both stages, so the two see the same constants.
bool GlRenderer::Compile(Program& p, const char* vs, const char* fs, std::string& error,
                         const char* defines) {
    auto stage = [&](GLenum type, const char* src) -> unsigned {
        // `defines` go right after the #version line, which must come first.
        const char* body = std::strchr(src, '\n');
        // Splits the source after its first line. With "#version 300 es\nvoid main..." the parts
        // are the version line, the defines, then the rest; a source without a line break gets the
        // defines in front of all of it.
        body = body ? body + 1 : src;
        const std::string version(src, body);
        const char* parts[] = {version.c_str(), defines, body};
        const unsigned s = glCreateShader(type);
        glShaderSource(s, 3, parts, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            glGetShaderInfoLog(s, sizeof(log), nullptr, log);
            error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
            glDeleteShader(s);
            return 0;
        }
        return s;
    };
    const unsigned v = stage(GL_VERTEX_SHADER, vs);
    if (!v) return false;
    const unsigned f = stage(GL_FRAGMENT_SHADER, fs);
    if (!f) {
        glDeleteShader(v);
        return false;
    }
    p.id = glCreateProgram();
    glAttachShader(p.id, v);
    glAttachShader(p.id, f);
    glLinkProgram(p.id);
    // An attached shader is merely marked for deletion here and goes away together with the
    // program, so nothing else has to remember the two stage handles.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p.id, sizeof(log), nullptr, log);
        error = std::string("shader link: ") + log;
        return false;
    }
    return true;
}

// Creates the objects whose size does not depend on the frame; the scene targets wait for
// EnsureTargets. Once it has succeeded, a further call returns at once and ignores its font, so a
// new atlas needs a Shutdown or ForgetLostContext first.
bool GlRenderer::Init(const Font* font, std::string& error) {
    if (ready_) return true;
    // Every variant now: a change of quality mid-level must not stall on a compile.
    for (size_t i = 0; i < std::size(kShadowTapVariants); ++i) {
        const std::string defines = "#define SHADOW_TAPS " + std::to_string(kShadowTapVariants[i]) + "\n";
        if (!Compile(lit_[i], shaders::kLitVertex, shaders::kLitFragment, error, defines.c_str()))
            return false;
        // Uniform calls act on the program in use, hence the switch before them. Sampler units
        // stay with the program, so setting them once is enough: unit 1 is the shadow map, unit 0
        // the text atlas.
        glUseProgram(lit_[i].id);
        glUniform1i(lit_[i].at("uShadowMap"), 1);
    }
    if (!Compile(shadow_, shaders::kShadowVertex, shaders::kShadowFragment, error) ||
        !Compile(sprite_, shaders::kSpriteVertex, shaders::kSpriteFragment, error) ||
        !Compile(ui_, shaders::kUiVertex, shaders::kUiFragment, error))
        return false;
    glUseProgram(ui_.id);
    glUniform1i(ui_.at("uAtlas"), 0);

    glGenBuffers(1, &instanceVbo_);

    // Dynamic geometry, the frame's and the merged meshes': position, normal, uv, colour.
    auto dynamicGeometry = [](unsigned& vao, unsigned& vbo, unsigned& ibo) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
        // The vertex array must be bound before the index buffer, because it records that binding.
        // It also records, for each attribute pointer, the array buffer bound at the time of the
        // call.
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        const GLsizei dynStride = sizeof(DynVertex);
        glEnableVertexAttribArray(shaders::kPosition);
        glVertexAttribPointer(shaders::kPosition, 3, GL_FLOAT, GL_FALSE, dynStride,
                              Offset(offsetof(DynVertex, pos)));
        glEnableVertexAttribArray(shaders::kNormal);
        glVertexAttribPointer(shaders::kNormal, 3, GL_FLOAT, GL_FALSE, dynStride,
                              Offset(offsetof(DynVertex, normal)));
        glEnableVertexAttribArray(shaders::kUv);
        glVertexAttribPointer(shaders::kUv, 2, GL_FLOAT, GL_FALSE, dynStride,
                              Offset(offsetof(DynVertex, uv)));
        glEnableVertexAttribArray(shaders::kColor);
        glVertexAttribPointer(shaders::kColor, 4, GL_FLOAT, GL_FALSE, dynStride,
                              Offset(offsetof(DynVertex, color)));
    };
    dynamicGeometry(dynVao_, dynVbo_, dynIbo_);
    dynamicGeometry(mergedVao_, mergedVbo_, mergedIbo_);

    // Sprites: a unit quad and per-sprite position, size and colour.
    static const float kCorners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glGenVertexArrays(1, &spriteVao_);
    glGenBuffers(1, &spriteQuadVbo_);
    glGenBuffers(1, &spriteVbo_);
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteQuadVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kCorners), kCorners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    glEnableVertexAttribArray(1);
    // Reads four consecutive floats starting at pos, and the next attribute four starting at
    // color, so the layout of Sprite3D and these pointers must change together.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Sprite3D), Offset(offsetof(Sprite3D, pos)));
    // Divisor 1 advances the attribute once per sprite, while the corner attribute keeps divisor 0
    // and runs through the four corners for each sprite.
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Sprite3D), Offset(offsetof(Sprite3D, color)));
    glVertexAttribDivisor(2, 1);

    // Interface triangles.
    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    const GLsizei uiStride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, uiStride, Offset(offsetof(UiVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, uiStride, Offset(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, uiStride, Offset(offsetof(UiVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, uiStride, Offset(offsetof(UiVertex, shape)));
    glBindVertexArray(0);

    // Values for attributes a mesh does not supply: white vertex colour, no blend-shape deltas.
    glVertexAttrib4f(shaders::kColor, 1, 1, 1, 1);
    glVertexAttrib4f(shaders::kDeltaPosition, 0, 0, 0, 0);
    glVertexAttrib4f(shaders::kDeltaNormal, 0, 0, 0, 0);

    // Text atlas (single channel distance field).
    glGenTextures(1, &atlasTex_);
    glBindTexture(GL_TEXTURE_2D, atlasTex_);
    // Atlas rows are single bytes packed without gaps. The default alignment of 4 would make GL
    // skip bytes at the end of each row whose width is not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (font && font->loaded()) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font->atlasWidth(), font->atlasHeight(), 0, GL_RED,
                     GL_UNSIGNED_BYTE, font->atlas().data());
        distancePerPixel_ = font->distancePerPixel();
    } else {
        // Without a font, one zero texel stands in for the atlas. Zero lies below the 0.5 edge
        // value, so it reads as outside a glyph, and the sampler still has a complete texture.
        const uint8_t zero = 0;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &zero);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // Shadow map: a depth texture compared in the shader with bilinear filtering.
    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    // Remembers the allocated size so that EnsureShadowMap can tell later whether the quality
    // setting has moved away from it.
    shadowMapSize_ = quality_.shadowMapSize;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowMapSize_, shadowMapSize_, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // In ES 3.0 a depth texture may be filtered linearly only while comparison is on; without this
    // mode the texture would count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    // The framebuffer has depth and no colour attachment, so drawing and reading colour are
    // switched off for it. This is state of the bound framebuffer and does not affect the others.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "the shadow-map framebuffer is incomplete";
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // EnsureTargets caps its sample count with this and sets it to 0 if multisampled targets turn
    // out not to work.
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
    ready_ = true;
    return true;
}

// For when the context is already gone: its objects went with it, and deleting the old names could
// hit objects of a new context. Clearing the cache makes Upload send the meshes again, and Init
// can then run afresh.
void GlRenderer::ForgetLostContext() {
    meshes_.clear();
    ForgetHandles();
}

// Needs the context that Init used. It ends by clearing ready_, so calling it again, as the
// destructor does, has no effect.
void GlRenderer::Shutdown() {
    if (!ready_) return;
    for (auto& [id, g] : meshes_) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
        if (g.deltaVbo) glDeleteBuffers(1, &g.deltaVbo);
    }
    meshes_.clear();
    const unsigned buffers[] = {instanceVbo_, dynVbo_,        dynIbo_,    mergedVbo_,
                                mergedIbo_,   spriteQuadVbo_, spriteVbo_, uiVbo_};
    glDeleteBuffers(8, buffers);
    const unsigned vaos[] = {dynVao_, mergedVao_, spriteVao_, uiVao_};
    glDeleteVertexArrays(4, vaos);
    const unsigned textures[] = {atlasTex_, shadowTex_};
    glDeleteTextures(2, textures);
    glDeleteFramebuffers(1, &shadowFbo_);
    // Has to come before ForgetHandles, which zeroes the same names without freeing them.
    DeleteTargets();
    for (Program& p : lit_)
        if (p.id) glDeleteProgram(p.id);
    for (Program* p : {&shadow_, &sprite_, &ui_})
        if (p->id) glDeleteProgram(p->id);
    ForgetHandles();
}

// Zeroes names, sizes and capacities without a GL call. The quality setting is kept, and litNow_
// may go on pointing into lit_, because the programs are reset in place and Init fills the same
// slots again.
void GlRenderer::ForgetHandles() {
    for (Program& p : lit_) p = Program{};
    shadow_ = sprite_ = ui_ = Program{};
    instanceVbo_ = dynVao_ = dynVbo_ = dynIbo_ = spriteVao_ = spriteQuadVbo_ = spriteVbo_ = uiVao_ = uiVbo_ =
        0;
    mergedVao_ = mergedVbo_ = mergedIbo_ = 0;
    mergedVertexCapacity_ = mergedIndexCapacity_ = 0;
    // Makes the next list with a non-zero merged version upload its merged meshes into the new
    // buffers.
    uploadedMergedVersion_ = 0;
    atlasTex_ = whiteTex_ = shadowFbo_ = shadowTex_ = 0;
    shadowMapSize_ = 0;
    msaaFbo_ = msaaColor_ = msaaDepth_ = resolveFbo_ = resolveColor_ = resolveDepth_ = 0;
    sceneFbo_ = sceneColor_ = sceneDepth_ = 0;
    width_ = height_ = samples_ = sceneWidth_ = sceneHeight_ = 0;
    instanceCapacity_ = dynVertexCapacity_ = dynIndexCapacity_ = spriteCapacity_ = uiCapacity_ = 0;
    ready_ = false;
}

// Makes no GL calls, so it can be called before Init. It rounds the request to what the renderer
// supports; Render then compares the result with what is allocated.
void GlRenderer::SetQuality(const RenderQuality& quality) {
    quality_ = quality;
    // The finite test comes first because std::clamp would let NaN through. NaN and infinity give
    // full size, while 0 becomes 0.1.
    quality_.scale = std::isfinite(quality.scale) ? std::clamp(quality.scale, 0.1f, 1.0f) : 1.0f;
    // Rounds to a compiled variant: 10 or more taps give 16, 2 to 9 give 4, anything lower 1. The
    // map size works alike: 1536 gives 2048 and 1535 gives 1024.
    quality_.shadowTaps = quality.shadowTaps >= 10 ? 16 : quality.shadowTaps >= 2 ? 4 : 1;
    quality_.shadowMapSize = quality.shadowMapSize >= 1536 ? 2048 : 1024;
    // Points litNow_ at the program compiled with exactly this tap count, so a change of quality
    // costs a pointer and no compile.
    for (size_t i = 0; i < std::size(kShadowTapVariants); ++i)
        if (kShadowTapVariants[i] == quality_.shadowTaps) litNow_ = &lit_[i];
}

// Respecifies the same texture, so its filter settings and its place in shadowFbo_ remain. The
// contents are lost, which is fine because Render clears the map right afterwards.
void GlRenderer::EnsureShadowMap(int size) {
    if (size == shadowMapSize_) return;
    shadowMapSize_ = size;
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
}

void GlRenderer::DeleteTargets() {
    const unsigned fbos[] = {msaaFbo_, sceneFbo_, resolveFbo_};
    for (unsigned f : fbos)
        if (f) glDeleteFramebuffers(1, &f);
    const unsigned rbs[] = {msaaColor_, msaaDepth_, sceneColor_, sceneDepth_, resolveDepth_};
    for (unsigned r : rbs)
        if (r) glDeleteRenderbuffers(1, &r);
    if (resolveColor_) glDeleteTextures(1, &resolveColor_);
    msaaFbo_ = msaaColor_ = msaaDepth_ = sceneFbo_ = sceneColor_ = sceneDepth_ = 0;
    resolveFbo_ = resolveColor_ = resolveDepth_ = 0;
}

// Rebuilds the targets when the frame size, scale or multisampling differs from what they were
// made for. The scene is drawn into msaaFbo_, sceneFbo_ or resolveFbo_, depending on which exist.
// At 1920x1080 and scale 0.5 the scene gets 960x540 and resolveFbo_ keeps 1920x1080.
void GlRenderer::EnsureTargets(int w, int h) {
    // The minimum of 1 keeps a tiny frame at a low scale from asking for an empty target: 4 * 0.1
    // rounds to 0.
    const int sw = std::max(1, static_cast<int>(std::lround(w * quality_.scale)));
    const int sh = std::max(1, static_cast<int>(std::lround(h * quality_.scale)));
    const bool multisample = quality_.multisample && maxSamples_ > 1;
    // resolveFbo_ is created in each rebuild, so a zero here means there are no targets yet or
    // they were deleted, and the sizes need not be trusted.
    if (resolveFbo_ && w == width_ && h == height_ && sw == sceneWidth_ && sh == sceneHeight_ &&
        multisample == targetsMultisampled_)
        return;
    DeleteTargets();
    width_ = w;
    height_ = h;
    sceneWidth_ = sw;
    sceneHeight_ = sh;
    targetsMultisampled_ = multisample;
    samples_ = multisample ? std::min(4, maxSamples_) : 0;
    const bool scaled = sw != w || sh != h;

    // Attaches to the framebuffer bound at the time, so the caller must bind the right one first.
    // A sample count of 0 or 1 gives plain storage.
    auto renderbuffer = [](GLenum attachment, int samples, GLenum format, int rw, int rh) {
        unsigned rb = 0;
        glGenRenderbuffers(1, &rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb);
        if (samples > 1)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, rw, rh);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, format, rw, rh);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, rb);
        return rb;
    };

    // The frame at full size, which the interface is drawn over and framebuffer 0 shows.
    glGenFramebuffers(1, &resolveFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    glGenTextures(1, &resolveColor_);
    glBindTexture(GL_TEXTURE_2D, resolveColor_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The frame is stored at the size it is shown, so filtering has nothing to do. The linear
    // upscale in Render gets its filter from the blit and not from here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor_, 0);
    // Depth only when the scene is drawn straight into it.
    if (!scaled && !multisample)
        resolveDepth_ = renderbuffer(GL_DEPTH_ATTACHMENT, 0, GL_DEPTH_COMPONENT24, w, h);

    if (scaled) {
        glGenFramebuffers(1, &sceneFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
        sceneColor_ = renderbuffer(GL_COLOR_ATTACHMENT0, 0, GL_RGBA8, sw, sh);
        // With multisampling this target just receives the resolved colour, and the depth buffer
        // sits in msaaFbo_ instead.
        if (!multisample) sceneDepth_ = renderbuffer(GL_DEPTH_ATTACHMENT, 0, GL_DEPTH_COMPONENT24, sw, sh);
    }
    if (multisample) {
        glGenFramebuffers(1, &msaaFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
        msaaColor_ = renderbuffer(GL_COLOR_ATTACHMENT0, samples_, GL_RGBA8, sw, sh);
        msaaDepth_ = renderbuffer(GL_DEPTH_ATTACHMENT, samples_, GL_DEPTH_COMPONENT24, sw, sh);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // No multisampling here after all: make the targets again without it.
            maxSamples_ = 0;
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            // Ends after one step: with maxSamples_ at 0 multisample comes out false, which
            // differs from targetsMultisampled_, so the second call deletes these targets and
            // builds plain ones without reaching this branch.
            EnsureTargets(w, h);
            return;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Returns the GPU copy of a mesh, uploading it when it is new or its version has changed. Code
// that edits a mesh must therefore raise its version, or the old shape stays on screen.
GlRenderer::GpuMesh& GlRenderer::Upload(const Mesh& mesh) {
    GpuMesh& g = meshes_[mesh.id()];
    // Set before the early return, so that a mesh which is drawn but unchanged still counts as
    // used for EvictUnused.
    g.lastFrame = frame_;
    if (g.vao && g.version == mesh.version()) return g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    const size_t n = mesh.vertices.size();
    // Interleaves 3 position, 3 normal and 2 uv floats: 8 * 4 = 32 bytes per vertex, with the
    // normal at byte 12 and the uv at byte 24. Missing normals point up and missing uvs are zero,
    // so short arrays are not read past their end.
    std::vector<float> data(n * 8);
    for (size_t i = 0; i < n; ++i) {
        const Vector3 p = mesh.vertices[i];
        const Vector3 nn = i < mesh.normals.size() ? mesh.normals[i] : Vector3::up();
        const Vector2 uv = i < mesh.uv.size() ? mesh.uv[i] : Vector2{};
        float* d = &data[i * 8];
        d[0] = p.x, d[1] = p.y, d[2] = p.z, d[3] = nn.x, d[4] = nn.y, d[5] = nn.z, d[6] = uv.x, d[7] = uv.y;
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(shaders::kPosition);
    glVertexAttribPointer(shaders::kPosition, 3, GL_FLOAT, GL_FALSE, 32, Offset(0));
    glEnableVertexAttribArray(shaders::kNormal);
    glVertexAttribPointer(shaders::kNormal, 3, GL_FLOAT, GL_FALSE, 32, Offset(12));
    glEnableVertexAttribArray(shaders::kUv);
    glVertexAttribPointer(shaders::kUv, 2, GL_FLOAT, GL_FALSE, 32, Offset(24));
    glDisableVertexAttribArray(shaders::kColor);

    // Blend shape 0 rides along as two more attributes; the weight comes per instance.
    g.hasDeltas = !mesh.blendShapes.empty() && mesh.blendShapes[0].deltaVertices.size() == n;
    if (g.hasDeltas) {
        if (!g.deltaVbo) glGenBuffers(1, &g.deltaVbo);
        const BlendShape& s = mesh.blendShapes[0];
        std::vector<float> deltas(n * 6, 0.0f);
        for (size_t i = 0; i < n; ++i) {
            const Vector3 dv = s.deltaVertices[i];
            const Vector3 dn = i < s.deltaNormals.size() ? s.deltaNormals[i] : Vector3{};
            float* d = &deltas[i * 6];
            d[0] = dv.x, d[1] = dv.y, d[2] = dv.z, d[3] = dn.x, d[4] = dn.y, d[5] = dn.z;
        }
        glBindBuffer(GL_ARRAY_BUFFER, g.deltaVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(deltas.size() * sizeof(float)), deltas.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(shaders::kDeltaPosition);
        glVertexAttribPointer(shaders::kDeltaPosition, 3, GL_FLOAT, GL_FALSE, 24, Offset(0));
        glEnableVertexAttribArray(shaders::kDeltaNormal);
        glVertexAttribPointer(shaders::kDeltaNormal, 3, GL_FLOAT, GL_FALSE, 24, Offset(12));
    } else {
        // An earlier version of the mesh may have had deltas, so the arrays are turned off
        // explicitly and the zero constants from Init apply. deltaVbo is kept for a later version
        // to reuse.
        glDisableVertexAttribArray(shaders::kDeltaPosition);
        glDisableVertexAttribArray(shaders::kDeltaNormal);
    }
    // Indices past the vertex count would read outside the buffer: drop those triangles.
    std::vector<uint32_t> indices;
    indices.reserve(mesh.indices.size());
    // An incomplete triangle at the end is dropped too: with 7 indices the loop takes those at 0
    // and 3, and stops at 6 because 6 + 2 is not below 7.
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
        if (mesh.indices[t] < n && mesh.indices[t + 1] < n && mesh.indices[t + 2] < n)
            indices.insert(indices.end(), {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]});
    // The mesh's vertex array is still bound, so it records this index buffer. Unbinding it below
    // keeps later index-buffer binds from changing it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    g.indexCount = static_cast<int>(indices.size());
    g.version = mesh.version();
    glBindVertexArray(0);
    return g;
}

// Points the bound vertex array at the instances from first onward. ES 3.0 draws have no
// base-instance argument, so the offset goes into the pointers and must be set again for each
// batch. The depth-only shadow pass leaves out the attributes that full adds.
void GlRenderer::BindInstances(int first, bool full) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const GLsizei stride = sizeof(Instance);
    const size_t base = static_cast<size_t>(first) * sizeof(Instance);
    auto attr = [&](unsigned loc, size_t offset) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, stride, Offset(base + offset));
        glVertexAttribDivisor(loc, 1);
    };
    // A matrix attribute takes four consecutive locations, one per column of 16 bytes: column 2 is
    // read at offset 32 of the model.
    for (unsigned c = 0; c < 4; ++c) attr(shaders::kModel + c, offsetof(Instance, model) + c * 16);
    attr(shaders::kMisc, offsetof(Instance, misc));
    if (!full) return;
    attr(shaders::kInstanceColor, offsetof(Instance, color));
    attr(shaders::kEmission, offsetof(Instance, emission));
    attr(shaders::kPattern, offsetof(Instance, pattern));
    attr(shaders::kUvTransform, offsetof(Instance, uv));
    attr(shaders::kSurface, offsetof(Instance, surface));
}

// Draws the batches of one pass in list order, which also settles the order in which blended ones
// cover each other. The caller must have put the matching program in use, because uPattern is set
// on the current one.
void GlRenderer::DrawBatches(const DrawList& list, Pass pass, bool shadowPass) {
    Program& p = shadowPass ? shadow_ : *litNow_;
    // Shadows of the merged geometry are drawn by ranges that share one instance. The loop below
    // skips fromMerged batches in the shadow pass so that they are not drawn twice.
    if (shadowPass && pass == Pass::Opaque && !list.mergedShadowRanges.empty()) {
        glDisable(GL_CULL_FACE);
        glBindVertexArray(mergedVao_);
        BindInstances(list.mergedShadowInstance, false);
        for (const IndexRange& r : list.mergedShadowRanges) {
            glDrawElementsInstanced(GL_TRIANGLES, r.count, GL_UNSIGNED_INT,
                                    Offset(static_cast<size_t>(r.first) * sizeof(uint32_t)), 1);
            ++drawCalls_;
        }
    }
    for (const MeshBatch& b : list.batches) {
        if (b.pass != pass || (shadowPass && (!b.castShadows || b.fromMerged))) continue;
        if (!shadowPass) glUniform1i(p.at("uPattern"), static_cast<int>(b.texture));
        // The shadow pass draws both faces, so open or thin meshes cast a shadow whichever side
        // faces the light.
        if (b.doubleSided || shadowPass)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        if (b.mesh) {
            GpuMesh& g = Upload(*b.mesh);
            // Happens when the mesh is empty or all its triangles were dropped in Upload;
            // drawCalls_ does not count it.
            if (g.indexCount == 0) continue;
            glBindVertexArray(g.vao);
            // Must follow the vertex array bind, and also Upload, which leaves vertex array 0
            // bound after sending a mesh.
            BindInstances(b.firstInstance, !shadowPass);
            glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, b.instanceCount);
        } else {
            if (b.indexCount == 0) continue;
            glBindVertexArray(b.fromMerged ? mergedVao_ : dynVao_);
            BindInstances(b.firstInstance, !shadowPass);
            glDrawElementsInstanced(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT,
                                    Offset(static_cast<size_t>(b.firstIndex) * sizeof(uint32_t)),
                                    b.instanceCount);
        }
        ++drawCalls_;
    }
}

// Draws all sprites in one instanced call, a four-corner strip each. It sets neither blending nor
// depth state and relies on what Render set for the decals: blending on, depth tested but not
// written.
void GlRenderer::DrawSprites(const DrawList& list) {
    if (list.sprites.empty()) return;
    Stream(GL_ARRAY_BUFFER, spriteVbo_, list.sprites.data(), list.sprites.size() * sizeof(Sprite3D),
           spriteCapacity_);
    glUseProgram(sprite_.id);
    glUniformMatrix4fv(sprite_.at("uViewProj"), 1, GL_FALSE, list.camera.viewProjection.m);
    // The camera's own axes go to the shader so that it can spread the quads in the plane of the
    // screen.
    const Vector3 r = list.camera.right, u = list.camera.up;
    glUniform3f(sprite_.at("uRight"), r.x, r.y, r.z);
    glUniform3f(sprite_.at("uUp"), u.x, u.y, u.z);
    glBindVertexArray(spriteVao_);
    glDisable(GL_CULL_FACE);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(list.sprites.size()));
    ++drawCalls_;
}

// Expects Render to have bound the full-size frame, set the viewport to the view rectangle and
// left blending on.
void GlRenderer::DrawInterface(const DrawList& list) {
    if (list.ui.empty()) return;
    Stream(GL_ARRAY_BUFFER, uiVbo_, list.ui.data(), list.ui.size() * sizeof(UiVertex), uiCapacity_);
    glUseProgram(ui_.id);
    // The view's size, not the frame's: the viewport already places the view inside any bars.
    glUniform2f(ui_.at("uScreen"), static_cast<float>(list.width), static_cast<float>(list.height));
    glUniform1f(ui_.at("uDistancePerPixel"), distancePerPixel_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTex_);
    glBindVertexArray(uiVao_);
    // resolveFbo_ may still hold the scene's depth, when the scene was drawn straight into it, and
    // the interface must cover the scene regardless.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(list.ui.size()));
    ++drawCalls_;
}

// Frees meshes not drawn for more than 300 frames. Render calls it every 60th frame: a mesh last
// drawn in frame 100 survives frame 360 (260 unused) and goes in frame 420 (320 unused). If it is
// drawn again later, Upload recreates it.
void GlRenderer::EvictUnused() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (frame_ - it->second.lastFrame > kEvictAfterFrames) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            if (it->second.deltaVbo) glDeleteBuffers(1, &it->second.deltaVbo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

// Sets everything anew each frame, because each tap variant keeps its own uniform values and
// SetQuality may have switched programs since. It leaves the program in use for the DrawBatches
// calls that follow.
void GlRenderer::SetLitUniforms(Program& lit, const DrawList& list) {
    const FrameLight& light = list.light;
    glUseProgram(lit.id);
    glUniformMatrix4fv(lit.at("uViewProj"), 1, GL_FALSE, list.camera.viewProjection.m);
    glUniformMatrix4fv(lit.at("uShadowViewProj"), 1, GL_FALSE, light.shadowViewProjection.m);
    // A smaller map's texels are larger: the offset that keeps surfaces from shadowing themselves too.
    const float texelScale = static_cast<float>(kShadowMapSize) / static_cast<float>(shadowMapSize_);
    glUniform1f(lit.at("uShadowNormalOffset"), light.shadowTexelWorld * texelScale * 1.5f);
    // The light's direction is the way it travels and the shader takes the way back to it: (0, -1,
    // 0) becomes (0, 1, 0).
    glUniform3f(lit.at("uToLight"), -light.direction.x, -light.direction.y, -light.direction.z);
    glUniform3f(lit.at("uLightColor"), light.color.r, light.color.g, light.color.b);
    glUniform3f(lit.at("uSky"), light.ambientSky.r, light.ambientSky.g, light.ambientSky.b);
    glUniform3f(lit.at("uGround"), light.ambientGround.r, light.ambientGround.g, light.ambientGround.b);
    glUniform1f(lit.at("uShadowStrength"), light.shadowStrength);
    glUniform1i(lit.at("uShadows"), light.shadows ? 1 : 0);
    glUniform1f(lit.at("uShadowTexel"), 1.0f / static_cast<float>(shadowMapSize_));
    glUniform1f(lit.at("uSoftness"), light.shadowSoftness);
    const Vector3 cp = list.camera.position;
    const Color bg = list.camera.background;
    glUniform3f(lit.at("uCameraPos"), cp.x, cp.y, cp.z);
    // Fog uses the background colour, so distant surfaces fade into what the target was cleared
    // to.
    glUniform3f(lit.at("uFogColor"), bg.r, bg.g, bg.b);
    glUniform3f(lit.at("uFog"), light.fogStart, light.fogEnd, light.fog ? 1.0f : 0.0f);
    // Unit 1 matches the uShadowMap value set in Init. The bind is repeated each frame because
    // EnsureTargets binds its colour texture on whichever unit is active.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
}

// Order matters throughout: uploads first, then the shadow map that the lit pass samples, opaque
// batches before blended ones, and the interface last. With present false the frame stays in
// resolveFbo_, where ReadPixels can still fetch it.
void GlRenderer::Render(const DrawList& list, bool present) {
    if (!ready_) return;
    ++frame_;
    drawCalls_ = 0;
    // Without a frame size the view is the whole frame and there are no bars.
    const int frameWidth = list.frameWidth > 0 ? list.frameWidth : list.width;
    const int frameHeight = list.frameHeight > 0 ? list.frameHeight : list.height;
    EnsureTargets(frameWidth, frameHeight);

    Stream(GL_ARRAY_BUFFER, instanceVbo_, list.instances.data(), list.instances.size() * sizeof(Instance),
           instanceCapacity_);
    // Keeps the index-buffer binds in Stream from replacing the index buffer of a vertex array
    // left bound.
    glBindVertexArray(0);
    Stream(GL_ARRAY_BUFFER, dynVbo_, list.dynVertices.data(), list.dynVertices.size() * sizeof(DynVertex),
           dynVertexCapacity_);
    Stream(GL_ELEMENT_ARRAY_BUFFER, dynIbo_, list.dynIndices.data(),
           list.dynIndices.size() * sizeof(uint32_t), dynIndexCapacity_);
    if (list.mergedVersion != uploadedMergedVersion_) {  // only when the merged meshes changed
        Stream(GL_ARRAY_BUFFER, mergedVbo_, list.mergedVertices.data(),
               list.mergedVertices.size() * sizeof(DynVertex), mergedVertexCapacity_);
        Stream(GL_ELEMENT_ARRAY_BUFFER, mergedIbo_, list.mergedIndices.data(),
               list.mergedIndices.size() * sizeof(uint32_t), mergedIndexCapacity_);
        uploadedMergedVersion_ = list.mergedVersion;
    }
    glFrontFace(GL_CW);  // our meshes wind clockwise seen from outside (left-handed world)
    glCullFace(GL_BACK);

    const FrameLight& light = list.light;
    if (light.shadows) {
        EnsureShadowMap(quality_.shadowMapSize);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glViewport(0, 0, shadowMapSize_, shadowMapSize_);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_BLEND);
        // Pushes the stored depths slightly away from the light, more on steep slopes, so that lit
        // surfaces do not shadow themselves through rounding.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        glUseProgram(shadow_.id);
        glUniformMatrix4fv(shadow_.at("uShadowViewProj"), 1, GL_FALSE, light.shadowViewProjection.m);
        DrawBatches(list, Pass::Opaque, true);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    // The scene's rectangles: the frame's, scaled to the scene's pixels.
    const float sx = static_cast<float>(sceneWidth_) / static_cast<float>(frameWidth);
    const float sy = static_cast<float>(sceneHeight_) / static_cast<float>(frameHeight);
    const int vx = static_cast<int>(std::lround(list.viewX * sx));
    const int vy = static_cast<int>(std::lround(list.viewY * sy));
    // Rounds the right edge and subtracts the left one, so the view ends where its scaled edge
    // falls. With viewX 1, width 101 and sx 0.5, vx is 1 and the edge 51, giving 50; rounding the
    // width alone would give 51 and end one pixel too far.
    const int vw = std::max(1, static_cast<int>(std::lround((list.viewX + list.width) * sx)) - vx);
    const int vh = std::max(1, static_cast<int>(std::lround((list.viewY + list.height) * sy)) - vy);

    const unsigned sceneTarget = msaaFbo_ ? msaaFbo_ : sceneFbo_ ? sceneFbo_ : resolveFbo_;
    glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget);
    const bool letterboxed = list.width != frameWidth || list.height != frameHeight;
    if (letterboxed) {
        // The bars are cleared over the whole target before the scissor is on. The scissor then
        // confines the background clear below to the view, which would otherwise paint over them.
        glViewport(0, 0, sceneWidth_, sceneHeight_);
        glClearColor(list.bars.r, list.bars.g, list.bars.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Nothing of the view spills onto the bars.
        glEnable(GL_SCISSOR_TEST);
        glScissor(vx, vy, vw, vh);
    }
    glViewport(vx, vy, vw, vh);
    const Color bg = list.camera.background;
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    // glClear obeys the depth mask, so depth writes must be on before the depth buffer is cleared.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);

    SetLitUniforms(*litNow_, list);
    DrawBatches(list, Pass::Opaque, false);

    // Decals: over the floor, blended, never written to depth, pulled toward the camera.
    glEnable(GL_BLEND);
    // Alpha is blended with a source factor of one, so an opaque target stays opaque: 0.5 over 1.0
    // gives 0.5 + 1.0 * 0.5 = 1.0. With the colour's factors it would fall to 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Stays off through the decals, the transparent batches and the sprites: opaque surfaces hide
    // them, but they do not hide one another by depth.
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);
    DrawBatches(list, Pass::Decal, false);
    glDisable(GL_POLYGON_OFFSET_FILL);
    DrawBatches(list, Pass::Transparent, false);
    DrawSprites(list);
    glDisable(GL_SCISSOR_TEST);  // blits honour it

    // The scene into the full-size frame: resolved, then scaled up.
    if (msaaFbo_) {
        // ES 3.0 cannot scale while resolving samples, so this blit keeps the size. A reduced
        // scene is resolved into sceneFbo_ first and enlarged by the next blit.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneFbo_ ? sceneFbo_ : resolveFbo_);
        glBlitFramebuffer(0, 0, sceneWidth_, sceneHeight_, 0, 0, sceneWidth_, sceneHeight_,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    if (sceneFbo_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        glBlitFramebuffer(0, 0, sceneWidth_, sceneHeight_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
    }

    // The interface at the frame's own pixels, over the scene.
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    // Switches from the scene's pixels to the frame's, so the interface stays sharp when the scene
    // is drawn at a reduced scale.
    glViewport(list.viewX, list.viewY, list.width, list.height);
    if (letterboxed) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(list.viewX, list.viewY, list.width, list.height);
    }
    DrawInterface(list);
    // Puts the state back for the next frame, whose shadow pass relies on the scissor being off
    // when it clears the whole map.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);

    if (present) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (frame_ % 60 == 0) EvictUnused();
}

// Copies the last rendered frame, bars included, from resolveFbo_, so it works whether or not the
// frame was presented. It returns false and leaves the outputs alone before the first Render.
bool GlRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
    if (!ready_ || !resolveFbo_) return false;
    width = width_;
    height = height_;
    std::vector<uint8_t> rows(static_cast<size_t>(width_) * height_ * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    rgba.resize(rows.size());
    const size_t stride = static_cast<size_t>(width_) * 4;
    // GL delivers the bottom row first and the caller gets the top row first: in a frame 3 rows
    // high, row 0 goes to row 2 and row 1 stays.
    for (int y = 0; y < height_; ++y)
        std::memcpy(&rgba[static_cast<size_t>(height_ - 1 - y) * stride],
                    &rows[static_cast<size_t>(y) * stride], stride);
    return true;
}

}  // namespace pulpline::gl
