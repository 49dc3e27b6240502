/*
 * Keeps the runtime's list of world labels current, adding a label on enable and removing it on
 * disable.
 */
#include "engine/ui/text_label.h"

#include <algorithm>

namespace pulpline {

void WorldText::OnEnable() {
    if (Runtime* rt = Runtime::Current()) {
        auto& list = rt->Service<WorldTextList>().labels;
        // The search keeps a label from being listed twice.
        if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
    }
}

void WorldText::OnDisable() {
    if (Runtime* rt = Runtime::Current()) {
        auto& list = rt->Service<WorldTextList>().labels;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

}  // namespace pulpline
