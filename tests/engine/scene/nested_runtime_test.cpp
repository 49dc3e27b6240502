// A runtime run in slices inside another's frame: while it runs it is current with a stream of its
// own, and the outer runtime and its random stream are as they were before and after.
#include <gtest/gtest.h>

#include "engine/object/game_object.h"
#include "engine/random/random.h"
#include "engine/scene/nested_runtime.h"
#include "engine/scene/runtime.h"
#include "engine/scene/runtime_local.h"

namespace pulpline {
namespace {

TEST(NestedRuntimeTest, RunsAsTheCurrentRuntimeAndLeavesTheOuterOneAsItWas) {
    RuntimeConfig outerConfig;
    outerConfig.seed = 7;
    Runtime outer(outerConfig);
    Rng alone(7);  // the outer stream, had nothing been nested
    EXPECT_EQ(Random::generator().NextU32(), alone.NextU32());

    std::vector<uint32_t> nestedDraws;
    {
        RuntimeConfig c;
        c.seed = 99;
        NestedRuntime nested(c);
        EXPECT_EQ(Runtime::Current(), &outer);
        EXPECT_EQ(Random::generator().NextU32(), alone.NextU32());
        for (int slice = 0; slice < 3; ++slice) {
            nested.Run([&](Runtime& rt) {
                EXPECT_EQ(Runtime::Current(), &rt);
                GameObject::Create("inside");
                rt.Frame(1.0f / 60.0f);
                nestedDraws.push_back(Random::generator().NextU32());
            });
            EXPECT_EQ(Runtime::Current(), &outer);
            EXPECT_EQ(Random::generator().NextU32(), alone.NextU32());
        }
    }
    EXPECT_EQ(Runtime::Current(), &outer);
    EXPECT_EQ(Random::generator().NextU32(), alone.NextU32());

    // The nested stream goes on from slice to slice as one stream.
    Rng own(99);
    for (const uint32_t d : nestedDraws) EXPECT_EQ(d, own.NextU32());
}

// What a singleton keeps class-wide: the nested runtime starts from the default and keeps its own
// value from slice to slice; the outer one never sees it.
RuntimeLocal<int> registered{-1};

TEST(NestedRuntimeTest, ClassWideValuesHaveOneCopyPerRuntime) {
    Runtime outer;
    *registered = 1;
    {
        NestedRuntime nested;
        nested.Run([](Runtime&) {
            EXPECT_EQ(*registered, -1);
            *registered = 2;
        });
        EXPECT_EQ(*registered, 1);
        nested.Run([](Runtime&) { EXPECT_EQ(*registered, 2); });
        *registered = 3;
    }
    EXPECT_EQ(*registered, 3);
    // A runtime nested later starts afresh: nothing of the first one is left parked.
    NestedRuntime again;
    again.Run([](Runtime&) { EXPECT_EQ(*registered, -1); });
    EXPECT_EQ(*registered, 3);
}

}  // namespace
}  // namespace pulpline
