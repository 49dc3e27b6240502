// FruitDebrisPool: the table naming, for each fruit type, the template of one piece of its debris. It
// clones nothing; a fruit explosion clones the pieces itself.
#pragma once

#include <vector>

#include "engine/object/component.h"
#include "game/elements/element_records.h"

namespace pulpline {

class FruitDebrisPool : public Cloneable<FruitDebrisPool> {
  public:
    std::vector<FruitDebrisModel> fruitDebrisModels;

    // The first entry's template for `fruitType`, in list order; null when there is none.
    GameObject* GetDebrisModel(FruitType fruitType) const;
};

}  // namespace pulpline
