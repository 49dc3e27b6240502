/*
 * Turns pointer, wheel and key input into calls on the session's LevelEdit, then shows the outcome
 * as marks in the scene and text in a panel. Update drives it once a frame: view first, then
 * pointer and keys, a periodic look at the level file, a redraw if needed, and the panel last. The
 * input handlers do not ask for a redraw; they change the edit, and Update notices that its
 * revision differs from the one last drawn. The session also carries the palette index and the
 * status line, which the handlers write and the panel reads. The private steps use the session
 * unchecked, relying on Update and Act to return early without one.
 */
#include "game/editor/level_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/input/input.h"
#include "engine/log/escaped.h"
#include "engine/log/log.h"
#include "engine/math/mathf.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/scene/runtime.h"
#include "engine/scene/time.h"
#include "engine/ui/ui_input.h"
#include "game/core/level_file_reader.h"
#include "game/core/level_file_writer.h"
#include "game/editor/editor_marks.h"

namespace pulpline {

namespace {

// Indexes the level's lists directly, so the element must still exist in this very level; a
// selection left over from a longer list would read past the end.
std::string ElementName(const LevelData& level, const EditSelection& e) {
    if (e.kind == EditSelection::Kind::Fruit)
        return "fruits[" + std::to_string(e.index) + "] " + std::string(ToString(level.fruits[e.index].type));
    return "obstacles[" + std::to_string(e.index) + "] " +
           std::string(ToString(level.obstacles[e.index].type));
}

}  // namespace

// A level without a file leaves watch_ with no files, which LookAtFile takes as nothing to do.
void LevelEditor::Start() {
    if (session && !session->edit.file().empty()) watch_ = FileWatch({session->edit.file()});
}

// Cuts the pixel's view ray with the horizontal plane at the floor's height. With the ray starting
// at y = 20, the floor at 0 and direction.y = -0.8, t is (0 - 20) / -0.8 = 25, and the point lies
// 25 directions along the ray.
std::optional<Vector3> LevelEditor::FloorAt(Vector2 pixel) const {
    const Camera* c = camera.get();
    if (!c || !session) return std::nullopt;
    Vector3 origin, direction;
    c->ScreenPointToRay(pixel, origin, direction);
    const float floorY = session->edit.level().bounds[2];
    // A ray almost level with the floor would make the division below blow up.
    if (std::abs(direction.y) < 1e-6f) return std::nullopt;
    const float t = (floorY - origin.y) / direction.y;
    // Zero or negative t puts the floor at or behind the ray's start, where the pixel does not
    // show it.
    if (t <= 0.0f) return std::nullopt;
    return origin + direction * t;
}

// The order matters: the view moves before the pointer is read, so FloorAt casts from this frame's
// camera, and edits and file reloads come before the revision test, so they are drawn in the same
// frame.
void LevelEditor::Update() {
    if (!session) return;
    HandleView();
    // Kept for the way back from playing (the camera may be gone by the time the scene is).
    if (const Camera* c = camera.get()) session->cameraPosition = c->transform()->position();
    HandlePointer();
    HandleKeys();
    sinceLook_ += Time::unscaledDeltaTime();
    if (sinceLook_ >= kLookInterval) {
        // Starts again from zero instead of subtracting the interval, so one long frame leads to a
        // single look and not to several in a row.
        sinceLook_ = 0.0f;
        LookAtFile();
    }
    // drawnRevision_ starts at -1 and the edit's count at 0, so the first frame draws even an
    // untouched level. Several edits in one frame cost one redraw.
    if (drawnRevision_ != session->edit.revision()) {
        // A rule just broken is told once, with the loader's own line.
        const std::vector<std::string>& problems = session->edit.problems();
        if (!problems.empty() && (shownProblem_.empty() || shownProblem_ != problems.front()))
            Log::Warning(problems.front());
        // Remembering the first line keeps further edits quiet while it stays the same. A level
        // without problems clears it, so the same line coming back later is logged again.
        shownProblem_ = problems.empty() ? std::string() : problems.front();
        Redraw();
    }
    RefreshPanel();
}

void LevelEditor::HandleView() {
    Camera* c = camera.get();
    if (!c) return;
    const InputState& in = Input::state();
    Transform* t = c->transform();
    Vector3 p = t->position();
    // Zoom works on the height above the floor, not on raw y: each wheel unit multiplies it by
    // 0.9, so 20 units up becomes 16.2 after a scroll of 2. The clamp applies to that height as
    // well.
    const float floorY = session->edit.level().bounds[2];
    // The wheel zooms; the right or middle button drags the floor along.
    if (in.scrollDelta != 0.0f)
        p.y = floorY +
              std::clamp((p.y - floorY) * std::pow(0.9f, in.scrollDelta), kMinViewHeight, kMaxViewHeight);
    if ((in.mouseHeld[1] || in.mouseHeld[2]) && (in.mouseDelta.x != 0.0f || in.mouseDelta.y != 0.0f)) {
        // The view's extent at the floor's distance, divided by the screen's height in pixels: 10
        // units up with a 60 degree field of view shows about 11.5 units, so 1000 pixels give
        // about 0.0115 each. It uses p.y after any zoom of this frame. The lower bound of 1 avoids
        // dividing by a zero height.
        const float unitsPerPixel = 2.0f * (p.y - floorY) * std::tan(0.5f * c->fieldOfView * Mathf::Deg2Rad) /
                                    std::max(1.0f, static_cast<float>(Runtime::Current()->screenHeight()));
        // The camera moves against the mouse, which makes the floor appear to follow it.
        p.x -= in.mouseDelta.x * unitsPerPixel;
        p.z -= in.mouseDelta.y * unitsPerPixel;
    }
    if (p.x != t->position().x || p.y != t->position().y || p.z != t->position().z) t->SetPosition(p);
}

// A press selects or places and starts a drag, later held frames move the selection, and the
// release ends it. Only the press asks whether the pointer is over the UI, so a drag begun on the
// floor carries on across a panel.
void LevelEditor::HandlePointer() {
    const InputState& in = Input::state();
    LevelEdit& edit = session->edit;
    UiInput& ui = UiInput::Current();
    ui.Process();
    if (in.pointerDown && !ui.pointerOverUi()) {
        const std::optional<Vector3> at = FloorAt(in.pointerPosition);
        if (!at) return;
        if (const std::optional<EditSelection> hit = edit.ElementAt(at->x, at->z)) {
            edit.Select(hit);
            // Keeps the element from jumping its centre to the pointer. For an element at x = 2
            // pressed at x = 2.2 the offset is -0.2, so a pointer at 3.2 asks for x = 3. Reading
            // the position relies on the selection just made.
            grab_ = *edit.SelectedPosition() - *at;
            session->status = "selected " + ElementName(edit.level(), *hit);
        } else {
            // The index is used unchecked; Act keeps it in range by wrapping it with the palette's
            // size.
            const PaletteEntry& entry = LevelEdit::Palette()[session->palette];
            edit.Place(entry, at->x, at->z);
            grab_ = *edit.SelectedPosition() - *at;
            session->status = "placed " + LevelEdit::PaletteName(entry);
        }
        dragging_ = true;
        // Lets the first move of this drag open its own undo step, apart from the placing or the
        // previous drag.
        dragMoved_ = false;
        return;
    }
    if (dragging_ && in.pointerHeld) {
        if (const std::optional<Vector3> at = FloorAt(in.pointerPosition)) {
            const Vector3 to = *at + grab_;
            const int before = edit.revision();
            // The whole drag is one undo step.
            edit.MoveSelected(to.x, to.z, !dragMoved_);
            // A move that left the revision alone does not count as the first. Otherwise the next
            // one would join whatever step came before the drag.
            dragMoved_ = dragMoved_ || edit.revision() != before;
        }
    }
    if (in.pointerUp) dragging_ = false;
}

void LevelEditor::HandleKeys() {
    const bool shift = Input::GetKey(KeyCode::LeftShift);
    struct Binding {
        KeyCode key;
        Action action, shifted;
    };
    // Each row gives the action without and with left Shift; only Tab and Z differ. Keys pressed
    // in the same frame all act, in the table's order.
    static constexpr Binding bindings[] = {
        {KeyCode::Tab, Action::NextKind, Action::PreviousKind},
        {KeyCode::Q, Action::TurnLeft, Action::TurnLeft},
        {KeyCode::E, Action::TurnRight, Action::TurnRight},
        {KeyCode::R, Action::Bigger, Action::Bigger},
        {KeyCode::F, Action::Smaller, Action::Smaller},
        {KeyCode::X, Action::Delete, Action::Delete},
        {KeyCode::Backspace, Action::Delete, Action::Delete},
        {KeyCode::Z, Action::Undo, Action::Redo},
        {KeyCode::C, Action::Redo, Action::Redo},
        {KeyCode::S, Action::Grid, Action::Grid},
        {KeyCode::Space, Action::Play, Action::Play},
        {KeyCode::A, Action::Autoplay, Action::Autoplay},
        {KeyCode::Return, Action::Save, Action::Save},
        {KeyCode::UpArrow, Action::PreviousField, Action::PreviousField},
        {KeyCode::DownArrow, Action::NextField, Action::NextField},
        {KeyCode::LeftArrow, Action::FieldLess, Action::FieldLess},
        {KeyCode::RightArrow, Action::FieldMore, Action::FieldMore},
        {KeyCode::Escape, Action::Deselect, Action::Deselect},
    };
    for (const Binding& b : bindings)
        if (Input::GetKeyDown(b.key)) Act(shift ? b.shifted : b.action);
}

void LevelEditor::Act(Action action) {
    if (!session) return;
    LevelEdit& edit = session->edit;
    const size_t kinds = LevelEdit::Palette().size();
    switch (action) {
        case Action::PreviousKind:
            // The index is unsigned, so the size is added before taking 1 away: with 9 kinds, 0
            // becomes (0 + 9 - 1) % 9 = 8.
            session->palette = (session->palette + kinds - 1) % kinds;
            break;
        case Action::NextKind:
            session->palette = (session->palette + 1) % kinds;
            break;
        case Action::TurnLeft:
            edit.TurnSelected(-LevelEdit::kTurnStep);
            break;
        case Action::TurnRight:
            edit.TurnSelected(LevelEdit::kTurnStep);
            break;
        case Action::Bigger:
            edit.ScaleSelected(LevelEdit::kScaleStep);
            break;
        case Action::Smaller:
            edit.ScaleSelected(-LevelEdit::kScaleStep);
            break;
        case Action::Delete:
            edit.DeleteSelected();
            break;
        case Action::Undo:
            session->status = edit.Undo() ? "undone" : "nothing to undo";
            break;
        case Action::Redo:
            session->status = edit.Redo() ? "redone" : "nothing to redo";
            break;
        case Action::Grid:
            // Switching back on restores the default, not the earlier spacing: a grid of 0.5 goes
            // to off and then to 0.25.
            edit.SetGrid(edit.grid() > 0.0f ? 0.0f : LevelEdit::kDefaultGrid);
            break;
        case Action::Play:
        case Action::Autoplay:
            // The callback may be unset, and its false means play did not start; both end in the
            // status line. Its argument is true for autoplay.
            if (!session->play || !session->play(action == Action::Autoplay))
                session->status =
                    "cannot play: " + (edit.problems().empty() ? std::string("no level to play")
                                                               : WithoutFileLabel(edit.problems()[0]));
            break;
        case Action::Save: {
            std::vector<std::string> why;
            const std::string file = Escaped(edit.file().string());
            if (edit.Save(why)) {
                session->status = "saved";
                Log::Info(file + ": saved");
                if (session->saved) session->saved(edit.file().string(), WriteLevel(edit.level()));
            } else {
                session->status = "not saved: " + (why.empty() ? std::string() : WithoutFileLabel(why[0]));
                Log::Warning(file + ": not saved, the loader refuses it: " +
                             (why.empty() ? std::string() : WithoutFileLabel(why[0])));
            }
            break;
        }
        case Action::PreviousField:
            // Count serves as the modulus, so it must stay last in the enum. Stepping back from
            // RopeCap gives (0 + 4 - 1) % 4 = 3, which is Gift.
            field_ = static_cast<Field>((static_cast<int>(field_) + static_cast<int>(Field::Count) - 1) %
                                        static_cast<int>(Field::Count));
            break;
        case Action::NextField:
            field_ = static_cast<Field>((static_cast<int>(field_) + 1) % static_cast<int>(Field::Count));
            break;
        case Action::FieldLess:
            ChangeField(-1);
            break;
        case Action::FieldMore:
            ChangeField(1);
            break;
        case Action::Deselect:
            edit.Select(std::nullopt);
            break;
    }
}

// Expects -1 or 1 and scales each field's own step by it. Gift has two values, so either direction
// flips it.
void LevelEditor::ChangeField(int direction) {
    LevelEdit& edit = session->edit;
    const LevelData& l = edit.level();
    const float d = static_cast<float>(direction);
    switch (field_) {
        case Field::RopeCap:
            edit.SetMaxRopeLength(l.maxRopeLength + 0.5f * d);
            break;
        case Field::Theme:
            edit.SetTheme(std::max(0, l.theme + direction));
            break;
        case Field::Light:
            // Rounding to tenths stops float error from building up over repeated presses, and
            // brings an odd value onto the steps: 0.72 goes up to 0.8.
            edit.SetLight(std::round((l.light + 0.1f * d) * 10.0f) / 10.0f);
            break;
        case Field::Gift:
            edit.SetGift(!l.gift);
            break;
        case Field::Count:
            break;
    }
}

void LevelEditor::LookAtFile() {
    if (watch_.files().empty() || watch_.Look().empty()) return;
    LevelEdit& edit = session->edit;
    const std::string label = Escaped(edit.file().string());
    std::vector<std::string> problems;
    std::string text;
    LevelData level;
    // Parsing is tried only after a successful read and fills a local level, so a half-written or
    // broken file cannot disturb the one being edited.
    if (!ReadDataFile(edit.file(), label, text, problems) || !ParseLevel(text, label, level, problems)) {
        // The level as edited stays; the line says what is wrong with the file.
        session->status = "file not taken: " + WithoutFileLabel(problems.empty() ? "" : problems[0]);
        return;
    }
    // Our own save comes back unchanged.
    if (WriteLevel(level) == WriteLevel(edit.level())) return;
    // Reached only when the two levels differ in written form, so a file changed merely in layout
    // adds no undo step. Unsaved edits are replaced here, and Undo brings them back.
    edit.ReplaceLevel(std::move(level));
    session->status = "reloaded from the file";
}

void LevelEditor::Redraw() {
    // Recorded before the check for a root, so a missing one does not bring Redraw back every
    // frame.
    drawnRevision_ = session->edit.revision();
    GameObject* root = marks.get();
    if (!root) return;
    // The old marks go at the end of the frame; the new ones are built beside them.
    for (int i = root->transform()->childCount() - 1; i >= 0; --i)
        Destroy(root->transform()->GetChild(i)->gameObject());
    // All new marks hang under this one child, so the next redraw clears them by destroying the
    // root's children.
    GameObject* layer = GameObject::Create("Level", root->transform());
    BuildEditorMarks(*layer, session->edit);
    // The route belongs to the revision it was recorded for; after a further edit it no longer
    // matches and is left out.
    if (session->routeRevision == drawnRevision_)
        BuildRouteMarks(*layer, session->lastRoute, session->lastApproaches);
}

// Builds the whole text every frame and compares it with the last one shown, so changes to the
// status, field or palette appear without raising the revision.
void LevelEditor::RefreshPanel() {
    Text* text = panel.get();
    if (!text) return;
    const LevelEdit& edit = session->edit;
    const LevelData& l = edit.level();
    char rope[32], light[32], grid[32];
    std::snprintf(rope, sizeof rope, "%s", LevelNumber(l.maxRopeLength).c_str());
    std::snprintf(light, sizeof light, "%s", LevelNumber(l.light).c_str());
    std::snprintf(grid, sizeof grid, "%s", edit.grid() > 0.0f ? LevelNumber(edit.grid()).c_str() : "off");
    // Both prefixes are two characters long, so moving the marker between fields does not change
    // the line's length.
    auto mark = [this](Field f) { return field_ == f ? std::string("> ") : std::string("  "); };
    std::string s = Escaped(edit.file().filename().string()) + (edit.saved() ? "" : " (not saved)") +
                    "   \"" + l.name + "\"\n";
    s += mark(Field::RopeCap) + "rope cap " + rope + "  " + mark(Field::Theme) + "theme " +
         std::to_string(l.theme) + "  " + mark(Field::Light) + "light " + light + "  " + mark(Field::Gift) +
         "gift " + (l.gift ? "yes" : "no") + "\n";
    s +=
        "place: " + LevelEdit::PaletteName(LevelEdit::Palette()[session->palette]) + "   grid " + grid + "\n";
    if (const auto& sel = edit.selection()) {
        s += "selected: " + ElementName(l, *sel);
        const std::vector<std::string> own = edit.ProblemsOf(*sel);
        if (!own.empty()) s += "\n" + WithoutFileLabel(own[0]);
    } else {
        s += "nothing selected";
    }
    // Gives the count and only the first line, such as "2 problems: " followed by that line
    // without its file label.
    s += "\n" + (edit.problems().empty() ? std::string("the loader takes it")
                                         : std::to_string(edit.problems().size()) + " problem" +
                                               (edit.problems().size() > 1 ? "s: " : ": ") +
                                               WithoutFileLabel(edit.problems()[0]));
    if (!session->status.empty()) s += "\n" + session->status;
    // Only a changed text is handed to the label, so an idle editor frame allocates nothing new.
    if (s != shownPanel_) {
        shownPanel_ = s;
        text->text = s;
    }
}

}  // namespace pulpline
