/*
 * Holds the GLSL ES 3.00 sources of four programs, each a vertex and fragment pair: lit meshes,
 * their shadow depth, round sprites and UI shapes. The lit and shadow vertex shaders pose a mesh
 * alike, and the lit fragment shader compares its position in the light's view with the depth in
 * uShadowMap. Each literal opens directly on its #version line, because GLSL ES accepts that
 * directive only at the very start. SHADOW_TAPS must therefore be inserted after that line in
 * kLitFragment, and it has to be defined, since an undefined name in #if is an error there.
 */
#include "backend/gl/shaders.h"

namespace pulpline::gl::shaders {

// Adds the shape deltas, weighted by iMisc.y, in object space before the instance matrix is
// applied. A determinant of 1e-12 or less keeps m3, as inverse() is undefined for a singular
// matrix, and the 1e-6 nudge stops a zero normal from reaching normalize. Only the shadow lookup
// is moved along the normal, so a surface is less prone to shadow itself while its drawn position
// stays put. vUv stays raw for the fill reveal, while vPatternUv is tiled: with iUv (0.25, 0, 4,
// 1), a u of 0.5 becomes 0.5 * 4 + 0.25 = 2.25.
const char* const kLitVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec3 aDeltaPos;
layout(location = 5) in vec3 aDeltaNormal;
layout(location = 6) in vec4 iModel0;
layout(location = 7) in vec4 iModel1;
layout(location = 8) in vec4 iModel2;
layout(location = 9) in vec4 iModel3;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec4 iEmission;
layout(location = 12) in vec4 iPattern;
layout(location = 13) in vec4 iUv;
layout(location = 14) in vec4 iMisc;
layout(location = 15) in vec4 iSurface;

uniform mat4 uViewProj;
uniform mat4 uShadowViewProj;
uniform float uShadowNormalOffset;

out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec2 vPatternUv;
out vec4 vColor;
out vec4 vEmission;
out vec4 vPattern;
out vec4 vMisc;
out vec4 vShadow;
flat out vec2 vSeed;
flat out float vTube;

void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec3 p = aPos + aDeltaPos * iMisc.y;
    vec3 n = aNormal + aDeltaNormal * iMisc.y;
    vec4 world = model * vec4(p, 1.0);
    mat3 m3 = mat3(model);
    // Normals follow non-uniform scale through the inverse transpose; a squashed-flat object keeps m3.
    mat3 nm = abs(determinant(m3)) > 1e-12 ? transpose(inverse(m3)) : m3;
    vNormal = normalize(nm * n + vec3(0.0, 1e-6, 0.0));
    vWorld = world.xyz;
    vUv = aUv;
    vPatternUv = aUv * iUv.zw + iUv.xy;
    vSeed = iUv.xy;
    vColor = iColor * aColor;
    vEmission = iEmission;
    vPattern = iPattern;
    vMisc = iMisc;
    vTube = clamp(iSurface.x, 0.0, 1.0);
    vShadow = uShadowViewProj * vec4(world.xyz + vNormal * uShadowNormalOffset, 1.0);
    gl_Position = uViewProj * world;
}
)";

// Compiled with SHADOW_TAPS defined as 16, 4 or 1.
const char* const kLitFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;

in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec2 vPatternUv;
in vec4 vColor;
in vec4 vEmission;
in vec4 vPattern;
in vec4 vMisc;
in vec4 vShadow;
flat in vec2 vSeed;
flat in float vTube;  // 1: a thin cord's shading

uniform int uPattern;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform float uShadowStrength;
uniform int uShadows;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform float uSoftness;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec3 uFog;  // start, end, on

out vec4 fragColor;

vec3 toLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
vec3 toDisplay(vec3 c) { return pow(max(c, vec3(0.0)), vec3(1.0 / 2.2)); }

float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1, 0)), f.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), f.x), f.y);
}
// Anti-aliased step of x at edge e.
float aastep(float e, float x) {
    float w = max(fwidth(x), 1e-4) * 0.75;
    return smoothstep(e - w, e + w, x);
}

