/*
 * Runs a button's handlers, reporting whether the click was accepted.
 */
#include "engine/ui/button.h"

namespace pulpline {

bool Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    onClick.Invoke();
    return true;
}

}  // namespace pulpline
