// The editor scene on a live runtime: its file is looked at while it shows, a rewrite the loader takes
// replaces the level (one undo step), a refused one is named and the level as edited stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/prefs/prefs.h"
#include "engine/scene/runtime.h"
#include "game/content/game_scenes.h"
#include "game/core/level_file.h"
#include "game/core/theme_file.h"
#include "game/editor/editor_scenes.h"
#include "game/editor/editor_session.h"
#include "support/file_text.h"

namespace pulpline {
namespace {

namespace fs = std::filesystem;

TEST(LevelEditorTest, ARewriteOnDiskIsTakenInAndARefusedOneIsNamed) {
    const fs::path dir = fs::temp_directory_path() / "pulpline_level_editor_reload";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "level.json";
    fs::copy_file(fs::path(PULPLINE_ASSET_DIR) / "levels" / "002.json", file);
    std::vector<std::string> errors;
    LevelData level;
    ASSERT_TRUE(ParseLevel(test::Slurp(file), "level.json", level, errors));
    auto levels = std::make_shared<std::vector<LevelData>>(1, level);
    auto themes = std::make_shared<std::vector<ThemeData>>();
    ASSERT_TRUE(LoadThemes(fs::path(PULPLINE_ASSET_DIR) / "themes.json", *themes, errors));

    Runtime rt;
    rt.SetPrefs(std::make_unique<Prefs>());
    auto session = std::make_shared<EditorSession>(LevelEdit(level, file));
    RegisterEditorScenes(rt.scenes(),
                         RegisterGameScenes(rt.scenes(), GamePaths{"", PULPLINE_ASSET_DIR, levels, themes}),
                         session, {});
    rt.scenes().LoadScene(kEditorScene);
    auto run = [&rt](int frames) {
        for (int i = 0; i < frames; ++i) rt.Frame(1.0f / 60.0f);
    };
    run(10);

    std::string text = test::Slurp(file);
    const std::string from = "[-1.7, 0, -0.4]", to = "[-2.2, 0, -0.4]";
    ASSERT_NE(text.find(from), std::string::npos);
    std::ofstream(file, std::ios::trunc) << text.replace(text.find(from), from.size(), to);
    run(30);
    EXPECT_EQ(session->edit.level().fruits[0].position.x, -2.2f);
    EXPECT_EQ(session->status, "reloaded from the file");

    std::ofstream(file, std::ios::trunc) << "{\"format\": 1,";
    run(30);
    EXPECT_EQ(session->edit.level().fruits[0].position.x, -2.2f);
    EXPECT_EQ(session->status.rfind("file not taken: line 1", 0), 0u) << session->status;

    EXPECT_TRUE(session->edit.Undo());
    EXPECT_EQ(session->edit.level().fruits[0].position.x, -1.7f);
    rt.Quit();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace pulpline
