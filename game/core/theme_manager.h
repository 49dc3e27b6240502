// ThemeManager: the main scene's list of themes (floor and rope materials, the rope's default and tension
// colours) and the lookup a level uses to dress itself. Changing the theme recolours the shared rope
// material, so every rope mesh that uses it follows. A scene-bound singleton registered on creation.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/math/color.h"
#include "game/core/mono_singleton.h"

namespace pulpline {

class Material;

struct Theme {
    int themeID = 0;
    std::shared_ptr<Material> floorMaterial;
    std::shared_ptr<Material> ropeMaterial;
    Color defaultRopeColor = Color::white();
    std::optional<Color> tensionColor;  // the rope at the squeeze; the player's own gradient when empty
};

class ThemeManager : public Cloneable<ThemeManager, MonoSingleton<ThemeManager>> {
  public:
    std::vector<Theme> themes;
    int currentTheme = 0;

    void Init() override;

    // The theme's materials; an unknown id falls back to theme 0. Both stay empty when even theme 0 is
    // missing.
    void ChangeTheme(int themeID, std::shared_ptr<Material>& ropeMaterial,
                     std::shared_ptr<Material>& floorMaterial);
    // The first theme with this id, or null.
    const Theme* GetThemeByID(int id) const;
};

}  // namespace pulpline
