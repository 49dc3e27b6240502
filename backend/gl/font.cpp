/*
 * Turns TrueType faces into one atlas of signed distance fields with glyph metrics, and looks up,
 * kerns and measures text with them. Load reads a regular and a bold face, has Bake render each
 * one's glyphs, packs the bitmaps and then files the glyphs in lookup tables, dropping the pixels.
 * The faces themselves stay open afterwards, because Kerning asks them on demand; without a face
 * it searches a sorted pair list instead. Shared picks a font once, a baked file before the
 * system's faces, and keeps it for the whole run. Metrics are in bake pixels, 48 from descent to
 * ascent.
 */
#include "backend/gl/font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>

#include <unistd.h>

#include "engine/io/bounded_read.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace pulpline::gl {

namespace {

// Glyph sizes, advances and kerning all come out in this unit, so drawing at another size means
// scaling by wanted height / 48.
constexpr float kBakeLineHeight = 48.0f;  // bake pixels from descent to ascent
constexpr int kPadding = 6;               // distance range each side of an edge, bake pixels
// The stored value on the outline itself; higher is inside, lower outside. At 128 / 6 = 21.3 steps
// a pixel it reaches 0 six pixels out.
constexpr int kOnEdge = 128;
// All lie above 255, so they end up in extra_ and not in the 256-entry table. They are baked with
// or without Latin-1.
constexpr uint32_t kExtraCodepoints[] = {0x2022, 0x2026, 0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D,
                                         0x20AC, 0x2190, 0x2191, 0x2192, 0x2193, 0x2605, 0x2713, 0x2764};

// Font files run to a few MiB at most (a CJK face is about 20).
constexpr std::uintmax_t kMaxFontFileBytes = 64u << 20;

// A readable regular file, probed without opening it: opening a pipe where a font should be would block.
bool IsFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), R_OK) == 0;
}

// An empty file counts as a failure, so callers never pass an empty buffer on to stb_truetype.
bool ReadFile(const std::string& path, std::vector<unsigned char>& out) {
    std::string bytes;
    if (!ReadFileBounded(path, kMaxFontFileBytes, bytes).ok()) return false;
    out.assign(bytes.begin(), bytes.end());
    return !out.empty();
}

// One rendered glyph on its way to the atlas. xoff and yoff lead from the pen position to the
// bitmap's top left corner, with y pointing down.
struct Bitmap {
    uint32_t codepoint = 0;
    int slot = 0;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    std::vector<uint8_t> pixels;  // top row first
    Glyph glyph;
};

}  // namespace

struct Font::Face {
    // stb_truetype does not copy the file: info points into these bytes, so they must stay
    // unchanged for as long as the face is used.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float scale = 1.0f;
    // Filled by Bake and emptied at the end of Load, once the glyphs are in their tables.
    std::vector<Bitmap> bitmaps;
};

Font::Font() = default;

Font::~Font() { DropFaces(); }

std::vector<std::string> Font::FontDirs() {
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("PULPLINE_FONT_DIR"); env && *env) dirs.emplace_back(env);
    dirs.insert(dirs.end(), {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF",
                             "/usr/share/fonts/dejavu", "/usr/local/share/fonts", "/fonts", "assets/fonts"});
    return dirs;
}

// Directories are tried in order and the first hit wins, so one named by PULPLINE_FONT_DIR
// overrides the system's. Returns an empty string if none has the file.
std::string Font::FindSystemFont(bool bold) {
    const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    for (const std::string& d : FontDirs()) {
        const std::string path = d + "/" + file;
        if (IsFile(path)) return path;
    }
    return {};
}

std::string Font::FindDisplayFont() {
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("PULPLINE_FONT_DIR"); env && *env) dirs.emplace_back(env);
    dirs.insert(dirs.end(),
                {"/usr/share/fonts/truetype/comfortaa", "/usr/share/fonts/TTF", "/usr/share/fonts/comfortaa",
                 "/usr/local/share/fonts", "/fonts", "assets/fonts"});
    for (const std::string& d : dirs) {
        const std::string path = d + "/Comfortaa-Bold.ttf";
        if (IsFile(path)) return path;
    }
    return {};
}