// How much of the pattern colour shows (x) and the surface's coverage (y).
vec2 pattern(vec2 uv, vec2 raw) {
    if (uPattern == 1) {  // stripes
        float s = abs(fract(uv.x) - 0.5);
        return vec2(aastep(0.25, s), 1.0);
    } else if (uPattern == 2) {  // dots
        vec2 g = uv;
        g.x += 0.5 * mod(floor(g.y), 2.0);
        float d = length(fract(g) - 0.5);
        return vec2(1.0 - aastep(0.18, d), 1.0);
    } else if (uPattern == 3) {  // checker
        vec2 f = fract(uv * 0.5) - 0.5;
        float c = aastep(0.0, f.x * f.y * -1.0);
        return vec2(c, 1.0);
    } else if (uPattern == 4) {  // grid
        vec2 f = abs(fract(uv) - 0.5);
        float l = max(aastep(0.47, f.x), aastep(0.47, f.y));
        return vec2(l, 1.0);
    } else if (uPattern == 5) {  // noise
        float n = noise(uv * 2.0) * 0.65 + noise(uv * 5.3) * 0.35;
        return vec2(smoothstep(0.35, 0.75, n), 1.0);
    } else if (uPattern == 6) {  // radial rings
        float rings = length(raw - 0.5) * 2.0 * (uv.x - vSeed.x) / max(raw.x, 1e-4);
        return vec2(aastep(0.25, abs(fract(rings * 0.5) - 0.5)), 1.0);
    } else if (uPattern == 7) {  // splat: a blob with lobes and a few droplets, seeded by the offset
        vec2 p = (raw - 0.5) * 2.0;
        // The "_BaseMap" offset picks the splash's shape.
        float seed = floor((vSeed.x * 7.31 + vSeed.y * 3.17) * 64.0 + 0.5) / 64.0;
        float a = atan(p.y, p.x);
        float r = 0.6 + 0.07 * sin(a * 3.0 + seed) + 0.05 * sin(a * 5.0 + seed * 2.3) +
                  0.025 * sin(a * 8.0 - seed * 1.3);
        float body = 1.0 - aastep(r, length(p));
        float drops = 0.0;
        for (int i = 0; i < 6; ++i) {
            float fi = float(i);
            float ang = fi * 1.0472 + seed * 1.7 + (hash(vec2(fi, seed)) - 0.5) * 0.9;
            // Drops stay inside the quad (centre + radius < 0.95), so none is cut to a sliver at its edge.
            vec2 c = vec2(cos(ang), sin(ang)) * (0.70 + 0.14 * hash(vec2(seed, fi)));
            float rad = 0.04 + 0.05 * hash(vec2(fi * 3.1, seed));
            drops = max(drops, 1.0 - aastep(rad, length(p - c)));
        }
        float cover = max(body, drops);
        // A lighter middle, as a puddle catches the light.
        float mid = 1.0 - smoothstep(0.0, r * 0.8, length(p));
        return vec2(mid * 0.15, cover);
    }
    return vec2(0.0, 1.0);
}

float shadowAt(vec3 n) {
    if (uShadows == 0 || vMisc.z < 0.5) return 1.0;
    vec3 s = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
    float ndl = max(dot(n, uToLight), 0.05);
    float bias = uShadowTexel * (0.6 + 1.5 * sqrt(1.0 - ndl * ndl) / ndl) * 0.5;
    s.z -= min(bias, 0.01);
#if SHADOW_TAPS == 1
    // One filtered tap: a harder edge, for the cheapest picture.
    return texture(uShadowMap, s);
#else
    // A grid of filtered taps: 4x4 gives soft, even edges; 2x2 spreads wider over the same blur.
#if SHADOW_TAPS == 16
    const int side = 4;
    float spread = uShadowTexel * uSoftness * 1.1;
#else
    const int side = 2;
    float spread = uShadowTexel * uSoftness * 2.2;
#endif
    float sum = 0.0;
    float middle = float(side - 1) * 0.5;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            vec2 o = (vec2(float(x), float(y)) - middle) * spread;
            sum += texture(uShadowMap, vec3(s.xy + o, s.z));
        }
    return sum / float(side * side);
#endif
}

