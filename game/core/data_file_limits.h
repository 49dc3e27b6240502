// The ranges docs/levels.md gives for the numbers and texts of level and theme files, in one place:
// the readers refuse what lies outside them, the fuzz targets check every taken file against the same
// figures, and a test holds the page's tables to them.
#pragma once

namespace pulpline {

// Both ends are allowed.
struct NumberRange {
    float min = 0.0f, max = 0.0f;
    constexpr bool Holds(float v) const { return v >= min && v <= max; }
};

inline constexpr NumberRange kMaxRopeLengthRange{5.0f, 100.0f};
inline constexpr NumberRange kEndDelayRange{0.0f, 10.0f};
inline constexpr NumberRange kLightRange{0.5f, 2.0f};
inline constexpr NumberRange kCameraFovRange{10.0f, 120.0f};
// A placement's and an arrow's scale, a multiple of the template's size.
inline constexpr NumberRange kScaleRange{0.1f, 5.0f};
// A moving obstacle's speed along its route, units a second.
inline constexpr NumberRange kRouteSpeedRange{0.1f, 10.0f};
// Each side of a tutorial's trigger volume.
inline constexpr NumberRange kTriggerSizeRange{0.1f, 100.0f};

// Level and theme names, counted in characters (code points), not bytes.
inline constexpr int kMaxNameChars = 80;

// A tutorial path point lies at the character's height, give or take this much.
inline constexpr float kPathHeightTolerance = 0.5f;

}  // namespace pulpline
