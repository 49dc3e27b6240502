/*
 * Rescales a flame each frame from the scale captured in Awake, so the changes never add up.
 */
#include "game/effects/flame_flicker.h"

#include <cmath>

#include "engine/object/transform.h"
#include "engine/scene/time.h"

namespace pulpline {

void FlameFlicker::Awake() { rest_ = transform()->localScale(); }

void FlameFlicker::LateUpdate() {
    const float t = Time::time() * speed + phase;
    // The weights sum to 1, so with lengthAmount 0.14 the factor stays between 0.86 and 1.14.
    const float along =
        1.0f + lengthAmount * (0.6f * std::sin(t * 17.3f) + 0.4f * std::sin(t * 29.1f + 1.1f));
    const float across =
        1.0f + widthAmount * (0.6f * std::sin(t * 13.7f + 0.4f) + 0.4f * std::sin(t * 23.9f + 2.3f));
    transform()->SetLocalScale({rest_.x * across, rest_.y * along, rest_.z * across});
}

}  // namespace pulpline