void main() {
    // The pattern takes derivatives, so it runs before any discard: a discarded neighbour in the
    // pixel quad would leave them undefined (a dashed seam along a decal's edge).
    vec2 pat = pattern(vPatternUv, vUv);
    if (vUv.x > vMisc.x + 1e-4) discard;  // _FillAmount reveal
    float alpha = vColor.a * pat.y;
    if (alpha < 0.003) discard;
    vec3 base = toLinear(mix(vColor.rgb, vPattern.rgb, pat.x));

    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(uCameraPos - vWorld);
    vec3 color;
    if (vMisc.w > 0.5) {
        color = base;  // unlit
    } else {
        float smoothness = clamp(vEmission.w, 0.0, 1.0);
        float metallic = clamp(vPattern.w, 0.0, 1.0);
        float ndl = dot(n, uToLight);
        float diffuse = clamp((ndl + 0.2) / 1.2, 0.0, 1.0);  // wrapped: soft terminator
        float visible = mix(1.0, shadowAt(n), uShadowStrength);
        vec3 hemi = mix(uGround, uSky, n.y * 0.5 + 0.5);
        vec3 h = normalize(uToLight + v);
        float power = exp2(3.0 + 8.0 * smoothness);
        float specular = pow(max(dot(n, h), 0.0), power) * 0.65 * smoothness * smoothness * step(0.0, ndl);
        // A cord lying on the floor: the key light's reflection would only show on stretches running
        // across it, so its highlight is a broad band along the top, seen from whichever side.
        vec3 top = normalize(vec3(0.0, 1.0, 0.0) + v * 0.35);
        specular = mix(specular, pow(max(dot(n, top), 0.0), 24.0) * 0.55, vTube);
        // A soft rim light on edges that face up and away, so round things stand off the floor.
        float edge = 1.0 - max(dot(n, v), 0.0);
        float rim = (pow(edge, 3.0) * 0.22 + smoothstep(0.62, 1.0, edge) * 0.4 * clamp(n.y + 0.6, 0.0, 1.0)) *
                    (1.0 - 0.8 * vTube);
        vec3 specColor = mix(vec3(1.0), base, metallic);
        color = base * (hemi + uLightColor * diffuse * visible * 0.85) * (1.0 - 0.5 * metallic) +
                specColor * uLightColor * specular * visible + hemi * rim * (1.0 - 0.5 * metallic);
    }
    color += toLinear(vEmission.rgb);
    // A gentle shoulder keeps bright fruit saturated instead of clipping to white (unlit stays exact).
    if (vMisc.w < 0.5) color = color / (1.0 + max(color - 0.8, vec3(0.0)) * 0.6);
    vec3 display = toDisplay(color);
    if (uFog.z > 0.5) {
        float f = clamp((length(vWorld - uCameraPos) - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
        display = mix(display, uFogColor, f * f);
    }
    fragColor = vec4(display, alpha);
}
)";

// Repeats the delta and instance matrix steps of kLitVertex, at the same attribute locations, so
// the depth drawn matches the lit shape. A change to how either shader places a vertex has to be
// made in both, or shadows drift away from their objects. The normal offset is missing here on
// purpose: it belongs to the surface that receives a shadow, and kLitVertex applies it there. The
// fill reveal and pattern coverage play no part in this pass, so whatever is drawn with it casts
// its whole mesh, even where the lit pass would discard pixels.
const char* const kShadowVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec3 aDeltaPos;
layout(location = 6) in vec4 iModel0;
layout(location = 7) in vec4 iModel1;
layout(location = 8) in vec4 iModel2;
layout(location = 9) in vec4 iModel3;
layout(location = 14) in vec4 iMisc;
uniform mat4 uShadowViewProj;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    gl_Position = uShadowViewProj * model * vec4(aPos + aDeltaPos * iMisc.y, 1.0);
}
)";

// Has an empty main because depth comes from gl_Position and is written without help from the
// fragment shader. The stage still has to exist, since an OpenGL ES program needs both a vertex
// and a fragment shader to draw. With no output declared it suits a target that has only a depth
// attachment, and with no discard the GPU is free to test and write depth early.
const char* const kShadowFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

const char* const kSpriteVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec3 p = iPosSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * iPosSize.w;
    vUv = aCorner + 0.5;
    vColor = iColor;
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// Draws a disc from the quad's coordinates alone, without a texture. Alpha is full out to 0.55 of
// the radius and fades to zero at 1: halfway through the fade, at d = 0.775, it is 0.5. The quad's
// corners lie at about 1.41, so they are discarded. That test looks at the disc's own alpha before
// vColor.a is applied, so fading a sprite out does not change which pixels pass. The glint mixes
// in at most 35% white, turning a channel of 0.2 into 0.48 at its centre. Colour is not multiplied
// by alpha, which suits straight alpha blending.
const char* const kSpriteFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    vec2 p = vUv * 2.0 - 1.0;
    float d = length(p);
    float a = 1.0 - smoothstep(0.55, 1.0, d);
    if (a <= 0.004) discard;
    // A bright spot up and to the left makes a droplet read as round.
    float glint = 1.0 - smoothstep(0.0, 0.45, length(p - vec2(-0.3, 0.35)));
    vec3 c = mix(vColor.rgb, vec3(1.0), glint * 0.35);
    fragColor = vec4(c, vColor.a * a);
}
)";