// The static's initialiser runs once, on the first call, and its outcome is kept: if no font was
// found then, every later call returns null too.
const Font* Font::Shared() {
    static std::unique_ptr<Font> shared = [] {
        auto f = std::make_unique<Font>();
        std::string error;
        for (const std::string& d : FontDirs()) {
            const std::string baked = d + "/" + kBakedFileName;
            if (!IsFile(baked)) continue;
            // A baked file that will not load is reported, and the search goes on with the next
            // directory.
            if (f->LoadBaked(baked, error)) return f;
            std::fprintf(stderr, "pulpline: %s\n", error.c_str());
        }
        const std::string regular = FindSystemFont(false);
        const std::string bold = FindSystemFont(true);
        const std::string display = FindDisplayFont();
        // The display face for bold text, DejaVu Bold behind it; DejaVu alone without it.
        bool ok = !regular.empty() && !display.empty() && f->Load(regular, display, error, bold);
        // Also covers a missing bold face: Load takes an empty bold path to mean the regular one.
        if (!ok) ok = !regular.empty() && f->Load(regular, bold, error);
        if (!ok) f.reset();
        return f;
    }();
    return shared.get();
}

// Nulling the pointers lets this run again from Load or the destructor, and tells Kerning that
// there is no face to ask.
void Font::DropFaces() {
    for (Face*& f : faces_) {
        delete f;
        f = nullptr;
    }
}

// Renders the face's glyphs into face.bitmaps. Code points found in neither the face nor the
// fallback are left out, and Find later shows '?' for them.
bool Font::Bake(Face& face, int slot, const Face* fallback, bool latin1) {
    face.scale = stbtt_ScaleForPixelHeight(&face.info, kBakeLineHeight);
    auto bake = [&](uint32_t cp) {
        Bitmap b;
        b.codepoint = cp;
        b.slot = slot;
        int advance = 0, lsb = 0;
        // A glyph the face lacks comes from the fallback face, at the fallback's own scale.
        const stbtt_fontinfo* info = &face.info;
        float scale = face.scale;
        if (!stbtt_FindGlyphIndex(info, static_cast<int>(cp))) {
            if (!fallback || !stbtt_FindGlyphIndex(&fallback->info, static_cast<int>(cp))) return;
            info = &fallback->info;
            scale = stbtt_ScaleForPixelHeight(info, kBakeLineHeight);
        }
        stbtt_GetCodepointHMetrics(info, static_cast<int>(cp), &advance, &lsb);
        b.glyph.advance = advance * scale;
        unsigned char* sdf =
            stbtt_GetCodepointSDF(info, scale, static_cast<int>(cp), kPadding, kOnEdge,
                                  static_cast<float>(kOnEdge) / kPadding, &b.w, &b.h, &b.xoff, &b.yoff);
        // A space has no outline and so no bitmap. It is still recorded for its advance, but stays
        // invisible and takes no room in the atlas.
        if (sdf && b.w > 0 && b.h > 0) {
            b.pixels.assign(sdf, sdf + b.w * b.h);
            b.glyph.visible = true;
        }
        if (sdf) stbtt_FreeSDF(sdf, nullptr);
        face.bitmaps.push_back(std::move(b));
    };
    // Covers 32 to 126, and with latin1 also 160 to 255; the control codes from 127 to 159 are
    // skipped in both cases.
    for (uint32_t cp = 32; cp < (latin1 ? 256u : 127u); ++cp)
        if (cp < 127 || cp >= 160) bake(cp);
    for (uint32_t cp : kExtraCodepoints) bake(cp);
    return !face.bitmaps.empty();
}

