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

// Under AddressSanitizer a level plays about 20 times slower (14 s each here): there every fifth seed
// runs, too few for a rate, so one loss is allowed; the optimised build plays all 40 and wants 95 %.
#if defined(__SANITIZE_ADDRESS__)
constexpr uint32_t kStride = 5;
#else
constexpr uint32_t kStride = 1;
#endif
constexpr uint32_t kSeeds = 40;
constexpr uint32_t kLevels = kSeeds / kStride;
constexpr uint32_t kMustWin = kStride == 1 ? (kLevels * 95 + 99) / 100 : kLevels - 1;

TEST(AutopilotWinRateTest, WinsAtLeast95PercentOfRandomLevels) {
    std::vector<uint32_t> lost;
    for (uint32_t seed = 1; seed <= kSeeds; seed += kStride) {
        const AutopilotOutcome o = PlayWithAutopilot(RandomLevel(seed), "winrate_" + std::to_string(seed));
        if (o.won != std::optional<bool>(true)) {
            lost.push_back(seed);
            std::printf("seed %u: %s, %d of %d fruits burst, %d plans\n", seed,
                        o.won ? "the rope was cut" : "not won in time", o.squeezed, o.fruits, o.stats.plans);
        }
    }
    const uint32_t won = kLevels - static_cast<uint32_t>(lost.size());
    std::printf("won %u of %u random levels\n", won, kLevels);
    EXPECT_GE(won, kMustWin) << "seeds lost: " << testing::PrintToString(lost);
}

}  // namespace
}  // namespace pulpline::test
