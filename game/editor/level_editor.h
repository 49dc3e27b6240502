// LevelEditor: the editor scene's input and view. A tap on an element selects it and a drag moves it
// (snapped to the grid); a tap on free floor places the palette's kind there. Keys and the toolbar's
// buttons do the rest (see Action). The level's fields are edited in the panel: Up and Down pick a
// field, Left and Right change it. The marks are rebuilt when the level changes, the level file is
// looked at every quarter second (a rewrite on disk is taken in), and the panel shows the file, the
// fields, the selection and the loader's verdict. The mouse wheel zooms the view and the right or
// middle button drags it; the view is kept while the level is played.
#pragma once

#include <memory>
#include <optional>

#include "engine/math/vector3.h"
#include "engine/object/ref.h"
#include "engine/render/camera.h"
#include "engine/ui/text_label.h"
#include "game/core/file_watch.h"
#include "game/editor/editor_session.h"

namespace pulpline {

class GameObject;

class LevelEditor : public Cloneable<LevelEditor> {
  public:
    enum class Action {
        PreviousKind,
        NextKind,
        TurnLeft,
        TurnRight,
        Bigger,
        Smaller,
        Delete,
        Undo,
        Redo,
        Grid,
        Play,
        Autoplay,
        Save,
        PreviousField,
        NextField,
        FieldLess,
        FieldMore,
        Deselect,
    };
    // The fields the panel edits, in its order.
    enum class Field { RopeCap, Theme, Light, Gift, Count };
    static constexpr float kLookInterval = 0.25f;  // seconds between looks at the file
    // How high above the floor the view may stand, world units.
    static constexpr float kMinViewHeight = 4.0f, kMaxViewHeight = 120.0f;

    std::shared_ptr<EditorSession> session;
    Ref<Camera> camera;
    Ref<Text> panel;
    Ref<GameObject> marks;

    void Start() override;
    void Update() override;

    void Act(Action action);
    // The floor point under a screen pixel (y = the floor's height); none when the view misses it.
    std::optional<Vector3> FloorAt(Vector2 pixel) const;

  private:
    void HandleView();
    void HandlePointer();
    void HandleKeys();
    void LookAtFile();
    void Redraw();
    void RefreshPanel();
    void ChangeField(int direction);

    FileWatch watch_;
    float sinceLook_ = 0.0f;
    int drawnRevision_ = -1;
    bool dragging_ = false;
    bool dragMoved_ = false;
    Vector3 grab_;  // the drag's offset from the selection's position
    Field field_ = Field::RopeCap;
    std::string shownPanel_;
    std::string shownProblem_;  // the loader's first line last told
};

}  // namespace pulpline
