// Hot reload: a level file rewritten while the game shows it changes the scene within a second of
// game time; a rewrite the loader refuses keeps the last good level and logs the loader's line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/log/log.h"
#include "game/elements/fruit.h"
#include "integration/level_files.h"
#include "support/game_harness.h"

namespace pulpline {
namespace {

constexpr int kSecond = 60;  // frames

// Where the one fruit of the shown level stands, of which kind.
std::optional<std::pair<FruitType, Vector3>> ShownFruit() {
    for (Fruit* f : Runtime::Current()->scenes().FindObjectsOfType<Fruit>())
        return std::make_pair(f->fruitElement.fruitType, f->transform()->position());
    return std::nullopt;
}

bool Shows(FruitType type, float x, float z) {
    const auto fruit = ShownFruit();
    return fruit && fruit->first == type && std::abs(fruit->second.x - x) < 1e-3f &&
           std::abs(fruit->second.z - z) < 1e-3f;
}

std::string KiwiAt(float x, float z, int id = 0) {
    return test::LevelJson(id, R"([{"type": "Kiwi", "position": [)" + std::to_string(x) + ", 0, " +
                                   std::to_string(z) + R"(], "scale": 1.2}])");
}

void Rewrite(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

TEST(HotReloadTest, ARewriteChangesTheSceneWithinASecondAndARefusedOneKeepsTheLastGoodLevel) {
    test::GameHarness game({{"000.json", test::OneOrange()}}, "", "", true);
    const std::filesystem::path file = game.dataDir() / "levels" / "000.json";
    ASSERT_TRUE(game.RunUntil([] { return Shows(FruitType::Orange, 0.0f, 1.5f); }, 2 * kSecond));
    game.Run(kSecond);

    Rewrite(file, KiwiAt(2.0f, 3.0f));
    EXPECT_TRUE(game.RunUntil([] { return Shows(FruitType::Kiwi, 2.0f, 3.0f); }, kSecond));

    struct Bad {
        const char* what;
        std::string text;
        const char* line;
    };
    const Bad bad[] = {
        {"cut short", KiwiAt(-2.0f, 3.0f).substr(0, 60), "000.json: line "},
        {"refused by the loader", KiwiAt(0.5f, -3.0f),
         "000.json: player.position: expected a start at least"},
        {"another id", KiwiAt(-2.0f, 3.0f, 5), "000.json: id: expected 0, the id the level had"},
    };
    for (const Bad& b : bad) {
        LogCapture log;
        const size_t loads = game.rt().scenes().loads().size();
        Rewrite(file, b.text);
        game.Run(kSecond);
        EXPECT_TRUE(Shows(FruitType::Kiwi, 2.0f, 3.0f)) << b.what;
        EXPECT_EQ(game.rt().scenes().loads().size(), loads) << b.what;
        EXPECT_TRUE(log.Contains(b.line))
            << b.what << ": " << (log.lines().empty() ? "" : log.lines()[0].text);
    }

    // Mended, it is read again.
    Rewrite(file, KiwiAt(-2.0f, 3.0f));
    EXPECT_TRUE(game.RunUntil([] { return Shows(FruitType::Kiwi, -2.0f, 3.0f); }, kSecond));
}

}  // namespace
}  // namespace pulpline
