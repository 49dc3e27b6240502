// LevelEdit: one level being edited, as plain data: the selection, the edits (place, move, turn,
// scale, delete, the level's own fields) with undo and redo, a grid the moves snap to, and the
// loader's verdict after every change. It knows nothing of screens or scenes: the editor's input turns
// pointer and keys into these calls, so scripted editing and tests drive the same code.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/core/level_file.h"

namespace pulpline {

struct EditSelection {
    enum class Kind { Fruit, Obstacle };
    Kind kind = Kind::Fruit;
    size_t index = 0;
    bool operator==(const EditSelection&) const = default;
};

// One entry of the palette: every fruit kind, then every obstacle kind.
struct PaletteEntry {
    EditSelection::Kind kind = EditSelection::Kind::Fruit;
    int type = 0;  // the FruitType or ObstacleType number
};

class LevelEdit {
  public:
    static constexpr size_t kMaxUndo = 200;
    static constexpr float kDefaultGrid = 0.25f;  // world units; 0: no snap
    static constexpr float kTurnStep = 15.0f;     // degrees a turn key turns
    static constexpr float kScaleStep = 0.1f;     // scale a scale key adds or takes

    explicit LevelEdit(LevelData level, std::filesystem::path file = {});

    const LevelData& level() const { return level_; }
    const std::filesystem::path& file() const { return file_; }
    const std::optional<EditSelection>& selection() const { return selection_; }
    // The loader's lines for the level as it stands; empty when it would load.
    const std::vector<std::string>& problems() const { return problems_; }
    // Those naming the element (`fruits[2]...`), shown on it.
    std::vector<std::string> ProblemsOf(const EditSelection& element) const;
    bool saved() const { return savedText_ == currentText_; }
    // Counts the changes, so a view redraws only when the level changed.
    int revision() const { return revision_; }
    // The level as the file on disk now holds it (a hot reload): one undo step, selection kept when
    // it still names an element.
    void ReplaceLevel(LevelData level);

    // "fruits[2]", "obstacles[0]": the element's path in the file and in the loader's lines.
    static std::string SelectionPath(const EditSelection& element);

    // Palette: every fruit kind, then every obstacle kind.
    static const std::vector<PaletteEntry>& Palette();
    static std::string PaletteName(const PaletteEntry& entry);

    float grid() const { return grid_; }
    void SetGrid(float units) { grid_ = units > 0.0f ? units : 0.0f; }
    float Snap(float v) const;

    // The element whose footprint holds floor point (x, z), the one nearest its centre; none.
    std::optional<EditSelection> ElementAt(float x, float z) const;
    void Select(std::optional<EditSelection> element);

    // Edits: each is one undo step and runs the loader's checks. Those on the selection do nothing
    // without one.
    void Place(const PaletteEntry& entry, float x, float z);  // and selects it
    // Snapped to the grid. A drag moves many times as one step: `newStep` false joins the last one.
    void MoveSelected(float x, float z, bool newStep = true);
    void TurnSelected(float degrees);
    void ScaleSelected(float by);  // added to the scale, kept within the loader's 0.1 to 5
    void DeleteSelected();
    void SetName(const std::string& name);
    void SetMaxRopeLength(float length);
    void SetTheme(int theme);
    void SetLight(float light);
    void SetGift(bool gift);

    bool Undo();
    bool Redo();

    // Saves to file() only when the loader would take the level; false with the reason otherwise
    // (problems() then says what to fix). Nothing is written on failure.
    bool Save(std::vector<std::string>& why);

    // Where the selection stands, to move it relative to a drag.
    std::optional<Vector3> SelectedPosition() const;

  private:
    struct Step {
        LevelData level;
        std::optional<EditSelection> selection;
    };
    void Begin();  // an edit is about to change the level
    void Checked();
    Vector3* SelectedPositionRef();

    LevelData level_;
    std::filesystem::path file_;
    std::optional<EditSelection> selection_;
    std::vector<Step> undo_, redo_;
    std::vector<std::string> problems_;
    std::string currentText_, savedText_;
    float grid_ = kDefaultGrid;
    int revision_ = 0;
};

}  // namespace pulpline
