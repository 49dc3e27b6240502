// Font: the interface's typeface, regular and bold, baked once into a single-channel signed-distance
// atlas with stb_truetype so that text stays sharp at every size and can carry an outline. The bold face
// is the game's rounded display face when the system has it (Comfortaa Bold), with DejaVu Sans Bold
// for the glyphs it lacks and in its place when it is missing. GL-free: the renderer uploads atlas() as
// a texture, the draw-list builder lays text out with the glyph metrics.
//
// Units: metrics are in "bake pixels" (the atlas was drawn with a line height of bakeLineHeight());
// multiply by pixelHeight / bakeLineHeight() to draw at pixelHeight.
//
// The atlas can also be baked ahead of time into a file (SaveBaked) and read back without the font
// files (LoadBaked): the browser build ships that file, which is smaller than the two faces and costs
// no baking when the page starts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pulpline::gl {

struct Glyph {
    float advance = 0.0f;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad relative to the pen on the baseline, y up
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates (v0 at the quad's bottom)
    bool visible = false;                  // false for spaces
};

class Font {
  public:
    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Reads and bakes the two faces; false (with `error` set) when the regular face cannot be read. A
    // missing bold face falls back to the regular one. `fallbackPath` (optional) supplies the glyphs a
    // face lacks. Without `latin1` only printable ASCII and the few extra symbols are baked (the game's
    // own texts; half the atlas).
    bool Load(const std::string& regularPath, const std::string& boldPath, std::string& error,
              const std::string& fallbackPath = "", bool latin1 = true);
    // DejaVu Sans (regular or bold) from the usual system folders; empty when none is found. The folder
    // in $PULPLINE_FONT_DIR is tried first.
    static std::string FindSystemFont(bool bold);
    // The rounded display face (Comfortaa Bold) from the same folders; empty when none is found.
    static std::string FindDisplayFont();
    // One shared font for the process, loaded on first use (nullptr when none exists): a baked atlas
    // (kBakedFileName) in the font folders if there is one, else the system's faces.
    static const Font* Shared();

    // Baked atlas files (font_bake.cpp): the atlas, the metrics, every glyph and the kerning between
    // the baked code points. SaveBaked needs a font read with Load.
    static constexpr const char* kBakedFileName = "pulpline-font.atlas";
    bool SaveBaked(const std::string& path, std::string& error) const;
    bool LoadBaked(const std::string& path, std::string& error);

    bool loaded() const { return loaded_; }
    int atlasWidth() const { return atlasWidth_; }
    int atlasHeight() const { return atlasHeight_; }
    const std::vector<uint8_t>& atlas() const { return atlas_; }  // row 0 is the bottom row
    // Distance-field scale: atlas values move by this much (0..1) per bake pixel from the glyph edge
    // (0.5 is the edge).
    float distancePerPixel() const { return distancePerPixel_; }

    float bakeLineHeight() const { return lineHeight_; }
    float ascent() const { return ascent_; }    // bake pixels above the baseline
    float descent() const { return descent_; }  // bake pixels below the baseline (positive)

    // The glyph for a code point; '?' for one the atlas lacks.
    const Glyph& Find(uint32_t codepoint, bool bold) const;
    // Extra advance between two code points, bake pixels.
    float Kerning(uint32_t a, uint32_t b, bool bold) const;
    // Width of one line of UTF-8 text in bake pixels (stops at '\n').
    float MeasureLine(std::string_view utf8, bool bold) const;

    // Decodes the next UTF-8 code point at text[i] and advances i (U+FFFD for a broken sequence).
    static uint32_t NextCodepoint(std::string_view text, size_t& i);

  private:
    struct Face;
    struct KernPair {
        uint64_t pair;  // first code point << 32 | second
        float advance;
    };
    bool Bake(Face& face, int slot, const Face* fallback, bool latin1);
    void DropFaces();
    static std::vector<std::string> FontDirs();

    Face* faces_[2] = {nullptr, nullptr};
    std::vector<Glyph> glyphs_[2];                  // by code point for 0..255
    std::unordered_map<uint32_t, Glyph> extra_[2];  // a few symbols beyond Latin-1
    std::vector<KernPair> kerning_[2];              // baked fonts only (no face): sorted, non-zero pairs
    // A face's kerning between printable ASCII code points as read from it, NaN until asked for.
    static constexpr uint32_t kKernFirst = 32, kKernCached = 95;
    mutable std::vector<float> kernCache_[2];
    std::vector<uint8_t> atlas_;
    int atlasWidth_ = 0, atlasHeight_ = 0;
    float lineHeight_ = 0, ascent_ = 0, descent_ = 0, distancePerPixel_ = 0;
    bool loaded_ = false;
};

}  // namespace pulpline::gl
