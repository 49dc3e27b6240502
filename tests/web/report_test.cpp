// The browser's read-out is the --report object: the joystick part of it, from a headless drag.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "app/options.h"

namespace pulpline {
namespace {

namespace fs = std::filesystem;

nlohmann::json RunHeadless(const fs::path& dir, const std::string& script, int frames) {
    fs::create_directories(dir);
    std::ofstream(dir / "input.txt") << script;
    Options o;
    std::string error;
    EXPECT_TRUE(ParseOptions({"--headless", "--frames", std::to_string(frames), "--report", "--data-dir",
                              dir.string(), "--input", (dir / "input.txt").string()},
                             o, error))
        << error;
    std::ostringstream out;
    EXPECT_EQ(RunGame(o, out), 0);
    return nlohmann::json::parse(out.str(), nullptr, false);
}

TEST(ReportTest, TheJoystickShowsWhereTheDragStartedAndWhereItSteers) {
    const fs::path dir = fs::temp_directory_path() / "pulpline_report_joystick";
    fs::remove_all(dir);
    // The main scene is up from frame 69; the finger lands at frame 100 and drags up and right.
    nlohmann::json r = RunHeadless(dir, "100 down 540 600\n105 move 600 660\n110 move 700 760\n", 120);
    ASSERT_TRUE(r.is_object());
    ASSERT_TRUE(r["joystick"].is_object()) << r.dump();
    EXPECT_EQ(r["joystick"]["pressed"], true);
    EXPECT_FLOAT_EQ(r["joystick"]["base"][0].get<float>(), 540.0f);
    EXPECT_FLOAT_EQ(r["joystick"]["base"][1].get<float>(), 600.0f);
    EXPECT_GT(r["joystick"]["direction"][0].get<float>(), 0.5f);
    EXPECT_GT(r["joystick"]["direction"][1].get<float>(), 0.5f);
    EXPECT_GT(r["joystick"]["knob"][0].get<float>(), 540.0f);

    // Released: centred and idle.
    r = RunHeadless(dir, "100 down 540 600\n105 move 700 760\n110 up\n", 120);
    EXPECT_EQ(r["joystick"]["pressed"], false);
    EXPECT_EQ(r["joystick"]["direction"], nlohmann::json::array({0.0, 0.0}));

    // Before the main scene there is no joystick.
    r = RunHeadless(dir, "", 10);
    EXPECT_TRUE(r["joystick"].is_null());
    fs::remove_all(dir);
}

}  // namespace
}  // namespace pulpline
