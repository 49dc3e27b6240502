/*
 * Stores a material's properties by name and reads them back. Names with a dedicated field go
 * straight to that field, which the header's inline accessors read without a search; other names
 * go to small tables searched from front to back, one per kind of value, so one name can hold a
 * colour and a float at once. Calls by id turn the id back into its name through a list shared by
 * all materials, then run the named overload, so both forms reach the same value.
 */
#include "engine/render/material.h"

#include <algorithm>

namespace pulpline {

namespace {

// The pointer refers into the vector, so it holds only until an entry is added to that table.
template <class T>
T* Find(std::vector<std::pair<std::string, T>>& table, std::string_view name) {
    for (auto& [key, value] : table)
        if (key == name) return &value;
    return nullptr;
}

template <class T>
const T* Find(const std::vector<std::pair<std::string, T>>& table, std::string_view name) {
    for (const auto& [key, value] : table)
        if (key == name) return &value;
    return nullptr;
}

// Overwrites in place when the name exists, so each name has at most one entry and a std::string
// is built only for a new name.
template <class T>
void Put(std::vector<std::pair<std::string, T>>& table, std::string_view name, T value) {
    if (T* slot = Find(table, name))
        *slot = value;
    else
        table.emplace_back(std::string(name), value);
}

// Names by id, for the whole run. Ids only ever grow, so a cached id stays valid.
std::vector<std::string>& PropertyNames() {
    // Built on first use, so an id can be requested even while other static objects are being
    // initialised.
    static std::vector<std::string> names;
    return names;
}

// The name behind an id; null for an id never handed out.
const std::string* PropertyName(int id) {
    const std::vector<std::string>& names = PropertyNames();
    // The sign is tested before the cast, since -1 as size_t would become a huge index. The
    // pointer may dangle once PropertyToID adds a name; the id overloads use it at once and
    // register nothing in between.
    return id >= 0 && static_cast<size_t>(id) < names.size() ? &names[static_cast<size_t>(id)] : nullptr;
}

}  // namespace

// An id is the name's position in the list: with an empty list, "_A" gets 0, "_B" gets 1, and "_A"
// again returns 0. Each call searches the list, hence the gain from caching the id.
int Material::PropertyToID(std::string_view p) {
    std::vector<std::string>& names = PropertyNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == p) return static_cast<int>(i);
    names.emplace_back(p);
    return static_cast<int>(names.size() - 1);
}

void Material::SetFloat(int id, float v) {
    if (const std::string* p = PropertyName(id)) SetFloat(*p, v);
}

float Material::GetFloat(int id) const {
    const std::string* p = PropertyName(id);
    return p ? GetFloat(*p) : 0.0f;
}

void Material::SetTextureOffset(int id, Vector2 v) {
    if (const std::string* p = PropertyName(id)) SetTextureOffset(*p, v);
}

Vector2 Material::GetTextureOffset(int id) const {
    const std::string* p = PropertyName(id);
    return p ? GetTextureOffset(*p) : Vector2{};
}

Material::Material(std::string n, Color baseColor) : name(std::move(n)), baseColor_(baseColor) {}

std::shared_ptr<Material> Material::Create(std::string n, Color baseColor) {
    return std::make_shared<Material>(std::move(n), baseColor);
}

void Material::SetColor(std::string_view p, Color v) {
    // Both names share one field, so a colour set through either is read back through the other.
    if (p == "_BaseColor" || p == "_Color")
        baseColor_ = v;
    else if (p == "_EmissionColor")
        emissionColor_ = v;
    else if (p == "_PatternColor")
        patternColor_ = v;
    else
        Put(colors_, p, v);
}

Color Material::GetColor(std::string_view p) const {
    if (p == "_BaseColor" || p == "_Color") return baseColor_;
    if (p == "_EmissionColor") return emissionColor_;
    if (p == "_PatternColor") return patternColor_;
    const Color* c = Find(colors_, p);
    return c ? *c : Color::black();
}

void Material::SetFloat(std::string_view p, float v) {
    if (p == "_Smoothness")
        smoothness_ = v;
    else if (p == "_Metallic")
        metallic_ = v;
    else if (p == "_PatternScale")
        patternScale_ = v;
    else if (p == "_FillAmount")
        fillAmount_ = v;
    else if (p == "_TubeShading")
        tubeShading_ = v;
    else
        Put(floats_, p, v);
}

float Material::GetFloat(std::string_view p) const {
    if (p == "_Smoothness") return smoothness_;
    if (p == "_Metallic") return metallic_;
    if (p == "_PatternScale") return patternScale_;
    if (p == "_FillAmount") return fillAmount_;
    if (p == "_TubeShading") return tubeShading_;
    const float* f = Find(floats_, p);
    return f ? *f : 0.0f;
}

bool Material::HasProperty(std::string_view p) const {
    static constexpr std::string_view kBuiltIn[] = {
        "_BaseColor", "_Color",        "_EmissionColor", "_PatternColor", "_Smoothness",
        "_Metallic",  "_PatternScale", "_FillAmount",    "_BaseMap",      "_TubeShading"};
    for (std::string_view b : kBuiltIn)
        if (p == b) return true;
    // A name counts once it was set in one of the tables, whatever its value; keywords are not
    // looked at.
    return Find(colors_, p) || Find(floats_, p) || Find(offsets_, p) || Find(scales_, p);
}

void Material::EnableKeyword(std::string_view k) {
    if (k == "_EMISSION")
        emission_ = true;
    else if (std::find(keywords_.begin(), keywords_.end(), k) == keywords_.end())
        keywords_.emplace_back(k);
}

void Material::DisableKeyword(std::string_view k) {
    if (k == "_EMISSION")
        emission_ = false;
    else
        keywords_.erase(std::remove(keywords_.begin(), keywords_.end(), k), keywords_.end());
}

bool Material::IsKeywordEnabled(std::string_view k) const {
    if (k == "_EMISSION") return emission_;
    return std::find(keywords_.begin(), keywords_.end(), k) != keywords_.end();
}

void Material::SetTextureOffset(std::string_view p, Vector2 v) {
    if (p == "_BaseMap" || p == "_MainTex")
        baseMapOffset_ = v;
    else
        Put(offsets_, p, v);
}

Vector2 Material::GetTextureOffset(std::string_view p) const {
    if (p == "_BaseMap" || p == "_MainTex") return baseMapOffset_;
    const Vector2* v = Find(offsets_, p);
    return v ? *v : Vector2{};
}

void Material::SetTextureScale(std::string_view p, Vector2 v) {
    if (p == "_BaseMap" || p == "_MainTex")
        baseMapScale_ = v;
    else
        Put(scales_, p, v);
}

Vector2 Material::GetTextureScale(std::string_view p) const {
    if (p == "_BaseMap" || p == "_MainTex") return baseMapScale_;
    const Vector2* v = Find(scales_, p);
    // The fallback is one, not zero, because a scale of one leaves uvs as they are.
    return v ? *v : Vector2{1.0f, 1.0f};
}

}  // namespace pulpline
