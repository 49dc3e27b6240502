// The editor scene on a live runtime: its file is looked at while it shows, a rewrite the loader takes
// replaces the level (one undo step), a refused one is named and the level as edited stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/transform.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/scene/runtime.h"
#include "game/content/game_scenes.h"
#include "game/core/level_file.h"
#include "game/core/theme_file.h"
#include "game/editor/editor_scenes.h"
#include "game/editor/editor_session.h"
#include "game/editor/level_editor.h"
#include "support/file_text.h"

namespace pulpline {
namespace {

namespace fs = std::filesystem;

// Runs the editor scene on a real Runtime over a temporary copy of a level file, which a test can
// rewrite while frames pass. The session is shared between the fixture and the scene, so tests
// edit through it and read the outcome from it. Setup has a fixed order: the level and themes are
// parsed, the game scenes are registered, their result is handed to the editor scenes, and only
// then is the editor loaded and given a few frames.
class LevelEditorTest : public ::testing::Test {
  protected:
    LevelEditorTest() {
        // copy_file fails when its target exists, so a directory left by an earlier run has to go
        // first.
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy_file(fs::path(PULPLINE_ASSET_DIR) / "levels" / "002.json", file);
        std::vector<std::string> errors;
        LevelData level;
        EXPECT_TRUE(ParseLevel(test::Slurp(file), "level.json", level, errors));
        auto levels = std::make_shared<std::vector<LevelData>>(1, level);
        auto themes = std::make_shared<std::vector<ThemeData>>();
        EXPECT_TRUE(LoadThemes(fs::path(PULPLINE_ASSET_DIR) / "themes.json", *themes, errors));
        rt.SetPrefs(std::make_unique<Prefs>());
        session = std::make_shared<EditorSession>(LevelEdit(level, file));
        RegisterEditorScenes(
            rt.scenes(), RegisterGameScenes(rt.scenes(), GamePaths{"", PULPLINE_ASSET_DIR, levels, themes}),
            session, {});
        rt.scenes().LoadScene(kEditorScene);
        run(10);
    }
    ~LevelEditorTest() override {
        // The running scene looks at the file, so the runtime stops before the directory is
        // deleted.
        rt.Quit();
        fs::remove_all(dir);
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) rt.Frame(1.0f / 60.0f);
    }

    // Declared before file, whose initialiser uses it: members are initialised in order of
    // declaration.
    const fs::path dir = fs::temp_directory_path() / "pulpline_level_editor";
    const fs::path file = dir / "level.json";
    Runtime rt;
    std::shared_ptr<EditorSession> session;
};

TEST_F(LevelEditorTest, ARewriteOnDiskIsTakenInAndARefusedOneIsNamed) {
    std::string text = test::Slurp(file);
    const std::string from = "[-1.7, 0, -0.4]", to = "[-2.2, 0, -0.4]";
    // Fatal, since replace would throw if given npos as its position.
    ASSERT_NE(text.find(from), std::string::npos);
    // The temporary stream is closed at the end of this statement, so the whole text is written
    // before the next frame runs.
    std::ofstream(file, std::ios::trunc) << text.replace(text.find(from), from.size(), to);
    // Thirty frames of 1/60 make half a second of game time, within which the editor must have
    // noticed the change.
    run(30);
    EXPECT_EQ(session->edit.level().fruits[0].position.x, -2.2f);
    EXPECT_EQ(session->status, "reloaded from the file");

    std::ofstream(file, std::ios::trunc) << "{\"format\": 1,";
    run(30);
    EXPECT_EQ(session->edit.level().fruits[0].position.x, -2.2f);
    EXPECT_EQ(session->status.rfind("file not taken: line 1", 0), 0u) << session->status;

    // A single undo gets from -2.2 back to -1.7, which shows that the refused rewrite added no
    // step of its own.
    EXPECT_TRUE(session->edit.Undo());
    EXPECT_EQ(session->edit.level().fruits[0].position.x, -1.7f);
}

TEST_F(LevelEditorTest, PlayingAndComingBackKeepsTheViewAndTheSelection) {
    session->edit.Select(EditSelection{EditSelection::Kind::Fruit, 1});
    const Vector3 view{1.5f, 18.0f, 2.0f};
    FindObjectOfType<LevelEditor>()->camera->transform()->SetPosition(view);
    run(1);
    ASSERT_TRUE(session->play(false));
    run(30);
    // The fixture registers a single level, and playing it shows as scene number 1.
    EXPECT_EQ(rt.scenes().activeSceneNumber(), 1);
    session->back();
    run(2);
    ASSERT_EQ(rt.scenes().activeSceneNumber(), kEditorScene);
    // The editor is looked up again and not kept from before, because its scene was left and
    // entered anew in between.
    const Vector3 back = FindObjectOfType<LevelEditor>()->camera->transform()->position();
    EXPECT_EQ(back.x, view.x);
    EXPECT_EQ(back.y, view.y);
    EXPECT_EQ(back.z, view.z);
    EXPECT_EQ(session->edit.selection(), (EditSelection{EditSelection::Kind::Fruit, 1}));
}

}  // namespace
}  // namespace pulpline
