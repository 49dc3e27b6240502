/*
 * Runs one animation task at a time on a reusable text object. InitText stores the text and
 * target, then starts the task at once if the object is active, or sets playOnActivation so that
 * OnEnable starts it. The target held when the task begins picks the branch: fly to it, or rise in
 * place. Both branches end by switching the object off and restoring the label's colour and full
 * scale for the next use.
 */
#include "game/ui/animated_text_effect_controller.h"

#include "engine/math/mathf.h"
#include "engine/object/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/scene/time.h"

namespace pulpline {

namespace {
constexpr float kRiseHeight = 8.0f;  // world units
constexpr float kArrivedSqrDistance = 0.1f;
constexpr float kShrinkSqrDistance = 3.0f;
}  // namespace

void AnimatedTextEffectController::OnEnable() {
    if (!tmp) tmp = GetComponentInChildren<WorldText>();
    if (!tmp) {
        // A text effect without a label is a broken template: take its holder out of play.
        if (Transform* parent = transform()->parent()) parent->gameObject()->SetActive(false);
        return;
    }
    if (firstActivation) {
        // The pool filling itself, not a request.
        firstActivation = false;
        return;
    }
    if (autoActivate || playOnActivation) Restart();
}

void AnimatedTextEffectController::InitText(const std::string& textValue, Transform* _targetToMove) {
    if (!tmp) tmp = GetComponentInChildren<WorldText>(true);
    if (WorldText* label = tmp.get()) label->text = textValue;
    targetToMove = _targetToMove;
    if (gameObject()->activeInHierarchy())
        Restart();
    else
        playOnActivation = true;
}

bool AnimatedTextEffectController::isAnimating() const {
    return animCor && Runtime::Current() && Runtime::Current()->scheduler().IsRunning(animCor);
}

void AnimatedTextEffectController::Restart() {
    // The old task must stop first, or two would move and scale the same object.
    if (animCor) StopTask(animCor);
    animCor = StartTask(Animation());
}

Task AnimatedTextEffectController::Animation() {
    Transform* t = transform();
    Color startColor = tmp ? tmp->color : Color::white();
    startColor.a = 1.0f;
    Color endColor = startColor;
    endColor.a = 0.0f;

    if (targetToMove) {
        // Fly into the target; the first pass tests the initial distance, so it always moves once.
        float d = 100.0f;
        do {
            const Transform* target = targetToMove.get();
            if (!target) break;  // the target went away mid-flight
            const float step = Time::deltaTime() * animSpeed;
            t->SetPosition(Vector3::MoveTowards(t->position(), target->position(), step));
            // d is still 100 in the first pass, so shrinking starts on the second pass at the
            // earliest. The limits are squared distances: 3 is about 1.73 units, 0.1 about 0.32.
            if (d < kShrinkSqrDistance)
                t->SetLocalScale(Vector3::MoveTowards(t->localScale(), Vector3::zero(), step));
            d = (t->position() - target->position()).sqrMagnitude();
            co_await NextFrame{};
        } while (d > kArrivedSqrDistance);
    } else {
        const Vector3 startPosition = t->position();
        const Vector3 endPosition = startPosition + Vector3{0.0f, kRiseHeight, 0.0f};
        float progress = 0.0f;
        while (progress < 1.0f) {
            progress += Time::deltaTime() * animSpeed;
            // With animSpeed 2 and frames of 0.3 s, progress goes 0.6, then 1.2, which is clamped
            // to 1 for the last frame.
            const float k = Mathf::Clamp01(progress);
            if (WorldText* label = tmp.get()) label->color = Color::Lerp(startColor, endColor, k);
            t->SetPosition(Vector3::Lerp(startPosition, endPosition, k));
            t->SetLocalScale(Vector3::Lerp(Vector3::one(), Vector3::zero(), k));
            co_await NextFrame{};
        }
    }

    // No await follows, so the resets below still run in this same pass after the switch-off.
    gameObject()->SetActive(false);
    if (WorldText* label = tmp.get()) label->color = startColor;
    t->SetLocalScale(Vector3::one());
    playOnActivation = false;
}

}  // namespace pulpline