// Maps positions with the origin at the bottom-left and y up to clip space, so aPos and uScreen
// must share one unit: on a 1080 x 1920 screen the point (540, 1440) lands at (0, 0.5). z is 0
// throughout, so depth cannot sort overlapping elements and the order of drawing has to. vShape is
// interpolated and not flat, so the vertices of one element must carry the same aShape, or its
// kind and size would vary across it. The fragment shader adds 0.5 before truncating the kind, so
// a slightly low 8.9999 still reads as 9.
const char* const kUiVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
void main() {
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Shapes come from signed distances, where min() of two joins them, and cover() turns distance
// into an edge one pixel wide: -0.5 gives 1, 0 gives 0.5, and 0.5 gives 0. This needs vShape.yz to
// be the quad's size in pixels. A corner radius is capped at half the shorter side, so radius 30
// on a 100 x 40 rect becomes 20. Kind 9 reads vShape differently, with z as softness and w as the
// edge's level in the atlas, and kind 8 takes a palette index from w. A kind without a branch,
// such as 0, stays a plain filled rectangle.
const char* const kUiFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
uniform sampler2D uAtlas;
uniform float uDistancePerPixel;
out vec4 fragColor;

// Signed distances in pixels, negative inside.
float sdRoundRect(vec2 p, vec2 half_, float r) {
    vec2 q = abs(p) - half_ + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float sdCircle(vec2 p, float r) { return length(p) - r; }
float sdCapsule(vec2 p, vec2 a, vec2 b, float r) {
    vec2 pa = p - a, ba = b - a;
    float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
    return length(pa - ba * h) - r;
}
float sdStar(vec2 p, float r, float inner) {
    // Five points, one straight up.
    float a = atan(p.x, p.y);
    float seg = 6.2831853 / 5.0;
    float k = mod(a + seg * 0.5, seg) - seg * 0.5;
    vec2 q = length(p) * vec2(cos(k), abs(sin(k)));
    vec2 tip = vec2(r, 0.0);
    vec2 valley = inner * r * vec2(cos(seg * 0.5), sin(seg * 0.5));
    vec2 e = valley - tip, w = q - tip;
    float h = clamp(dot(w, e) / dot(e, e), 0.0, 1.0);
    float d = length(w - e * h);
    float s = e.x * w.y - e.y * w.x;
    return s > 0.0 ? -d : d;
}
float sdTriangle(vec2 p, vec2 a, vec2 b, vec2 c) {
    vec2 e0 = b - a, e1 = c - b, e2 = a - c;
    vec2 v0 = p - a, v1 = p - b, v2 = p - c;
    vec2 pq0 = v0 - e0 * clamp(dot(v0, e0) / dot(e0, e0), 0.0, 1.0);
    vec2 pq1 = v1 - e1 * clamp(dot(v1, e1) / dot(e1, e1), 0.0, 1.0);
    vec2 pq2 = v2 - e2 * clamp(dot(v2, e2) / dot(e2, e2), 0.0, 1.0);
    float s = sign(e0.x * e2.y - e0.y * e2.x);
    vec2 d = min(min(vec2(dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                     vec2(dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
                 vec2(dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
    return -sqrt(d.x) * sign(d.y);
}
float cover(float d) { return clamp(0.5 - d, 0.0, 1.0); }

vec3 giftColor(float id) {
    vec3 palette[6] = vec3[6](vec3(0.98, 0.36, 0.45), vec3(0.36, 0.62, 0.98), vec3(0.55, 0.85, 0.35),
                              vec3(0.98, 0.72, 0.25), vec3(0.72, 0.45, 0.95), vec3(0.25, 0.82, 0.78));
    return palette[int(mod(id, 6.0))];
}

void main() {
    int kind = int(vShape.x + 0.5);
    vec2 size = max(vShape.yz, vec2(1.0));
    vec2 p = (vUv - 0.5) * size;  // pixels from the centre
    float m = min(size.x, size.y);
    vec4 c = vColor;
    float a = 1.0;
    if (kind == 9) {  // glyph: distance field; shape.z widens the edge into a soft shadow
        float dist = texture(uAtlas, vUv).r;
        float w = max(max(fwidth(dist), 1e-3) * 0.7, vShape.z);
        a = smoothstep(vShape.w - w, vShape.w + w, dist);
    } else if (kind == 1) {
        a = cover(sdRoundRect(p, size * 0.5, min(vShape.w, m * 0.5)));
    } else if (kind == 2) {
        vec2 q = (vUv - 0.5) * 2.0;  // an ellipse filling the rect
        float d = (length(q) - 1.0) * m * 0.5;
        a = cover(d);
    } else if (kind == 3) {
        float r = m * 0.5;
        a = cover(abs(sdCircle(p, r * 0.9)) - r * 0.08);
    } else if (kind == 4) {  // knob: a disc, lighter on top, with a soft rim
        float r = m * 0.5;
        float d = sdCircle(p, r * 0.96);
        a = cover(d);
        float shade = 0.88 + 0.12 * clamp(p.y / r, -1.0, 1.0);
        float rim = smoothstep(-r * 0.14, -r * 0.04, d);
        c.rgb = c.rgb * shade * (1.0 - rim * 0.12);
    } else if (kind == 5) {
        a = cover(sdStar(p, m * 0.5, 0.45));
    } else if (kind == 6) {  // arrow pointing up
        float r = m * 0.5;
        float head = sdTriangle(p, vec2(-r * 0.8, 0.05 * r), vec2(r * 0.8, 0.05 * r), vec2(0.0, r * 0.95));
        float shaft = sdRoundRect(p - vec2(0.0, -r * 0.45), vec2(r * 0.28, r * 0.52), r * 0.08);
        a = cover(min(head, shaft));
    } else if (kind == 7) {  // a pointing hand: palm, fingers curled, index finger up
        float r = m * 0.5;
        float palm = sdRoundRect(p - vec2(0.05 * r, -0.35 * r), vec2(0.48 * r, 0.42 * r), 0.22 * r);
        float index = sdCapsule(p, vec2(-0.2 * r, -0.2 * r), vec2(-0.2 * r, 0.78 * r), 0.14 * r);
        float thumb = sdCapsule(p, vec2(-0.42 * r, -0.3 * r), vec2(-0.62 * r, 0.0), 0.13 * r);
        float d = min(min(palm, index), thumb);
        a = cover(d);
        // A darker outline so the hand reads on any background.
        float edge = smoothstep(-0.09 * r, -0.03 * r, d);
        c.rgb = mix(c.rgb, c.rgb * 0.35, edge);
    } else if (kind == 8) {  // gift box: body, lid, ribbon, bow
        float r = m * 0.5;
        vec3 box = giftColor(vShape.w);
        float body = sdRoundRect(p - vec2(0.0, -0.22 * r), vec2(0.72 * r, 0.55 * r), 0.08 * r);
        float lid = sdRoundRect(p - vec2(0.0, 0.4 * r), vec2(0.82 * r, 0.16 * r), 0.06 * r);
        float bowL = sdCircle(p - vec2(-0.2 * r, 0.7 * r), 0.17 * r);
        float bowR = sdCircle(p - vec2(0.2 * r, 0.7 * r), 0.17 * r);
        float ribbonV = abs(p.x) - 0.12 * r;
        float shape = min(min(body, lid), min(bowL, bowR));
        a = cover(shape);
        bool ribbon = ribbonV < 0.0 || min(bowL, bowR) < 0.0;
        vec3 col = ribbon ? vec3(1.0, 0.93, 0.55) : box;
        if (lid < 0.0 && !ribbon) col = box * 1.1;
        c.rgb *= col;
    } else if (kind == 10) {  // soft shadow
        a = 1.0 - smoothstep(-vShape.w, vShape.w, sdRoundRect(p, size * 0.5 - vShape.w, vShape.w));
    }
    fragColor = vec4(c.rgb, c.a * a);
    if (fragColor.a <= 0.002) discard;
}
)";

}  // namespace pulpline::gl::shaders
