/*
 * Turns each theme record into a Theme with a floor and a rope material of its own, in the order
 * given. The rope's plain and tension colours are also copied into the Theme beside the material.
 */
#include "game/content/theme_content.h"

#include "engine/render/material.h"

namespace pulpline {

namespace {

constexpr float kFloorWidth = 80.0f, kFloorDepth = 120.0f;  // the level floor's size

}  // namespace

void StyleRopeMaterial(Material& rope) { rope.SetFloat("_TubeShading", 1.0f); }

std::vector<Theme> BuildThemes(const std::vector<ThemeData>& themes) {
    std::vector<Theme> out;
    for (const ThemeData& t : themes) {
        Theme theme;
        theme.themeID = t.id;
        auto floor = Material::Create("Floor " + t.name, t.floor[0]);
        // Soft two-tone tiles: enough pattern to read the character's speed, not enough to distract.
        floor->texture = TextureKind::Checker;
        floor->SetColor("_PatternColor", t.floor[1]);
        // One repeat for every two units of floor, 40 by 60 over 80 by 120, so the pattern keeps
        // its proportions although the floor is oblong.
        floor->SetTextureScale("_BaseMap", {kFloorWidth / 2.0f, kFloorDepth / 2.0f});
        floor->SetFloat("_PatternScale", 1.0f);
        floor->SetFloat("_Smoothness", 0.1f);
        theme.floorMaterial = floor;
        auto rope = Material::Create("Rope " + t.name, t.rope);
        StyleRopeMaterial(*rope);
        theme.ropeMaterial = rope;
        theme.defaultRopeColor = t.rope;
        theme.tensionColor = t.tension;
        out.push_back(theme);
    }
    return out;
}

}  // namespace pulpline
