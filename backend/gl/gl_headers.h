// The one place GL headers are included: OpenGL ES 3.0 on desktop (Mesa) and in the browser (WebGL 2).
#pragma once

#include <GLES3/gl3.h>
