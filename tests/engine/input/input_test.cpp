/*
 * Sets keys on the runtime's InputState and reads them back through the static Input calls,
 * checking that key codes and mouse buttons outside the known range read as not pressed, even
 * after an attempt to set one.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include "tests/support/recorder.h"

namespace pulpline::test {
namespace {

using InputTest = RuntimeTest;

TEST_F(InputTest, KeysOutsideTheKnownRangeReadAsNotPressed) {
    InputState& s = rt.input();
    s.SetKey(KeyCode::Space, true);
    s.SetKey(KeyCode::Count, true);  // ignored
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    for (KeyCode k : {KeyCode::Count, static_cast<KeyCode>(-1), static_cast<KeyCode>(1000)}) {
        EXPECT_FALSE(Input::GetKey(k));
        EXPECT_FALSE(Input::GetKeyDown(k));
    }
    EXPECT_FALSE(Input::GetMouseButton(3));
    EXPECT_FALSE(Input::GetMouseButtonDown(-1));
}

}  // namespace
}  // namespace pulpline::test
