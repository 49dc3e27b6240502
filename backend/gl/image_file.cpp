#include "backend/gl/image_file.h"

#include "engine/io/atomic_write.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace pulpline::gl {

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
    // Encoded in memory, then written whole: a run cut short leaves the old picture, not half a new one.
    std::string png;
    const auto append = [](void* to, void* data, int size) {
        static_cast<std::string*>(to)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4)) return false;
    std::string why;
    return WriteFileAtomically(path, png, why);
}

}  // namespace pulpline::gl
