/*
 * Turns the themes JSON into plain records, all or nothing. LoadThemes reads the file and passes
 * its text to ParseThemes, which checks every field through one LevelFileReader and carries on
 * after a bad value, so a single run lists many problems. The reader's problem count decides the
 * outcome, and a failed parse leaves the output list empty. FindTheme then searches the finished
 * list.
 */
#include "game/core/theme_file.h"

#include <limits>
#include <map>

#include "engine/log/escaped.h"
#include "game/core/data_file_limits.h"
#include "game/core/level_file.h"
#include "game/core/level_file_reader.h"

namespace pulpline {

using nlohmann::json;

namespace {

// Two colours ["#rrggbb", "#rrggbb"]; true when both were read.
bool ColourPair(LevelFileReader& r, const json& obj, const std::string& path, std::string_view key,
                bool required, std::array<Color, 2>& out) {
    const char* pair = "two colours [\"#rrggbb\", \"#rrggbb\"]";
    const json* v = r.Field(obj, path, key, required, pair);
    // False also covers an optional key that is absent, so a caller storing an optional pair must
    // test the result first.
    if (!v) return false;
    const std::string at = LevelFileReader::Join(path, key);
    if (!v->is_array() || v->size() != 2) {
        r.Problem(at, pair, LevelFileReader::Describe(*v));
        return false;
    }
    bool ok = true;
    // The read stands left of "&& ok" on purpose: the other way round, a bad first colour would
    // skip the second and hide its problem. After a failure the output may be half filled.
    for (size_t k = 0; k < 2; ++k) ok = r.ColourValue((*v)[k], LevelFileReader::Index(at, k), out[k]) && ok;
    return ok;
}

}  // namespace

bool ParseThemes(std::string_view text, const std::string& fileLabel, std::vector<ThemeData>& out,
                 std::vector<std::string>& errors) {
    out.clear();
    LevelFileReader r(fileLabel, errors);
    json root;
    if (!r.VersionedObject(text, "an object with format and themes", kThemeFormatVersion, root)) return false;
    r.Object(root, "", {"format", "themes"});
    const json* themes = r.Field(root, "", "themes", true, "an array of themes");
    if (themes && (!themes->is_array() || themes->empty())) {
        r.Problem("themes", "an array of at least one theme", LevelFileReader::Describe(*themes));
        themes = nullptr;
    }
    // Maps each id to the first theme that used it. If themes 0 and 2 both have id 5, the problem
    // is placed at theme 2 and names theme 0.
    std::map<int, size_t> byId;
    // Stays true only while every id could be read. Otherwise the unreadable one might have been
    // 0, and reporting a missing theme 0 would mislead.
    bool idsKnown = themes != nullptr;
    if (themes) {
        for (size_t i = 0; i < themes->size(); ++i) {
            const json& v = (*themes)[i];
            const std::string path = LevelFileReader::Index("themes", i);
            ThemeData theme;
            if (!r.Object(v, path,
                          {"id", "name", "floor", "rope", "tension", "background", "light", "decorations"})) {
                idsKnown = false;
                continue;
            }
            if (r.Int(v, path, "id", true, 0, std::numeric_limits<int>::max(), theme.id)) {
                const auto [it, inserted] = byId.emplace(theme.id, i);
                if (!inserted)
                    r.Problem(
                        LevelFileReader::Join(path, "id"), "an id no other theme has",
                        std::to_string(theme.id) + ", as in " + LevelFileReader::Index("themes", it->second));
            } else {
                idsKnown = false;
            }
            r.String(v, path, "name", false, kMaxNameChars, theme.name);
            // The result is not needed for a required field, as success is judged by the problem
            // count at the end.
            ColourPair(r, v, path, "floor", true, theme.floor);
            r.Colour(v, path, "rope", true, theme.rope);
            // One scratch colour serves all the optional keys. It is copied only after a
            // successful read, so an absent key leaves its optional empty instead of picking up
            // the previous colour.
            Color c;
            if (r.Colour(v, path, "tension", false, c)) theme.tension = c;
            if (r.Colour(v, path, "background", false, c)) theme.background = c;
            if (r.Colour(v, path, "light", false, c)) theme.light = c;
            if (const json* decorations = r.Field(v, path, "decorations", false, "")) {
                const std::string at = LevelFileReader::Join(path, "decorations");
                if (r.Object(*decorations, at, {"strip", "tree", "mat"})) {
                    std::array<Color, 2> strip{};
                    if (ColourPair(r, *decorations, at, "strip", false, strip))
                        theme.decorations.strip = strip;
                    r.Bool(*decorations, at, "tree", false, theme.decorations.tree);
                    if (r.Colour(*decorations, at, "mat", false, c)) theme.decorations.mat = c;
                }
            }
            // Added even when some fields had problems; the list is cleared at the end in that
            // case, so callers don't see a partial theme.
            out.push_back(theme);
        }
    }
    if (idsKnown && !byId.count(0)) r.Problem("themes", "a theme of id 0 (the fallback)", "none");
    r.Finish();
    if (r.problemCount() == 0) return true;
    out.clear();
    return false;
}

bool LoadThemes(const std::filesystem::path& file, std::vector<ThemeData>& out,
                std::vector<std::string>& errors) {
    // Cleared here too, because a failed read skips ParseThemes and old themes would otherwise
    // remain.
    out.clear();
    std::string text;
    const std::string label = Escaped(file.string());
    return ReadDataFile(file, label, text, errors) && ParseThemes(text, label, out, errors);
}

// One pass is enough: an exact match returns at once, even when theme 0 comes earlier, and theme 0
// is only remembered on the way. With ids 0 and 3, asking for 7 gives theme 0. The pointer refers
// into the caller's vector and is valid only while that vector is unchanged.
const ThemeData* FindTheme(const std::vector<ThemeData>& themes, int id) {
    const ThemeData* fallback = nullptr;
    for (const ThemeData& t : themes) {
        if (t.id == id) return &t;
        if (t.id == 0 && !fallback) fallback = &t;
    }
    return fallback;
}

}  // namespace pulpline