// Starts by throwing away the old faces and kerning, so a failed load does not bring the previous
// font back; loaded_ stays false until the very end. A fallback that cannot be read is not an
// error, it is just not used.
bool Font::Load(const std::string& regularPath, const std::string& boldPath, std::string& error,
                const std::string& fallbackPath, bool latin1) {
    loaded_ = false;
    DropFaces();
    kerning_[0].clear();
    kerning_[1].clear();
    std::unique_ptr<Face> fallback;
    if (!fallbackPath.empty()) {
        fallback = std::make_unique<Face>();
        if (!ReadFile(fallbackPath, fallback->data) ||
            !stbtt_InitFont(&fallback->info, fallback->data.data(),
                            stbtt_GetFontOffsetForIndex(fallback->data.data(), 0)))
            fallback.reset();
    }
    const std::string paths[2] = {regularPath, boldPath.empty() ? regularPath : boldPath};
    for (int slot = 0; slot < 2; ++slot) {
        auto face = std::make_unique<Face>();
        bool ok =
            ReadFile(paths[slot], face->data) &&
            stbtt_InitFont(&face->info, face->data.data(), stbtt_GetFontOffsetForIndex(face->data.data(), 0));
        if (!ok && slot == 1) {  // no bold face: use the regular one
            ok = ReadFile(paths[0], face->data) &&
                 stbtt_InitFont(&face->info, face->data.data(),
                                stbtt_GetFontOffsetForIndex(face->data.data(), 0));
        }
        if (!ok || !Bake(*face, slot, fallback.get(), latin1)) {
            error = "cannot read the font " + paths[slot];
            return false;
        }
        faces_[slot] = face.release();
        // NaN marks a pair not asked for yet. Zero could not, as it is the usual answer for a pair
        // without kerning.
        kernCache_[slot].assign(kKernCached * kKernCached, std::numeric_limits<float>::quiet_NaN());
    }

    int ascent = 0, descent = 0, gap = 0;
    // Both slots share the regular face's vertical metrics. The font gives descent as a negative
    // number, so it is negated here, and the line gap is left out of lineHeight_.
    stbtt_GetFontVMetrics(&faces_[0]->info, &ascent, &descent, &gap);
    ascent_ = ascent * faces_[0]->scale;
    descent_ = -descent * faces_[0]->scale;
    lineHeight_ = ascent_ + descent_;
    // How much a texture sample, read as 0..1, changes per bake pixel: 128 / 6 / 255, about 0.084.
    distancePerPixel_ = static_cast<float>(kOnEdge) / kPadding / 255.0f;

    // Shelf-pack every bitmap into one atlas, tallest first.
    std::vector<Bitmap*> order;
    for (Face* f : faces_)
        for (Bitmap& b : f->bitmaps)
            if (b.glyph.visible) order.push_back(&b);
    // Order matters for a tight fit: the first bitmap on a shelf is its tallest, so the ones after
    // it waste little height.
    std::sort(order.begin(), order.end(), [](const Bitmap* a, const Bitmap* b) { return a->h > b->h; });
    atlasWidth_ = 1024;
    struct Place {
        int x, y;
    };
    std::vector<Place> places(order.size());
    // Everything starts at 1 and moves on by its size plus 1, which leaves an empty texel between
    // glyphs so that filtering does not pick up a neighbour. At x = 1000 a bitmap 40 wide would
    // end past 1024 and opens a new shelf.
    int x = 1, y = 1, shelf = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (x + order[i]->w + 1 > atlasWidth_) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        places[i] = {x, y};
        x += order[i]->w + 1;
        shelf = std::max(shelf, order[i]->h);
    }
    // Doubles until the last shelf fits: 300 rows need a height of 512.
    atlasHeight_ = 64;
    while (atlasHeight_ < y + shelf + 1) atlasHeight_ *= 2;
    atlas_.assign(static_cast<size_t>(atlasWidth_) * atlasHeight_, 0);
    for (size_t i = 0; i < order.size(); ++i) {
        Bitmap& b = *order[i];
        const Place p = places[i];
        // Atlas rows go bottom-up (as GL reads them), bitmaps top-down.
        for (int r = 0; r < b.h; ++r)
            std::copy_n(&b.pixels[static_cast<size_t>(r) * b.w], b.w,
                        &atlas_[static_cast<size_t>(p.y + (b.h - 1 - r)) * atlasWidth_ + p.x]);
        Glyph& g = b.glyph;
        // Turns the y-down offsets into a y-up box around the baseline. With yoff -40 and h 50 the
        // top is y1 = 40 and the bottom y0 = -10; v0 pairs with y0 because the rows were flipped
        // above.
        g.x0 = static_cast<float>(b.xoff);
        g.x1 = static_cast<float>(b.xoff + b.w);
        g.y1 = static_cast<float>(-b.yoff);
        g.y0 = static_cast<float>(-b.yoff - b.h);
        g.u0 = static_cast<float>(p.x) / atlasWidth_;
        g.u1 = static_cast<float>(p.x + b.w) / atlasWidth_;
        g.v0 = static_cast<float>(p.y) / atlasHeight_;
        g.v1 = static_cast<float>(p.y + b.h) / atlasHeight_;
        b.pixels.clear();
        b.pixels.shrink_to_fit();
    }
    // Must come after packing, since the glyphs are copied here with the boxes and texture
    // coordinates just filled in.
    for (int slot = 0; slot < 2; ++slot) {
        glyphs_[slot].assign(256, Glyph{});
        extra_[slot].clear();
        for (const Bitmap& b : faces_[slot]->bitmaps) {
            if (b.codepoint < 256)
                glyphs_[slot][b.codepoint] = b.glyph;
            else
                extra_[slot][b.codepoint] = b.glyph;
        }
        faces_[slot]->bitmaps.clear();
    }
    loaded_ = true;
    return true;
}

