#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/core/Random.h"

using namespace LumoraEngine;

namespace {

std::vector<u32> Draw(int n)
{
    std::vector<u32> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(Random());
    }
    return out;
}

} // namespace

TEST(Random, PublishedSequences)
{
    SetRandomSeed(1234);
    EXPECT_EQ(Draw(5), (std::vector<u32>{14070, 19511, 28459, 25105, 30795}));
    // Seeding with 0 gives state 1, the state before any seeding.
    SetRandomSeed(0);
    EXPECT_EQ(Draw(3), (std::vector<u32>{15496, 24200, 278}));
    SetRandomSeed(1234);
    EXPECT_NEAR(RandomUnit(), 0.4293954f, 1e-6f);
}

TEST(Random, SeedWrapsAt32Bits)
{
    // -1 + 1 wraps to state 0: the first value is the increment's bits 16 to 30.
    SetRandomSeed(-1);
    EXPECT_EQ(Random(), (1013904223u >> 16) & 0x7fffu);
    SetRandomSeed(2147483647);
    const u32 state = 2147483648u * 1664525u + 1013904223u;
    EXPECT_EQ(Random(), (state >> 16) & 0x7fffu);
}

// Every derived draw advances the state exactly once and is computed from that raw value.
TEST(Random, DerivedDrawsUseOneRawValueEach)
{
    SetRandomSeed(77);
    const std::vector<u32> raw = Draw(12);
    SetRandomSeed(77);
    EXPECT_EQ(RandomIndex(1000), raw[0] % 1000);
    EXPECT_EQ(RandomInt(7), raw[1] % 7);
    EXPECT_EQ(RandomInt64(-5), static_cast<i64>(raw[2]) % -5);
    EXPECT_EQ(RandomUInt64(3), raw[3] % 3u);
    EXPECT_EQ(RandomUnit(), static_cast<f32>(raw[4] / 32767.0));
    EXPECT_EQ(RandomSigned(), 2.0f * static_cast<f32>(raw[5] / 32767.0) - 1.0f);
    EXPECT_EQ(RandomRange(2.0f, 4.0f), 2.0f + static_cast<f32>(raw[6] / 32767.0) * 2.0f);
    EXPECT_EQ(RandomIntRange(5, 5), 5);
    EXPECT_EQ(RandomIntRange(-3, 3), -3 + static_cast<i32>(raw[8] % 7));
    EXPECT_EQ(RandomSpread(10.0f, 0.5f), 10.0f + (2.0f * static_cast<f32>(raw[9] / 32767.0) - 1.0f) * 0.5f);
    EXPECT_EQ(RandomBool(), raw[10] % 2 == 0);
    EXPECT_EQ(Random(), raw[11]);
}

TEST(Random, RangesAndEnds)
{
    SetRandomSeed(5);
    for (int i = 0; i < 70000; ++i) {
        EXPECT_LE(RandomIndex(100000), 32767u);
        const f32 u = RandomUnit();
        ASSERT_TRUE(u >= 0.0f && u <= 1.0f);
        const i32 r = RandomIntRange(-2, 2);
        ASSERT_TRUE(r >= -2 && r <= 2);
    }
    // A zero count draws and answers 0 rather than dividing by zero.
    SetRandomSeed(9);
    const u32 first = Random();
    SetRandomSeed(9);
    EXPECT_EQ(RandomIndex(0), 0u);
    EXPECT_EQ(RandomUInt64(0), 0u);
    EXPECT_EQ(RandomInt64(0), 0);
    SetRandomSeed(9);
    EXPECT_EQ(Random(), first);
}

TEST(Random, UnitHitsBothEnds)
{
    // Find seeds in the first steps that give raw 0 and raw 32767 and check the exact ends.
    bool sawZero = false;
    bool sawOne = false;
    SetRandomSeed(1);
    for (int i = 0; i < 2000000 && !(sawZero && sawOne); ++i) {
        const f32 u = RandomUnit();
        sawZero = sawZero || u == 0.0f;
        sawOne = sawOne || u == 1.0f;
    }
    EXPECT_TRUE(sawZero);
    EXPECT_TRUE(sawOne);
}

TEST(RandomDeathTest, UnseededStateIsOne)
{
    // A fresh process that has never seeded the generator.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool ok = Random() == 15496 && Random() == 24200 && Random() == 278;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
