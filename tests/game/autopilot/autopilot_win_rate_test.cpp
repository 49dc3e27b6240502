// The autopilot wins level sets it was never tuned on: random valid levels (2-5 fruits, 0-3 obstacles
// with room to pass, inside the box), each played from a fresh start through the real level loader.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/autopilot/autopilot_play.h"
#include "game/autopilot/random_levels.h"

namespace pulpline::test {
namespace {

// Under AddressSanitizer a level plays many times slower: a share of the seeds there, all 40 in the
// optimised build.
#if defined(__SANITIZE_ADDRESS__)
constexpr uint32_t kLevels = 8;
#else
constexpr uint32_t kLevels = 40;
#endif

TEST(AutopilotWinRateTest, WinsAtLeast95PercentOfRandomLevels) {
    std::vector<uint32_t> lost;
    for (uint32_t seed = 1; seed <= kLevels; ++seed) {
        const AutopilotOutcome o = PlayWithAutopilot(RandomLevel(seed), "winrate_" + std::to_string(seed));
        if (o.won != std::optional<bool>(true)) {
            lost.push_back(seed);
            std::printf("seed %u: %s, %d of %d fruits burst, %d plans\n", seed,
                        o.won ? "the rope was cut" : "not won in time", o.squeezed, o.fruits, o.stats.plans);
        }
    }
    const uint32_t won = kLevels - static_cast<uint32_t>(lost.size());
    std::printf("won %u of %u random levels\n", won, kLevels);
    EXPECT_GE(won * 100, kLevels * 95) << "seeds lost: " << testing::PrintToString(lost);
}

}  // namespace
}  // namespace pulpline::test
