// EffectsManager: the pool of every effect the game plays at a place (juice bursts, confetti, the bomb's
// explosion, fireworks, floating texts), keyed by EffectType. It clones effectPerType of each template
// when it is created, hands out the first free (inactive) clone on request, grows by one clone when a
// type runs out, and never shrinks (a ClonePool). Effects go back by switching themselves off when they have
// played. For the two text types it hands the text to the clone's AnimatedTextEffectController.
//
// A singleton with its own creation step (the pool fills there); registration happens at the first
// instance() lookup. Its registration on creation never runs, so nothing keeps it alive across scene
// loads and it needs no Init of its own. Build it on an inactive object, set effectModels, then
// activate it.
#pragma once

#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/object/ref.h"
#include "game/core/effect_type.h"
#include "game/core/mono_singleton.h"
#include "game/utils/clone_pool.h"

namespace pulpline {

struct EffectModel {
    EffectType effectType = EffectType::Confetti;
    Ref<GameObject> obj;  // the template (template records) or the clone (pool records)
    // A clone's controller: the first AnimatedTextEffectController on the clone's own object, else the
    // first component there after its Transform. Empty in template records.
    Ref<Component> effectController;
};

class EffectsManager : public Cloneable<EffectsManager, MonoSingleton<EffectsManager>> {
  public:
    int effectPerType = 3;                  // clones made per template when the pool fills
    std::vector<EffectModel> effectModels;  // templates, each type at most once, cloned in list order

    void Awake() override;

    // A free effect of `type`, placed at `atPos` with world Euler angles `rot` (degrees), moved under
    // `parent` when given (keeping its pose) and activated; the text types also start their text.
    // `value` is not used. Returns nullptr when the pool has no template of `type`.
    GameObject* RequestEffect(EffectType type, Vector3 atPos, Vector3 rot, Transform* parent,
                              const std::string& textValue, float value, Transform* targetToMove);

    // The clones of one type, in creation order (empty when there are none).
    const std::vector<EffectModel>& spawned(EffectType type) const;

  private:
    // Finds a new clone's controller.
    struct FindController {
        void operator()(EffectModel& record, GameObject& clone) const;
    };

    void InitEffects();

    ClonePool<EffectModel, &EffectModel::effectType, &EffectModel::obj> spawnedEffects;
};

}  // namespace pulpline
