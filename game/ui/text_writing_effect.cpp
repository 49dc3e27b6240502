/*
 * Types text through a single scheduler task: WriteText kills the one in progress before starting
 * another, and the task appends one code point, then waits.
 */
#include "game/ui/text_writing_effect.h"

#include "engine/scene/runtime.h"

namespace pulpline {

void TextWritingEffect::Init() {
    persistOnSceneLoad = false;
    MonoSingleton::Init();
}

void TextWritingEffect::WriteText(TextLabel* displayText, const std::string& fullText,
                                  float overrideDefaultDelay) {
    const float delay = overrideDefaultDelay == -1.0f ? delayBetweenCharacters : overrideDefaultDelay;
    Scheduler& scheduler = Runtime::Current()->scheduler();
    if (textWritingCor) scheduler.Kill(textWritingCor);
    textWritingCor = scheduler.Run(Typing(Ref<TextLabel>(displayText), fullText, delay));
}

// The text is taken by value because the task runs on after WriteText returns, when the caller's
// string may be gone.
Task TextWritingEffect::Typing(Ref<TextLabel> label, std::string fullText, float delay) {
    if (TextLabel* l = label.get()) l->text.clear();
    size_t i = 0;
    while (i < fullText.size()) {
        // One code point: its lead byte and the continuation bytes after it.
        size_t n = 1;
        while (i + n < fullText.size() && (static_cast<unsigned char>(fullText[i + n]) & 0xC0) == 0x80) ++n;
        TextLabel* l = label.get();
        // The label can be destroyed during a wait, so it is looked up again for each character
        // and typing ends once it is gone.
        if (!l) co_return;
        l->text.append(fullText, i, n);
        i += n;
        co_await WaitSeconds{delay};
    }
}

}  // namespace pulpline
