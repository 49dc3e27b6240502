// Baked atlas files: what Font::Load works out, written once so that a reader needs neither the font
// files nor the baking time. Little-endian, in this order:
//   "PLFA", version, line height, ascent, descent, distance per pixel, atlas width, atlas height,
//   per face: glyph count, then code point + Glyph fields; per face: kerning pair count, then
//   (first << 32 | second, advance); the atlas bytes, row 0 at the bottom.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "backend/gl/font.h"
#include "engine/io/atomic_write.h"
#include "engine/io/bounded_read.h"

namespace pulpline::gl {

namespace {

constexpr char kMagic[4] = {'P', 'L', 'F', 'A'};
constexpr uint32_t kVersion = 1;
// Checked before the glyph loop in LoadBaked, so a damaged count is refused at once. The kerning
// limit derives from it: 65536 * 64 = 4194304 pairs per face.
constexpr uint32_t kMaxGlyphs = 65536;
constexpr int kMaxAtlasSide = 8192;
// The largest atlas with room for its glyph tables; a larger file is no baked font of ours.
constexpr std::uintmax_t kMaxBakedFileBytes = std::uintmax_t{kMaxAtlasSide} * kMaxAtlasSide + (16u << 20);

// Fields are put one at a time, so no struct padding reaches the file: a glyph record takes 4 + 9
// * 4 + 1 = 41 bytes, whatever sizeof(Glyph) is.
class Writer {
  public:
    template <typename T>
    void Put(const T& v) {
        const auto* p = reinterpret_cast<const char*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof(T));
    }
    void PutGlyph(uint32_t cp, const Glyph& g) {
        Put(cp);
        for (float f : {g.advance, g.x0, g.y0, g.x1, g.y1, g.u0, g.v0, g.u1, g.v1}) Put(f);
        Put(static_cast<uint8_t>(g.visible ? 1 : 0));
    }
    std::vector<char> bytes;
};

// Walks over bytes it does not own, so the buffer must outlive it. at_ moves only after the length
// check and therefore never passes the end, which keeps the unsigned subtractions here from
// wrapping.
class Reader {
  public:
    explicit Reader(std::string_view b) : bytes_(b) {}
    template <typename T>
    bool Get(T& v) {
        if (bytes_.size() - at_ < sizeof(T)) return false;
        std::memcpy(&v, bytes_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    // The order of reads must mirror Writer::PutGlyph. The chain stops at the first field that
    // does not fit, and g is then partly filled, so a caller must drop it on false.
    bool GetGlyph(uint32_t& cp, Glyph& g) {
        uint8_t visible = 0;
        const bool ok = Get(cp) && Get(g.advance) && Get(g.x0) && Get(g.y0) && Get(g.x1) && Get(g.y1) &&
                        Get(g.u0) && Get(g.v0) && Get(g.u1) && Get(g.v1) && Get(visible);
        g.visible = visible != 0;
        return ok;
    }
    size_t left() const { return bytes_.size() - at_; }
    const char* here() const { return bytes_.data() + at_; }

  private:
    std::string_view bytes_;
    size_t at_ = 0;
};

}  // namespace

// Builds the whole file in memory, then hands it over in one write. The faces must still be there
// because the kerning is asked of them pair by pair through Kerning.
bool Font::SaveBaked(const std::string& path, std::string& error) const {
    if (!loaded_ || !faces_[0] || !faces_[1]) {
        error = "only a font read from its faces can be baked";
        return false;
    }
    Writer w;
    w.bytes.insert(w.bytes.end(), std::begin(kMagic), std::end(kMagic));
    w.Put(kVersion);
    for (float f : {lineHeight_, ascent_, descent_, distancePerPixel_}) w.Put(f);
    w.Put(static_cast<int32_t>(atlasWidth_));
    w.Put(static_cast<int32_t>(atlasHeight_));
    std::vector<uint32_t> codepoints[2];
    for (int slot = 0; slot < 2; ++slot) {
        // Entries without an advance are left out, and LoadBaked gives them a blank Glyph again.
        // The space is kept whatever its advance.
        for (uint32_t cp = 0; cp < glyphs_[slot].size(); ++cp)
            if (glyphs_[slot][cp].advance > 0.0f || cp == ' ') codepoints[slot].push_back(cp);
        for (const auto& entry : extra_[slot]) codepoints[slot].push_back(entry.first);
        // extra_ has no fixed order. Sorting makes the output repeatable, and the kerning loops
        // below depend on it to produce ascending pairs.
        std::sort(codepoints[slot].begin(), codepoints[slot].end());
        w.Put(static_cast<uint32_t>(codepoints[slot].size()));
        for (uint32_t cp : codepoints[slot]) w.PutGlyph(cp, Find(cp, slot == 1));
    }
    for (int slot = 0; slot < 2; ++slot) {
        std::vector<KernPair> pairs;
        // Tries all ordered pairs, so 200 code points mean 40000 Kerning calls. With a in the high
        // half of the key and changing slowest, the keys come out ascending, as LoadBaked demands:
        // (65, 86) is stored before (66, 32).
        for (uint32_t a : codepoints[slot])
            for (uint32_t b : codepoints[slot])
                if (const float k = Kerning(a, b, slot == 1); k != 0.0f)
                    pairs.push_back({static_cast<uint64_t>(a) << 32 | b, k});
        w.Put(static_cast<uint32_t>(pairs.size()));
        for (const KernPair& p : pairs) {
            w.Put(p.pair);
            w.Put(p.advance);
        }
    }
    // No length is written: the reader works it out as width * height.
    w.bytes.insert(w.bytes.end(), atlas_.begin(), atlas_.end());

    std::string why;
    if (!WriteFileAtomically(path, std::string_view(w.bytes.data(), w.bytes.size()), why)) {
        error = "cannot write " + path + " (" + why + ")";
        return false;
    }
    return true;
}

// Parses into locals and touches the members only after the last check, so a refused file leaves a
// font that was already loaded as it was.
bool Font::LoadBaked(const std::string& path, std::string& error) {
    std::string bytes;
    const FileReadResult read = ReadFileBounded(path, kMaxBakedFileBytes, bytes);
    auto refuse = [&](const std::string& why) {
        error = "the baked font " + path + " " + why;
        return false;
    };
    if (read.status == FileReadStatus::TooLarge || read.status == FileReadStatus::GrewTooLarge)
        return refuse("is too large");
    if (!read.ok()) return refuse("cannot be read");
    Reader r(bytes);
    char magic[4] = {};
    uint32_t version = 0;
    for (char& c : magic)
        if (!r.Get(c)) return refuse("is too short");
    if (std::memcmp(magic, kMagic, sizeof(kMagic)) != 0) return refuse("is not a baked font");
    if (!r.Get(version) || version != kVersion) return refuse("has an unknown version");
    float lineHeight = 0, ascent = 0, descent = 0, distancePerPixel = 0;
    int32_t width = 0, height = 0;
    if (!r.Get(lineHeight) || !r.Get(ascent) || !r.Get(descent) || !r.Get(distancePerPixel) ||
        !r.Get(width) || !r.Get(height))
        return refuse("is too short");
    // Written as a negated comparison so that NaN is refused too; callers divide by the line
    // height to scale text. The side limit keeps the atlas at 8192 * 8192 = 67108864 bytes or
    // less.
    if (width <= 0 || height <= 0 || width > kMaxAtlasSide || height > kMaxAtlasSide || !(lineHeight > 0.0f))
        return refuse("has a bad atlas size");

    std::vector<Glyph> glyphs[2];
    std::unordered_map<uint32_t, Glyph> extra[2];
    std::vector<KernPair> kerning[2];
    for (int slot = 0; slot < 2; ++slot) {
        uint32_t count = 0;
        if (!r.Get(count) || count > kMaxGlyphs) return refuse("has a bad glyph count");
        // The table has its full 256 entries however few glyphs the file holds, so it can be
        // indexed directly by code point. If a code point is repeated, the last record wins.
        glyphs[slot].assign(256, Glyph{});
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t cp = 0;
            Glyph g;
            if (!r.GetGlyph(cp, g)) return refuse("is too short");
            if (cp < 256)
                glyphs[slot][cp] = g;
            else
                extra[slot][cp] = g;
        }
    }
    for (int slot = 0; slot < 2; ++slot) {
        uint32_t count = 0;
        if (!r.Get(count) || count > kMaxGlyphs * 64) return refuse("has a bad kerning count");
        kerning[slot].resize(count);
        for (KernPair& p : kerning[slot])
            if (!r.Get(p.pair) || !r.Get(p.advance)) return refuse("is too short");
        if (!std::is_sorted(kerning[slot].begin(), kerning[slot].end(),
                            [](const KernPair& a, const KernPair& b) { return a.pair < b.pair; }))
            return refuse("has unsorted kerning");
    }
    const size_t atlasBytes = static_cast<size_t>(width) * static_cast<size_t>(height);
    // An exact match is required, so trailing bytes are refused as well as missing ones.
    if (r.left() != atlasBytes) return refuse("has an atlas of the wrong size");

    // All checks have passed, and from here on the members are replaced. The old faces go first,
    // since the kerning now comes from the file's pairs.
    DropFaces();
    atlas_.assign(reinterpret_cast<const uint8_t*>(r.here()),
                  reinterpret_cast<const uint8_t*>(r.here()) + atlasBytes);
    atlasWidth_ = width;
    atlasHeight_ = height;
    lineHeight_ = lineHeight;
    ascent_ = ascent;
    descent_ = descent;
    distancePerPixel_ = distancePerPixel;
    for (int slot = 0; slot < 2; ++slot) {
        glyphs_[slot] = std::move(glyphs[slot]);
        extra_[slot] = std::move(extra[slot]);
        kerning_[slot] = std::move(kerning[slot]);
    }
    loaded_ = true;
    return true;
}

}  // namespace pulpline::gl
