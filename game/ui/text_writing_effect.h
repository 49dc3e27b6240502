// TextWritingEffect: types a text into a label one character at a time (a typewriter). A new WriteText
// replaces the typing in progress. A scene-bound singleton registered on creation.
#pragma once

#include <string>

#include "engine/tasks/task.h"
#include "engine/ui/text_label.h"
#include "game/core/mono_singleton.h"

namespace pulpline {

class TextWritingEffect : public Cloneable<TextWritingEffect, MonoSingleton<TextWritingEffect>> {
  public:
    float delayBetweenCharacters = 0.1f;  // seconds

    void Init() override;
    // Types `fullText` into `displayText`, `overrideDefaultDelay` seconds apart (exactly -1: the
    // default delay). One character is one UTF-8 encoded code point, never a part of one.
    void WriteText(TextLabel* displayText, const std::string& fullText, float overrideDefaultDelay);

  private:
    static Task Typing(Ref<TextLabel> label, std::string fullText, float delay);

    TaskHandle textWritingCor;
};

}  // namespace pulpline
