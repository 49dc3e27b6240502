// EditorSession: what the level editor keeps across its scenes: the level being edited, the palette
// entry a tap places, where the view stands, the last message, and how to play the level as it stands.
// The editor scene and the play scene are rebuilt as the designer goes back and forth; this is not.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "game/editor/editor_marks.h"
#include "game/editor/level_edit.h"

namespace pulpline {

struct EditorSession {
    explicit EditorSession(LevelEdit e) : edit(std::move(e)) {}

    LevelEdit edit;
    size_t palette = 0;  // index into LevelEdit::Palette()
    std::string status;  // the last action's outcome, shown in the panel
    // Where the camera stood when the editor was left; none: framed on the level.
    std::optional<Vector3> cameraPosition;
    // Plays the level as it stands (with the autopilot when asked); set by whoever registers the
    // scenes. False when the level cannot be played (the loader refuses it).
    std::function<bool(bool autopilot)> play;
    // Back from playing to editing.
    std::function<void()> back;
    // Told of every save, with the file and its text (the browser offers it as a download).
    std::function<void(const std::string& file, const std::string& text)> saved;
    bool autoplaying = false;  // the level is being played by the autopilot
    // What the autopilot's last play showed, drawn in the editor too until the level changes.
    std::vector<Vector2> lastRoute;
    std::vector<HazardApproach> lastApproaches;
    int routeRevision = -1;  // the level's revision the route was planned on
};

}  // namespace pulpline
