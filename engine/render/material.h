// Material: how a surface looks — colour and float properties by name, shader keywords, texture offsets
// and a procedural base texture. Renderers hold materials through std::shared_ptr: a material shared by
// several renderers recolours all of them; Renderer::material() gives a renderer its own copy.
//
// Properties the renderer reads:
//   colours  "_BaseColor" (white; alpha is used when `transparent`), "_EmissionColor" (black; added
//            only while the "_EMISSION" keyword is enabled), "_PatternColor" (second colour of the
//            procedural texture, white)
//   floats   "_Smoothness" (0..1 highlight sharpness, 0.35), "_Metallic" (0..1, 0), "_PatternScale"
//            (pattern repeats per uv unit, 4), "_FillAmount" (0..1: fragments with uv.x above it are
//            not drawn, 1; reveals arrows and paths), "_TubeShading" (0..1, 0: a thin cord's look
//            instead: a bright highlight along its top whichever way it runs, edges that darken
//            rather than catch the rim light; "_Smoothness" is then ignored)
//   offsets  "_BaseMap" offset and scale move the procedural texture in uv space (scrolling stripes)
// Other names are kept and can be read back, but draw nothing.
//
// Property ids: PropertyToID gives a name a number for the run (the same name, the same number), so a
// component can look a name up once and set it every frame by id; the id overloads act exactly as the
// named ones. An id that was never handed out is ignored on write and reads the unknown-name default.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector2.h"

namespace pulpline {

// The procedural "_BaseMap": a pattern of "_BaseColor" and "_PatternColor" over the mesh's uvs.
enum class TextureKind {
    None,     // plain "_BaseColor"
    Stripes,  // bands along uv.x (watermelon, striped props)
    Dots,     // round spots (strawberry seeds, sprinkles)
    Checker,  // squares (floor tiles)
    Grid,     // thin lines on the base colour (floor grid)
    Noise,    // soft mottling (coconut, kiwi skin)
    Radial,   // rings around the uv centre (target marks)
    Splat,    // a juice splash blob in the uv square, transparent outside (splash decals)
};

class Material {
  public:
    Material() = default;
    explicit Material(std::string name, Color baseColor = Color::white());
    // Shorthand for std::make_shared<Material>(name, baseColor).
    static std::shared_ptr<Material> Create(std::string name, Color baseColor = Color::white());

    std::string name;
    TextureKind texture = TextureKind::None;
    bool transparent = false;  // alpha-blended, drawn after opaque surfaces, casts no shadow
    bool unlit = false;        // flat colour, no lighting (glows, UI-like world marks)
    bool doubleSided = false;

    // "_BaseColor".
    Color color() const { return baseColor_; }
    void set_color(Color c) { baseColor_ = c; }

    // The id of a property name, from 0; the first call for a name registers it.
    static int PropertyToID(std::string_view property);

    void SetColor(std::string_view property, Color value);
    Color GetColor(std::string_view property) const;  // black for an unknown name
    void SetFloat(std::string_view property, float value);
    float GetFloat(std::string_view property) const;  // 0 for an unknown name
    bool HasProperty(std::string_view property) const;

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;

    void SetTextureOffset(std::string_view property, Vector2 offset);
    Vector2 GetTextureOffset(std::string_view property) const;  // (0, 0) for an unknown name
    void SetTextureScale(std::string_view property, Vector2 scale);
    Vector2 GetTextureScale(std::string_view property) const;  // (1, 1) for an unknown name

    // The same by property id (see PropertyToID).
    void SetFloat(int propertyId, float value);
    float GetFloat(int propertyId) const;
    void SetTextureOffset(int propertyId, Vector2 offset);
    Vector2 GetTextureOffset(int propertyId) const;

    // Fast reads for the renderer (same values as the named accessors).
    Color baseColor() const { return baseColor_; }
    Color emissionColor() const { return emissionColor_; }
    Color patternColor() const { return patternColor_; }
    bool emissionEnabled() const { return emission_; }
    float smoothness() const { return smoothness_; }
    float metallic() const { return metallic_; }
    float patternScale() const { return patternScale_; }
    float fillAmount() const { return fillAmount_; }
    float tubeShading() const { return tubeShading_; }
    Vector2 baseMapOffset() const { return baseMapOffset_; }
    Vector2 baseMapScale() const { return baseMapScale_; }

  private:
    template <class T>
    using Table = std::vector<std::pair<std::string, T>>;

    Color baseColor_ = Color::white();
    Color emissionColor_ = Color::black();
    Color patternColor_ = Color::white();
    float smoothness_ = 0.35f, metallic_ = 0.0f, patternScale_ = 4.0f, fillAmount_ = 1.0f;
    float tubeShading_ = 0.0f;
    Vector2 baseMapOffset_{}, baseMapScale_{1.0f, 1.0f};
    bool emission_ = false;
    Table<Color> colors_;  // other colour properties
    Table<float> floats_;
    Table<Vector2> offsets_, scales_;
    std::vector<std::string> keywords_;  // other keywords
};

}  // namespace pulpline
