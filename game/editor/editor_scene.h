// The editor scene: the level seen from straight above, framed on the character's box and the spool,
// its marks (editor_marks.h), the panel of the file, its fields and the loader's verdict at the top,
// and a toolbar of the editor's actions along the bottom for a finger.
#pragma once

#include <memory>

#include "engine/math/vector3.h"
#include "game/core/level_file.h"

namespace pulpline {

struct EditorSession;

void BuildEditorScene(const std::shared_ptr<EditorSession>& session);

// Where the editor's camera stands to show the whole box and the spool at `aspect` (width / height)
// with a vertical field of view of `fov` degrees, looking straight down.
Vector3 EditorCameraPosition(const LevelData& level, float aspect, float fov);

}  // namespace pulpline
