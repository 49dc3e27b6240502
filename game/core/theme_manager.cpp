/*
 * Resolves a theme id by scanning a list and returns the theme's two materials through reference
 * parameters, tinting the rope one on the way. When ids repeat, the first entry wins.
 */
#include "game/core/theme_manager.h"

#include "engine/render/material.h"

namespace pulpline {

void ThemeManager::Init() {
    persistOnSceneLoad = false;
    MonoSingleton::Init();
}

void ThemeManager::ChangeTheme(int themeID, std::shared_ptr<Material>& ropeMaterial,
                               std::shared_ptr<Material>& floorMaterial) {
    const Theme* theme = GetThemeByID(themeID);
    if (!theme) {
        currentTheme = 0;
        theme = GetThemeByID(0);
    } else {
        currentTheme = themeID;
    }
    // Without a theme 0 the caller's pointers keep what they held, although currentTheme is
    // already 0.
    if (!theme) return;
    floorMaterial = theme->floorMaterial;
    ropeMaterial = theme->ropeMaterial;
    // Shared: every renderer using the rope material takes the colour.
    if (ropeMaterial) ropeMaterial->set_color(theme->defaultRopeColor);
}

const Theme* ThemeManager::GetThemeByID(int id) const {
    for (const Theme& t : themes)
        if (t.themeID == id) return &t;
    return nullptr;
}

}  // namespace pulpline
