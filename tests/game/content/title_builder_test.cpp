// The title over the start-up scene: the game's name and the saved level's number while the main scene
// waits its 1.1 s to load, gone with the start-up scene; the wait itself is unchanged.
#include "game/content/title_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/prefs/prefs.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/text_label.h"
#include "game/content/game_scenes.h"
#include "game/core/text_resources.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

class TitleTest : public RuntimeTest {
  protected:
    std::vector<std::string> ShownTexts() {
        std::vector<std::string> out;
        for (const Text* t : rt.scenes().FindObjectsOfType<Text>())
            if (t->gameObject()->activeInHierarchy()) out.push_back(t->text);
        return out;
    }
    static bool Has(const std::vector<std::string>& texts, const std::string& s) {
        return std::find(texts.begin(), texts.end(), s) != texts.end();
    }
};

TEST_F(TitleTest, NameAndSavedLevelShowUntilTheMainSceneLoadsAtItsUsualTime) {
    rt.prefs().SetInt(TextResources::KEY_GAME_LEVEL, 3);
    RegisterGameScenes(rt.scenes(), GamePaths{});
    rt.scenes().LoadScene(0);
    Step();
    const float startedAt = rt.time().time;
    std::vector<std::string> texts = ShownTexts();
    EXPECT_TRUE(Has(texts, "Pulpline"));
    EXPECT_TRUE(Has(texts, "Level 3"));

    while (rt.scenes().activeSceneNumber() != 1 && rt.time().frameCount < 200) {
        EXPECT_TRUE(Has(ShownTexts(), "Pulpline"));
        Step();
    }
    ASSERT_EQ(rt.scenes().activeSceneNumber(), 1);
    EXPECT_NEAR(rt.scenes().loads()[1].at - startedAt, 1.1f + 1.0f / 60.0f, 1e-4f);
    Step();
    texts = ShownTexts();
    EXPECT_FALSE(Has(texts, "Pulpline"));
    EXPECT_TRUE(Has(texts, "Level 3"));  // the gameplay panel's own label takes over
}

TEST_F(TitleTest, WithNoLevelsItStillShowsTheNameAndTheFirstLevel) {
    BuildTitle({}, {});
    Step();
    const std::vector<std::string> texts = ShownTexts();
    EXPECT_TRUE(Has(texts, "Pulpline"));
    EXPECT_TRUE(Has(texts, "Level 1"));
}

}  // namespace
}  // namespace pulpline::test
