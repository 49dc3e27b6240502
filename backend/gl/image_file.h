// PNG files of rendered frames (screenshots), encoded with stb_image_write and written atomically.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pulpline::gl {

// RGBA rows, top row first. False when the file cannot be written.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace pulpline::gl
