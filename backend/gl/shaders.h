// The renderer's GLSL ES 3.00 shaders (the same text on desktop GLES 3 and WebGL 2), embedded as strings.
#pragma once

namespace pulpline::gl::shaders {

// Attribute locations shared by the lit and shadow programs.
enum Attribute : unsigned {
    kPosition = 0,
    kNormal = 1,
    kUv = 2,
    kColor = 3,
    kDeltaPosition = 4,
    kDeltaNormal = 5,
    kModel = 6,  // 6..9, one column each
    kInstanceColor = 10,
    kEmission = 11,
    kPattern = 12,
    kUvTransform = 13,
    kMisc = 14,
    kSurface = 15,
};

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSpriteVertex;
extern const char* const kSpriteFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace pulpline::gl::shaders
