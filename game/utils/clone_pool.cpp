/*
 * Places and turns a switched-off clone before activating it, so it does not come on at its old
 * position.
 */
#include "game/utils/clone_pool.h"

#include "engine/math/vector3.h"
#include "engine/object/transform.h"

namespace pulpline {

void HandOutClone(GameObject& clone, Transform* parent, const Vector3* worldEuler) {
    Transform* t = clone.transform();
    t->SetParent(parent, true);
    t->SetLocalPosition(Vector3::zero());
    if (worldEuler) t->SetEulerAngles(*worldEuler);
    clone.SetActive(true);
}

}  // namespace pulpline
