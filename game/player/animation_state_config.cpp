/*
 * Looks a name up by using the enum value as table index, so the table must keep the enum's order
 * without gaps: Run is 3 and kNames[3] is "Run".
 */
#include "game/player/animation_state_config.h"

#include <iterator>

namespace pulpline {

const char* AnimationParameterName(AnimationParameter parameter) {
    static constexpr const char* kNames[] = {
        "Idle",  "Wait",    "Walk",    "Run",      "Jump",  "Cry",    "Angry",  "Happy",    "Laugh",
        "Sleep", "StandUp", "SitDown", "Exciting", "Climb", "Crouch", "Swim",   "Interact", "Dance",
        "Wave",  "Push",    "Pull",    "Block",    "Dodge", "Sneak",  "Sprint", "Speed",    "MovementType",
    };
    const int i = static_cast<int>(parameter);
    // The last valid index is 26; 27 or -1 gives the empty string.
    return i >= 0 && i < static_cast<int>(std::size(kNames)) ? kNames[i] : "";
}

}  // namespace pulpline
