/*
 * Holds the level being edited and changes it in steps that can be undone. A change first calls
 * Begin, which stores the old level and selection, then alters the level, then calls Checked,
 * which writes it as text and parses that text back to collect problems. Undo and Redo move whole
 * states between two stacks and run Checked too. Text, problems and revision thus follow the
 * level, and Save depends on that when it refuses a level with problems.
 */
#include "game/editor/level_edit.h"

#include <algorithm>
#include <cmath>

#include "engine/log/escaped.h"
#include "game/core/level_file_writer.h"

namespace pulpline {

namespace {

// Brings an angle into the range above -180 up to and including 180: 270 becomes -90, and -180
// becomes 180. fmod keeps the sign, hence a test for each side.
float WrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

}  // namespace

LevelEdit::LevelEdit(LevelData level, std::filesystem::path file)
    : level_(std::move(level)), file_(std::move(file)) {
    // Has to run before the copy below, as it fills currentText_. The saved state is thus the
    // level as the writer puts it, not the file's own bytes.
    Checked();
    savedText_ = currentText_;
}

std::string LevelEdit::SelectionPath(const EditSelection& e) {
    return std::string(e.kind == EditSelection::Kind::Fruit ? "fruits[" : "obstacles[") +
           std::to_string(e.index) + "]";
}

const std::vector<PaletteEntry>& LevelEdit::Palette() {
    static const std::vector<PaletteEntry> palette = [] {
        std::vector<PaletteEntry> p;
        // The index is later cast to the enum, so the types must be numbered from 0 without gaps.
        for (int i = 0; i < kFruitTypeCount; ++i) p.push_back({EditSelection::Kind::Fruit, i});
        for (int i = 0; i < kObstacleTypeCount; ++i) p.push_back({EditSelection::Kind::Obstacle, i});
        return p;
    }();
    return palette;
}

std::string LevelEdit::PaletteName(const PaletteEntry& e) {
    return std::string(e.kind == EditSelection::Kind::Fruit ? ToString(static_cast<FruitType>(e.type))
                                                            : ToString(static_cast<ObstacleType>(e.type)));
}

// With a grid of 0.5, 1.3 is 2.6 cells, rounds to 3 and gives 1.5. A grid of 0 turns snapping off
// and avoids dividing by it.
float LevelEdit::Snap(float v) const { return grid_ > 0.0f ? std::round(v / grid_) * grid_ : v; }

std::vector<std::string> LevelEdit::ProblemsOf(const EditSelection& element) const {
    // Problem lines read "FILE: fruits[2].position: ..."; "fruits[2]" alone must not match "fruits[20]".
    const std::string path = ": " + SelectionPath(element);
    std::vector<std::string> lines;
    for (const std::string& line : problems_) {
        const size_t at = line.find(path);
        if (at == std::string::npos) continue;
        // A '.' means a field of the element, a ':' the element as a whole. A line that ends right
        // after the path yields the null character and is left out.
        const char next = line.size() > at + path.size() ? line[at + path.size()] : '\0';
        if (next == '.' || next == ':') lines.push_back(line);
    }
    return lines;
}

std::optional<EditSelection> LevelEdit::ElementAt(float x, float z) const {
    std::optional<EditSelection> best;
    float bestDistance = 0.0f;
    auto consider = [&](const FloorCircle& c, EditSelection e) {
        const float d = std::hypot(x - c.x, z - c.z);
        // The nearest centre wins, and on a tie the one considered first, so fruits go before
        // obstacles. Small elements can still be hit within 0.3 of their centre.
        if (d > std::max(c.radius, 0.3f) || (best && d >= bestDistance)) return;
        best = e;
        bestDistance = d;
    };
    for (size_t i = 0; i < level_.fruits.size(); ++i)
        consider(PlacedFootprint(level_.fruits[i]), {EditSelection::Kind::Fruit, i});
    for (size_t i = 0; i < level_.obstacles.size(); ++i) {
        // An obstacle is picked by its body, not by the whole reach of a flame or a claw.
        const ObstaclePlacementData& o = level_.obstacles[i];
        consider({o.position.x, o.position.z, 0.5f * o.scale}, {EditSelection::Kind::Obstacle, i});
    }
    return best;
}

void LevelEdit::Select(std::optional<EditSelection> element) {
    if (element) {
        const size_t count =
            element->kind == EditSelection::Kind::Fruit ? level_.fruits.size() : level_.obstacles.size();
        // An index past the end clears the selection, since other methods index the lists with it
        // unchecked.
        if (element->index >= count) element.reset();
    }
    selection_ = element;
}

// Must run before the level is touched, because it copies the state to return to. Past kMaxUndo
// the oldest step is dropped, and a new change makes the undone ones unreachable.
void LevelEdit::Begin() {
    undo_.push_back({level_, selection_});
    if (undo_.size() > kMaxUndo) undo_.erase(undo_.begin());
    redo_.clear();
}

void LevelEdit::ReplaceLevel(LevelData level) {
    Begin();
    // The incoming level keeps the current file label. Selecting again afterwards drops a
    // selection whose index the new level no longer has.
    level.file = level_.file;
    level_ = std::move(level);
    Select(selection_);
    Checked();
}

void LevelEdit::Checked() {
    // Goes up on undo and redo too, so a number noted earlier matches only while nothing has
    // changed since.
    ++revision_;
    currentText_ = WriteLevel(level_);
    problems_.clear();
    LevelData parsed;
    // Only the problem lines are wanted; the parsed level is thrown away.
    ParseLevel(currentText_, file_.empty() ? level_.file : Escaped(file_.string()), parsed, problems_);
}

// The pointer goes into one of the level's lists and is good only until that list grows, shrinks
// or is replaced.
Vector3* LevelEdit::SelectedPositionRef() {
    if (!selection_) return nullptr;
    if (selection_->kind == EditSelection::Kind::Fruit) return &level_.fruits[selection_->index].position;
    return &level_.obstacles[selection_->index].position;
}

std::optional<Vector3> LevelEdit::SelectedPosition() const {
    if (!selection_) return std::nullopt;
    return selection_->kind == EditSelection::Kind::Fruit ? level_.fruits[selection_->index].position
                                                          : level_.obstacles[selection_->index].position;
}

void LevelEdit::Place(const PaletteEntry& entry, float x, float z) {
    const size_t count =
        entry.kind == EditSelection::Kind::Fruit ? level_.fruits.size() : level_.obstacles.size();
    // Returns before Begin, so a full list costs no empty undo step.
    if (count >= kMaxLevelElements) return;
    Begin();
    // Entry 2 of the bounds is the lower y limit, so new elements stand on the floor.
    const Vector3 at{Snap(x), level_.bounds[2], Snap(z)};
    if (entry.kind == EditSelection::Kind::Fruit) {
        FruitPlacementData f;
        f.type = static_cast<FruitType>(entry.type);
        f.position = at;
        f.scale = 1.5f;  // fruits read best a little larger than their templates
        level_.fruits.push_back(f);
    } else {
        ObstaclePlacementData o;
        o.type = static_cast<ObstacleType>(entry.type);
        o.position = at;
        level_.obstacles.push_back(o);
    }
    // The count was taken before the push, so it is the new element's index: with three fruits
    // placed, the fourth gets 3.
    selection_ = EditSelection{entry.kind, count};
    Checked();
}

void LevelEdit::MoveSelected(float x, float z, bool newStep) {
    Vector3* p = SelectedPositionRef();
    // Compares snapped positions: on a grid of 0.5, dragging from 1.3 to 1.6 stays at 1.5 and
    // changes nothing.
    if (!p || (p->x == Snap(x) && p->z == Snap(z))) return;
    // Moves with newStep false join the step already begun, so one undo takes back a whole drag.
    if (newStep || undo_.empty()) Begin();
    p = SelectedPositionRef();
    // Kept for the route's shift: going from x 1 to 1.5 moves each route point by 0.5 as well.
    // Height does not change.
    const Vector3 from = *p;
    p->x = Snap(x);
    p->z = Snap(z);
    // A moving obstacle takes its route along.
    if (selection_->kind == EditSelection::Kind::Obstacle)
        for (Vector3& r : level_.obstacles[selection_->index].route) r = r + (*p - from);
    Checked();
}

void LevelEdit::TurnSelected(float degrees) {
    if (!selection_) return;
    Begin();
    Vector3& r = selection_->kind == EditSelection::Kind::Fruit
                     ? level_.fruits[selection_->index].rotation
                     : level_.obstacles[selection_->index].rotation;
    r.y = WrapDegrees(r.y + degrees);
    Checked();
}

void LevelEdit::ScaleSelected(float by) {
    if (!selection_) return;
    Begin();
    // The limits apply after rounding: 0.15 less 0.1 rounds to 0.05 and is raised to 0.1.
    float& s = selection_->kind == EditSelection::Kind::Fruit ? level_.fruits[selection_->index].scale
                                                              : level_.obstacles[selection_->index].scale;
    // Kept to hundredths so the file reads as a designer would write it.
    s = std::clamp(std::round((s + by) * 100.0f) / 100.0f, 0.1f, 5.0f);
    Checked();
}

void LevelEdit::DeleteSelected() {
    if (!selection_) return;
    Begin();
    if (selection_->kind == EditSelection::Kind::Fruit)
        level_.fruits.erase(level_.fruits.begin() + static_cast<long>(selection_->index));
    else
        level_.obstacles.erase(level_.obstacles.begin() + static_cast<long>(selection_->index));
    // The old index would now name the next element, or none at all.
    selection_.reset();
    Checked();
}

void LevelEdit::SetName(const std::string& name) {
    // As in the setters below, the value is taken untested, and whatever the loader objects to
    // turns up in the problems through Checked.
    Begin();
    level_.name = name;
    Checked();
}

void LevelEdit::SetMaxRopeLength(float length) {
    Begin();
    level_.maxRopeLength = length;
    Checked();
}

void LevelEdit::SetTheme(int theme) {
    Begin();
    level_.theme = theme;
    Checked();
}

void LevelEdit::SetLight(float light) {
    Begin();
    level_.light = light;
    Checked();
}

void LevelEdit::SetGift(bool gift) {
    Begin();
    level_.gift = gift;
    Checked();
}

bool LevelEdit::Undo() {
    if (undo_.empty()) return false;
    // The present state is stored before it is overwritten. Begin would not do here, as it clears
    // the redo stack.
    redo_.push_back({level_, selection_});
    level_ = std::move(undo_.back().level);
    selection_ = undo_.back().selection;
    undo_.pop_back();
    Checked();
    return true;
}

bool LevelEdit::Redo() {
    if (redo_.empty()) return false;
    // Pushed directly, since Begin would empty the very stack about to be read.
    undo_.push_back({level_, selection_});
    level_ = std::move(redo_.back().level);
    selection_ = redo_.back().selection;
    redo_.pop_back();
    Checked();
    return true;
}

bool LevelEdit::Save(std::vector<std::string>& why) {
    if (file_.empty()) {
        static const std::string noFile = "save: expected a file to save to, found none";
        why.push_back(noFile);
        return false;
    }
    if (!problems_.empty()) {
        // Replaces whatever the caller's list held, whereas the missing file above appends to it.
        why = problems_;
        return false;
    }
    if (!SaveLevelFile(file_, level_, why)) return false;
    // Reached only after a successful write, so a failed save leaves the earlier saved text in
    // place.
    savedText_ = currentText_;
    return true;
}

}  // namespace pulpline
