/*
 * Checks that a pixel buffer is large enough for its stated size, then hands it to stb_image_write
 * as tightly packed rows.
 */
#include "backend/gl/image_file.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace pulpline::gl {

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
    // Widening width first keeps the product out of int arithmetic; a 2x2 image needs 16 bytes,
    // and a longer buffer is accepted.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace pulpline::gl
