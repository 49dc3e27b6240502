// The limits docs/levels.md gives are the ones the readers hold: the page's tables read against the
// constants, so a range changed on one side only fails here rather than drifting silently (the fuzz
// targets check taken files against the constants).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "game/core/data_file_limits.h"
#include "game/core/level_file.h"
#include "game/core/level_file_reader.h"

namespace pulpline {
namespace {

std::string Page() {
    std::ifstream in(std::string(PULPLINE_ASSET_DIR) + "/../docs/levels.md");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// "1,000,000" -> 1000000.
double Number(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ','), s.end());
    return std::stod(s);
}

struct DocumentedLimit {
    const char* what;
    const char* pattern;  // one or two groups: the figures the page gives
    double first, second;
};

TEST(DataFileLimitsTest, ThePageGivesTheFiguresTheReadersHold) {
    const std::string page = Page();
    ASSERT_FALSE(page.empty());
    const char* dash = "\xe2\x80\x93";  // the page writes ranges with an en dash
    auto range = [&](const char* lead) {
        return std::string(lead) + "number ([0-9.]+)" + dash + "([0-9.]+)";
    };
    const std::string maxRope = range(R"(\| `maxRopeLength` \| )"), endDelay = range(R"(\| `endDelay` \| )"),
                      light = range(R"(\| `light` \| )"), fov = range(R"(\| `camera.fov` \| )"),
                      scale = range(R"(\| `scale` \| )"), speed = range(R"("speed": )"),
                      trigger = std::string(R"(three numbers ([0-9.]+))") + dash + "([0-9.]+)";
    const double elements = static_cast<double>(kMaxLevelElements);
    const DocumentedLimit limits[] = {
        {"maxRopeLength", maxRope.c_str(), kMaxRopeLengthRange.min, kMaxRopeLengthRange.max},
        {"endDelay", endDelay.c_str(), kEndDelayRange.min, kEndDelayRange.max},
        {"light", light.c_str(), kLightRange.min, kLightRange.max},
        {"camera.fov", fov.c_str(), kCameraFovRange.min, kCameraFovRange.max},
        {"scale", scale.c_str(), kScaleRange.min, kScaleRange.max},
        {"route speed", speed.c_str(), kRouteSpeedRange.min, kRouteSpeedRange.max},
        {"trigger size", trigger.c_str(), kTriggerSizeRange.min, kTriggerSizeRange.max},
        {"level name", R"(\| `name` \| text, ≤ ([0-9]+) characters)", kMaxNameChars, kMaxNameChars},
        {"theme name", R"(\| `themes\[\]\.name` \| text ≤ ([0-9]+) characters)", kMaxNameChars,
         kMaxNameChars},
        {"fireworks", R"(\| `fireworks` \| array of .*, at most ([0-9]+) \|)", elements, elements},
        {"fruits", R"(\| `fruits` \| array of placements, at most ([0-9]+) \|)", elements, elements},
        {"obstacles", R"(\| `obstacles` \| array of placements, at most ([0-9]+) \|)", elements, elements},
        {"route points", R"("points": \[1 to ([0-9]+) vectors\])", kMaxRoutePoints, kMaxRoutePoints},
        {"path points", R"(\(`path`: 1 to ([0-9]+) points)", kMaxTutorialPathPoints, kMaxTutorialPathPoints},
        {"arrows", R"(\(`arrows`: 1 to ([0-9]+),)", kMaxTutorialArrows, kMaxTutorialArrows},
        {"path height", R"(\(`yMin`,\s+give or take ([0-9.]+)\))", kPathHeightTolerance,
         kPathHeightTolerance},
        {"coordinates", R"(lie within ±([0-9,]+) )", kMaxCoordinate, kMaxCoordinate},
        {"file size", R"(larger than 1 MiB \(([0-9,]+) bytes\))", static_cast<double>(kMaxDataFileBytes),
         static_cast<double>(kMaxDataFileBytes)},
        {"problems listed", R"(At most ([0-9]+) lines are\s+listed per file)", kMaxProblemsPerFile,
         kMaxProblemsPerFile},
    };
    for (const DocumentedLimit& limit : limits) {
        SCOPED_TRACE(limit.what);
        const std::regex pattern(limit.pattern);
        int found = 0;
        // Every place the page gives the figure (a scale for placements and for arrows) says the same.
        for (auto it = std::sregex_iterator(page.begin(), page.end(), pattern); it != std::sregex_iterator();
             ++it, ++found) {
            const std::smatch& m = *it;
            // The constants are floats: compared as the floats the page's figures read as.
            EXPECT_EQ(static_cast<float>(Number(m[1].str())), static_cast<float>(limit.first)) << m.str();
            const std::string second = m.size() > 2 && m[2].matched ? m[2].str() : m[1].str();
            EXPECT_EQ(static_cast<float>(Number(second)), static_cast<float>(limit.second)) << m.str();
        }
        EXPECT_GT(found, 0) << "the page no longer says it as " << limit.pattern;
    }
}

}  // namespace
}  // namespace pulpline