// Always returns a glyph, with '?' standing in for what is missing. An advance of 0 marks an empty
// table entry, except for the space, which is returned as it is. Needs a loaded font, whose tables
// have their 256 entries.
const Glyph& Font::Find(uint32_t cp, bool bold) const {
    const int slot = bold ? 1 : 0;
    if (cp < 256) {
        const Glyph& g = glyphs_[slot][cp];
        if (g.advance > 0.0f || cp == ' ') return g;
    } else if (auto it = extra_[slot].find(cp); it != extra_[slot].end()) {
        return it->second;
    }
    return glyphs_[slot]['?'];
}

float Font::Kerning(uint32_t a, uint32_t b, bool bold) const {
    const Face* f = faces_[bold ? 1 : 0];
    if (!f) {
        // The pairs must be sorted by key for this search. The key holds the first code point in
        // its upper 32 bits and the second in the lower, so (a, b) and (b, a) are different pairs.
        const std::vector<KernPair>& pairs = kerning_[bold ? 1 : 0];
        const uint64_t key = static_cast<uint64_t>(a) << 32 | b;
        auto it = std::lower_bound(pairs.begin(), pairs.end(), key,
                                   [](const KernPair& p, uint64_t k) { return p.pair < k; });
        return it != pairs.end() && it->pair == key ? it->advance : 0.0f;
    }
    // The face's kerning table is slow to search and every label asks for it every frame.
    const uint32_t ia = a - kKernFirst, ib = b - kKernFirst;
    float* kept =
        ia < kKernCached && ib < kKernCached ? &kernCache_[bold ? 1 : 0][ia * kKernCached + ib] : nullptr;
    if (kept && !std::isnan(*kept)) return *kept;
    const float advance =
        stbtt_GetCodepointKernAdvance(&f->info, static_cast<int>(a), static_cast<int>(b)) * f->scale;
    if (kept) *kept = advance;
    return advance;
}

// Width up to the first line break or the end, in bake pixels: the advances plus the kerning
// between neighbours. A font that is not loaded measures 0.
float Font::MeasureLine(std::string_view text, bool bold) const {
    if (!loaded_) return 0.0f;
    float w = 0.0f;
    uint32_t prev = 0;
    for (size_t i = 0; i < text.size();) {
        const uint32_t cp = NextCodepoint(text, i);
        if (cp == '\n') break;
        if (prev) w += Kerning(prev, cp, bold);
        w += Find(cp, bold).advance;
        prev = cp;
    }
    return w;
}

// Decodes one UTF-8 sequence at i, which must be less than s.size(), and moves i past it. Bad
// input gives 0xFFFD and still moves i on, so a caller's loop always ends.
uint32_t Font::NextCodepoint(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    int extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + extra >= s.size()) {  // cut off at the end
        i = s.size();
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            // Stops at the byte that broke the sequence, not after it, so that byte is read again
            // as the start of the next character.
            i += k;
            return 0xFFFD;
        }
        // Each following byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += extra + 1;
    return cp;
}

}  // namespace pulpline::gl
