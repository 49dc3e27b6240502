// bake_font: bakes the interface font's atlas into one file at build time, so the browser build ships
// that file instead of the two font faces and skips baking when the page starts. The game's texts are
// English, so printable ASCII and the few extra symbols are baked.
//   bake_font REGULAR.ttf BOLD.ttf OUT.atlas [FALLBACK.ttf]
// FALLBACK supplies the glyphs the faces lack (the rounded display face has no arrows).
#include <cstdio>
#include <string>

#include "backend/gl/font.h"

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: bake_font REGULAR.ttf BOLD.ttf OUT.atlas [FALLBACK.ttf]\n");
        return 2;
    }
    pulpline::gl::Font font;
    std::string error;
    if (!font.Load(argv[1], argv[2], error, argc == 5 ? argv[4] : "", /*latin1=*/false) || !font.SaveBaked(argv[3], error)) {
        std::fprintf(stderr, "bake_font: %s\n", error.c_str());
        return 1;
    }
    std::printf("bake_font: %s, atlas %d x %d\n", argv[3], font.atlasWidth(), font.atlasHeight());
    return 0;
}
