// Sprite: the name of a procedural picture an Image shows. The drawer owns the pictures and draws them
// by name, tinted by the image's colour; an empty name (or a name it does not know) draws the image's
// rectangle in plain colour. Names the game uses: "rounded" (rounded rectangle), "circle", "ring",
// "hand" (a pointing hand), "gift" and "gift_<id>" (gift boxes), "star", "arrow", "knob".
#pragma once

#include <string>

namespace pulpline {

struct Sprite {
    std::string name;

    Sprite() = default;
    Sprite(std::string n) : name(std::move(n)) {}
    Sprite(const char* n) : name(n ? n : "") {}
    bool empty() const { return name.empty(); }
    bool operator==(const Sprite&) const = default;
};

}  // namespace pulpline
