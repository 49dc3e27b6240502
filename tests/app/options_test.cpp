#include "app/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace pulpline {
namespace {

TEST(OptionsTest, AHeadlessRunLastsSixtyFramesForEverySecondExactly) {
    const struct {
        const char* seconds;
        long long frames;
    } cases[] = {{"1000000", 60000000},
                 {"1e6", 60000000},
                 {"999999.5", 59999970},
                 {"999999.9", 59999994},
                 {"3", 180},
                 {"0", 0},
                 {"0.5", 30},
                 {"2.5", 150},
                 {"0.1", 6},
                 {"0.0083", 0},
                 {"0.0084", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        Options o;
        std::string error;
        ASSERT_TRUE(ParseOptions({"--headless", "--seconds", c.seconds}, o, error)) << error;
        EXPECT_EQ(HeadlessFrames(o), c.frames);
    }
    Options o;
    EXPECT_EQ(HeadlessFrames(o), 600);  // 10 s when nothing is given
    o.frames = 7;
    EXPECT_EQ(HeadlessFrames(o), 7);
}

// Sets an environment variable for the test's length (unset when `value` is null).
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(OptionsTest, TheDataFolderFollowsXdgDataHomeOnlyWhenItIsAnAbsolutePath) {
    const struct {
        const char* xdg;
        const char* home;
        const char* dir;
        bool warned;
    } cases[] = {{"/xdg", "/home/p", "/xdg/pulpline", false},
                 // Relative or empty: ignored, as if it were not set.
                 {"rel/xdg", "/home/p", "/home/p/.local/share/pulpline", false},
                 {"./xdg", "/home/p", "/home/p/.local/share/pulpline", false},
                 {"", "/home/p", "/home/p/.local/share/pulpline", false},
                 {nullptr, "/home/p", "/home/p/.local/share/pulpline", false},
                 {"rel/xdg", nullptr, "pulpline-data", true},
                 {nullptr, nullptr, "pulpline-data", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        const ScopedEnv xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
        std::string warning;
        EXPECT_EQ(DefaultDataDir(&warning), c.dir);
        EXPECT_EQ(!warning.empty(), c.warned) << warning;
    }
}

}  // namespace
}  // namespace pulpline
