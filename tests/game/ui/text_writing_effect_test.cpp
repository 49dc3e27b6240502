// TextWritingEffect: one character per delay, a new text restarting the typing, and the end when the
// label goes away.
#include "game/ui/text_writing_effect.h"

#include <gtest/gtest.h>

#include "engine/object/game_object.h"
#include "engine/ui/rect_transform.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

// Half of a 0.1 delay, so a typing at that delay adds a character on every second step.
constexpr float kDt = 0.05f;

class TextWritingEffectTest : public RuntimeTest {
  protected:
    TextWritingEffectTest() {
        writer = GameObject::Create("TextWritingEffect")->AddComponent<TextWritingEffect>();
        label = GameObject::Create("Label")->AddComponent<Text>();
        label->text = "old";
        Step(1, kDt);
    }
    TextWritingEffect* writer;
    Text* label;
};

TEST_F(TextWritingEffectTest, TypesOneCharacterPerDelay) {
    // The first character replaces "old" inside the call, b follows at 0.1 and c at 0.2. One more
    // delay runs after c, so the task ends at 0.3.
    writer->WriteText(label, "abc", 0.1f);
    EXPECT_EQ(label->text, "a");
    Step(1, kDt);
    EXPECT_EQ(label->text, "a");
    Step(1, kDt);
    EXPECT_EQ(label->text, "ab");
    Step(2, kDt);
    EXPECT_EQ(label->text, "abc");
    Step(2, kDt);  // the last wait
    EXPECT_EQ(label->text, "abc");
    EXPECT_EQ(rt.scheduler().runningCount(), 0);
}

TEST_F(TextWritingEffectTest, MinusOneUsesTheDefaultDelayAndANewTextRestarts) {
    writer->delayBetweenCharacters = 0.2f;
    writer->WriteText(label, "abc", -1.0f);
    // Four steps make 0.2, one default delay. A delay of 0.1 would already have given "abc".
    Step(4, kDt);
    EXPECT_EQ(label->text, "ab");
    writer->WriteText(label, "xyz", 0.1f);  // from an empty label again
    EXPECT_EQ(label->text, "x");
    // These 0.4 seconds also pass the moment when the first typing would have added its c, so a
    // typing left running would show.
    Step(8, kDt);
    EXPECT_EQ(label->text, "xyz");
}

TEST_F(TextWritingEffectTest, MultiByteCharactersAreTypedWhole) {
    writer->WriteText(label, "\xC3\xA9t\xC3\xA9", 0.1f);  // "été"
    EXPECT_EQ(label->text, "\xC3\xA9");
    Step(2, kDt);
    EXPECT_EQ(label->text, "\xC3\xA9t");
}

TEST_F(TextWritingEffectTest, StopsWhenTheLabelIsDestroyed) {
    writer->WriteText(label, "abcdef", 0.1f);
    // The label pointer dangles from here on, so only the scheduler is checked.
    DestroyImmediate(label->gameObject());
    Step(10, kDt);
    EXPECT_EQ(rt.scheduler().runningCount(), 0);
}

}  // namespace
}  // namespace pulpline::test
