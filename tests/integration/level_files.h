// Small level files for the integration tests, written in the shipped format.
#pragma once

#include <string>

namespace pulpline::test {

// A level with the given id, fruits and obstacles (JSON arrays), a compact floor and a rope cap.
inline std::string LevelJson(int id, const std::string& fruits, const std::string& obstacles = "[]",
                             float maxRopeLength = 14.0f, bool gift = false) {
    return R"({"format": 1, "id": )" + std::to_string(id) + R"(, "name": "Test )" + std::to_string(id) +
           R"(", "gift": )" + (gift ? "true" : "false") + R"(, "giftId": )" + (gift ? "1" : "-1") +
           R"(, "endDelay": 1.0, "theme": 0, "maxRopeLength": )" + std::to_string(maxRopeLength) +
           R"(, "light": 1.0,
  "camera": {"position": [0, 13, -8], "rotation": [58, 0, 0], "fov": 55},
  "player": {"position": [0, 0, -3], "rotation": [0, 0, 0], "bounds": [-8, 8, 0, 0, -7, 10]},
  "spool": [0, 0, -5.5],
  "fireworks": [{"position": [-3, 0, 5], "rotation": [-90, 0, 0]}, {"position": [3, 0, 5], "rotation": [-90, 0, 0]}],
  "fruits": )" + fruits +
           R"(,
  "obstacles": )" + obstacles +
           "}";
}

// The rope reaches its cap of 9 as the wrap closes, so pulling away squeezes.
inline std::string OneOrange(int id = 0) {
    return LevelJson(id, R"([{"type": "Orange", "position": [0, 0, 1.5], "scale": 1.0}])", "[]", 9.0f);
}

}  // namespace pulpline::test
