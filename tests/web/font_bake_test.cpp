/*
 * Bakes a system font into a temporary file and checks that loading the file gives back the same
 * atlas, metrics, glyphs and kerning. The fixture prepares both sides before each test: the font
 * loaded from its source and the baked file saved from it. One test compares the two, another
 * compares bakes with and without the accented letters, and the last overwrites the file with
 * damaged bytes to see that a failed load leaves a working font untouched. On a machine without
 * the font the tests are skipped.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backend/gl/font.h"

namespace pulpline::gl {
namespace {

namespace fs = std::filesystem;

// SetUp leaves `font` loaded and `file` written, so a test body can start from either. The
// assertions there are fatal: if loading or saving fails, the body does not run.
class FontBakeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        regular = Font::FindSystemFont(false);
        if (regular.empty()) GTEST_SKIP() << "no DejaVu Sans on this machine";
        std::string error;
        ASSERT_TRUE(font.Load(regular, Font::FindSystemFont(true), error, "", /*latin1=*/false)) << error;
        // The test's name is part of the path, so tests of this fixture running at the same time
        // do not overwrite each other's file.
        file = fs::temp_directory_path() / (std::string("pulpline_font_") +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(font.SaveBaked(file.string(), error)) << error;
    }
    void TearDown() override {
        // TearDown also runs after a skip, when the path is still empty. With an error_code,
        // remove reports a failure there instead of throwing.
        std::error_code ec;
        fs::remove(file, ec);
    }
    std::vector<char> Bytes() {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void Write(const std::vector<char>& bytes) {
        // Truncating replaces the whole file, so a short case keeps no tail of a longer one before
        // it. Binary mode keeps newline bytes unchanged on platforms that translate them.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    std::string regular;
    Font font;
    fs::path file;
};

// Compares the advance, the quad corners and the atlas coordinates. EXPECT_FLOAT_EQ allows a few
// units in the last place; visibility must match exactly.
void ExpectSameGlyph(const Glyph& a, const Glyph& b) {
    EXPECT_EQ(a.visible, b.visible);
    const std::pair<float, float> fields[] = {{a.advance, b.advance}, {a.x0, b.x0}, {a.y0, b.y0},
                                              {a.x1, b.x1},           {a.y1, b.y1}, {a.u0, b.u0},
                                              {a.v0, b.v0},           {a.u1, b.u1}, {a.v1, b.v1}};
    for (const auto& [x, y] : fields) EXPECT_FLOAT_EQ(x, y);
}

TEST_F(FontBakeTest, ABakedAtlasReadsBackAsTheFontItCameFrom) {
    Font baked;
    std::string error;
    ASSERT_TRUE(baked.LoadBaked(file.string(), error)) << error;
    EXPECT_EQ(baked.atlasWidth(), font.atlasWidth());
    EXPECT_EQ(baked.atlasHeight(), font.atlasHeight());
    EXPECT_EQ(baked.atlas(), font.atlas());
    EXPECT_FLOAT_EQ(baked.bakeLineHeight(), font.bakeLineHeight());
    EXPECT_FLOAT_EQ(baked.ascent(), font.ascent());
    EXPECT_FLOAT_EQ(baked.descent(), font.descent());
    EXPECT_FLOAT_EQ(baked.distancePerPixel(), font.distancePerPixel());
    for (bool bold : {false, true}) {
        // The space covers a glyph with nothing to draw, and 0x2605, a star, lies far outside
        // ASCII. 0x00E9 (é) was left out of this bake, so both fonts must fall back alike.
        for (uint32_t cp : {uint32_t{'A'}, uint32_t{'g'}, uint32_t{' '}, uint32_t{'%'}, 0x2605u, 0x00E9u}) {
            SCOPED_TRACE(cp);
            ExpectSameGlyph(baked.Find(cp, bold), font.Find(cp, bold));
        }
        // Kerning comes from the table now, not the font file.
        for (const char* pair : {"AV", "To", "Ly", "ab"})
            EXPECT_FLOAT_EQ(baked.Kerning(pair[0], pair[1], bold), font.Kerning(pair[0], pair[1], bold))
                << pair;
        // A whole line adds up advances and kerning, so it also catches a mismatch in how the two
        // are combined.
        EXPECT_FLOAT_EQ(baked.MeasureLine("Level Complete! 100%", bold),
                        font.MeasureLine("Level Complete! 100%", bold));
    }
    EXPECT_NE(font.Kerning('A', 'V', false), 0.0f)
        << "DejaVu kerns AV; the pair list would be empty otherwise";
}

TEST_F(FontBakeTest, WithoutLatin1TheAccentedLettersAreNotBakedAndReadAsQuestionMarks) {
    ExpectSameGlyph(font.Find(0x00E9, false), font.Find('?', false));
    Font full;
    std::string error;
    ASSERT_TRUE(full.Load(regular, Font::FindSystemFont(true), error)) << error;
    EXPECT_GT(full.Find(0x00E9, false).u1, 0.0f);
    // The extra letters need more room, and the atlas grows in height to hold them.
    EXPECT_GT(full.atlasHeight(), font.atlasHeight());
}

TEST_F(FontBakeTest, ABrokenFileIsRefusedByNameAndTheFontStaysAsItWas) {
    const std::vector<char> good = Bytes();
    Font target;
    std::string error;
    // Starts from a good load, so each refusal below has a working state to preserve; the width
    // measured next stands for that state.
    ASSERT_TRUE(target.LoadBaked(file.string(), error)) << error;
    const float width = target.MeasureLine("Level 1", false);

    std::vector<char> bad = good;
    bad[0] = 'X';
    // One byte too few here and one too many below: together they require the file's length to
    // match exactly what its header announces.
    std::vector<char> shortAtlas(good.begin(), good.end() - 1);
    std::vector<char> header(good.begin(), good.begin() + 20);
    std::vector<char> longer = good;
    longer.push_back(0);
    const std::vector<std::pair<const char*, std::vector<char>>> cases = {{"magic", bad},
                                                                          {"short atlas", shortAtlas},
                                                                          {"header only", header},
                                                                          {"trailing byte", longer},
                                                                          {"empty", {}}};
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        Write(bytes);
        // Cleared each round, so the file name looked for in the message comes from this load and
        // not from the previous one.
        error.clear();
        EXPECT_FALSE(target.LoadBaked(file.string(), error));
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        EXPECT_TRUE(target.loaded());
        EXPECT_FLOAT_EQ(target.MeasureLine("Level 1", false), width);
    }
    EXPECT_FALSE(target.LoadBaked((file.string() + ".missing"), error));
}

}  // namespace
}  // namespace pulpline::gl
