// What a level or theme file the readers take promises, checked value by value against the documented
// limits (game/core/data_file_limits.h and the readers' own constants, which a test holds to
// docs/levels.md), and what every problem line of a refused one looks like. Shared by the targets
// that read levels and themes and the one that plays them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "game/core/data_file_limits.h"
#include "game/core/level_file.h"
#include "game/core/level_file_reader.h"
#include "game/core/theme_file.h"
#include "tests/support/printable.h"

namespace pulpline::fuzz {

// One printable line "LABEL: FIELD: expected WHAT, found WHAT", FIELD and the expectation not empty.
inline bool ProblemLine(const std::string& line, const std::string& label) {
    if (!test::Printable(line)) return false;
    if (line.compare(0, label.size() + 2, label + ": ") != 0) return false;
    const size_t field = label.size() + 2;
    const size_t expected = line.find(": expected ", field);
    if (expected == std::string::npos || expected == field) return false;
    const size_t found = line.find(", found ", expected + 11);
    return found != std::string::npos && found > expected + 11;
}

inline bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) &&
           std::fabs(v.x) <= kMaxCoordinate && std::fabs(v.y) <= kMaxCoordinate &&
           std::fabs(v.z) <= kMaxCoordinate;
}

inline bool Inside(const LevelData& l, const Vector3& p) {
    const auto& b = l.bounds;
    return p.x >= b[0] && p.x <= b[1] && p.z >= b[4] && p.z <= b[5];
}

// Every value of a taken level within its documented range.
inline void CheckLevelRanges(const LevelData& l) {
    CHECK(l.id >= 0);
    CHECK(l.giftId >= -1);
    const long nameChars = test::Utf8CodePoints(l.name);
    CHECK(nameChars >= 0 && nameChars <= kMaxNameChars);
    CHECK(kEndDelayRange.Holds(l.endDelay));
    CHECK(kMaxRopeLengthRange.Holds(l.maxRopeLength));
    CHECK(kLightRange.Holds(l.light));
    CHECK(kCameraFovRange.Holds(l.cameraFov));
    CHECK(Finite(l.cameraPosition) && Finite(l.cameraRotation));
    CHECK(Finite(l.playerPosition) && Finite(l.playerRotation) && Finite(l.spool));
    for (float b : l.bounds) CHECK(std::isfinite(b) && std::fabs(b) <= kMaxCoordinate);
    CHECK(l.fireworks.size() <= kMaxLevelElements && l.fruits.size() <= kMaxLevelElements &&
          l.obstacles.size() <= kMaxLevelElements);
    for (const PlacementData& f : l.fireworks) CHECK(Finite(f.position) && Finite(f.rotation));
    for (const FruitPlacementData& f : l.fruits) {
        CHECK(static_cast<int>(f.type) >= 0 && static_cast<int>(f.type) < kFruitTypeCount);
        CHECK(Finite(f.position) && Finite(f.rotation) && kScaleRange.Holds(f.scale));
    }
    for (const ObstaclePlacementData& o : l.obstacles) {
        CHECK(static_cast<int>(o.type) >= 0 && static_cast<int>(o.type) < kObstacleTypeCount);
        CHECK(Finite(o.position) && Finite(o.rotation) && kScaleRange.Holds(o.scale));
        CHECK(o.route.size() <= kMaxRoutePoints && kRouteSpeedRange.Holds(o.routeSpeed));
        for (const Vector3& p : o.route) CHECK(Finite(p) && Inside(l, p));
    }
    if (!l.tutorial) return;
    const TutorialData& t = *l.tutorial;
    CHECK(!t.path.empty() || !t.arrows.empty());
    CHECK(t.path.size() <= kMaxTutorialPathPoints && t.arrows.size() <= kMaxTutorialArrows);
    for (const Vector3& p : t.path) {
        CHECK(Finite(p) && Inside(l, p));
        CHECK(std::fabs(p.y - l.bounds[2]) <= kPathHeightTolerance);
    }
    for (size_t i = 0; i < t.arrows.size(); ++i) {
        const TutorialArrowData& a = t.arrows[i];
        CHECK(static_cast<int>(a.type) < kEnumCount<TutorialArrowKind>);
        CHECK(Finite(a.position) && Finite(a.rotation) && kScaleRange.Holds(a.scale));
        CHECK(a.trigger.has_value() == (i + 1 < t.arrows.size()));
        if (!a.trigger) continue;
        CHECK(Finite(a.trigger->position));
        CHECK(kTriggerSizeRange.Holds(a.trigger->size.x) && kTriggerSizeRange.Holds(a.trigger->size.y) &&
              kTriggerSizeRange.Holds(a.trigger->size.z));
    }
}

// The layout rules of a taken level, every pair tested (the reader finds overlaps through a grid).
inline void CheckLayout(const LevelData& l) {
    const auto& b = l.bounds;
    CHECK(b[0] < b[1] && b[4] < b[5]);
    const FloorCircle player{l.playerPosition.x, l.playerPosition.z, kPlayerFootprintRadius};
    CHECK(Inside(l, l.playerPosition));
    std::vector<FloorCircle> fruits, all;
    int gifts = 0;
    for (const auto& f : l.fruits) {
        fruits.push_back(PlacedFootprint(f));
        gifts += f.type == FruitType::Gift;
    }
    CHECK(gifts == (l.gift ? 1 : 0));
    all = fruits;
    for (const auto& o : l.obstacles) {
        all.push_back(PlacedFootprint(o));
        // An obstacle only stands inside the bounds: a flamethrower at the edge may reach past them.
        CHECK(Inside(l, o.position));
    }
    for (size_t i = 0; i < all.size(); ++i) {
        const FloorCircle& c = all[i];
        if (i < fruits.size())
            CHECK(c.x - c.radius >= b[0] && c.x + c.radius <= b[1] && c.z - c.radius >= b[4] &&
                  c.z + c.radius <= b[5]);
        CHECK(Clearance(player, c) >= 0.0f);
        // Every pair with a fruit in it; obstacles may overlap each other.
        for (size_t j = 0; j < std::min(i, fruits.size()); ++j) CHECK(Clearance(all[j], c) >= 0.0f);
    }
}

// Every value of taken themes within its documented range: ids unique and at least 0, a theme 0,
// names within their length, colours read from "#rrggbb" (whole multiples of 1/255, opaque).
inline void CheckThemeRanges(const std::vector<ThemeData>& themes) {
    CHECK(!themes.empty());
    auto colour = [](const Color& c) {
        for (float v : {c.r, c.g, c.b}) {
            const float n = std::round(v * 255.0f);
            CHECK(v >= 0.0f && v <= 1.0f && std::fabs(v * 255.0f - n) < 1e-3f);
        }
        CHECK(c.a == 1.0f);
    };
    bool fallback = false;
    for (size_t i = 0; i < themes.size(); ++i) {
        const ThemeData& t = themes[i];
        CHECK(t.id >= 0);
        for (size_t j = 0; j < i; ++j) CHECK(themes[j].id != t.id);
        fallback = fallback || t.id == 0;
        const long nameChars = test::Utf8CodePoints(t.name);
        CHECK(nameChars >= 0 && nameChars <= kMaxNameChars);
        colour(t.floor[0]);
        colour(t.floor[1]);
        colour(t.rope);
        for (const auto* c : {&t.tension, &t.background, &t.light, &t.decorations.mat})
            if (*c) colour(**c);
        if (t.decorations.strip) {
            colour((*t.decorations.strip)[0]);
            colour((*t.decorations.strip)[1]);
        }
    }
    CHECK(fallback);
}

}  // namespace pulpline::fuzz
