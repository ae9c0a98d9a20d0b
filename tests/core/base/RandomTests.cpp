/*
 * Compares the generator with the standard library's MT19937 engine and checks how the range
 * helpers map its raw 32-bit outputs. Generators that start equal stay in step as long as each
 * call consumes one output, and the formula tests depend on that. For the ends of a range a chosen
 * raw output is written into the state through Untemper, so the tests need not wait for it to
 * occur.
 */
#include "core/base/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

using namespace Orvel::Core;

namespace
{

// Inverse of the MT19937 output tempering, so that a test can place a chosen
// output at the generator's index.
uint32_t Untemper(uint32_t y)
{
    // The tempering steps are undone in reverse order. This shift and the next masked one are
    // their own inverses, because applying either twice pushes the extra bits out of the word.
    y ^= y >> 18;
    y ^= (y << 15) & 0xEFC60000u;
    uint32_t x = y;
    // The lowest 7 bits are right at the start and each pass corrects 7 more, so five passes cover
    // all 32.
    for (int i = 0; i < 5; ++i)
        x = y ^ ((x << 7) & 0x9D2C5680u);
    y = x;
    // Here the top 11 bits are right at first and each pass adds 11 more.
    for (int i = 0; i < 3; ++i)
        x = y ^ (x >> 11);
    return x;
}

// A seeded generator whose next output is `output`.
RandomGenerator GeneratorAbout(uint32_t output)
{
    RandomGenerator generator;
    SeedRandomGenerator(generator, 1u);
    NextRandom(generator);
    // Index and word are set together: the next draw reads state[10], and tempering turns it back
    // into the chosen output.
    generator.index = 10;
    generator.state[10] = Untemper(output);
    return generator;
}

} // namespace

TEST(RandomGenerator, UnseededGeneratorFollowsTheReferenceSequenceOfSeed5489)
{
    RandomGenerator generator;
    const uint32_t first[] = {3499211612u, 581869302u, 3890346734u, 3586334585u, 545404204u};
    for (uint32_t expected : first)
        EXPECT_EQ(NextRandom(generator), expected);

    // Walk on past many regenerations of the state, step by step with the
    // standard library's engine.
    std::mt19937 reference;
    RandomGenerator same;
    uint32_t last = 0;
    for (int i = 1; i <= 10000; ++i)
    {
        last = NextRandom(same);
        ASSERT_EQ(last, reference()) << "output " << i;
    }
    // The C++ standard names this value as the 10000th output of a default-constructed mt19937.
    // The state holds 624 words, so the walk refills it many times.
    EXPECT_EQ(last, 4123659995u);
}

TEST(RandomGenerator, ExplicitSeedsMatchTheStandardEngine)
{
    for (uint32_t seed : {0u, 1u, 5489u, 0xFFFFFFFFu})
    {
        RandomGenerator generator;
        SeedRandomGenerator(generator, seed);
        std::mt19937 reference(seed);
        // 1500 outputs go past two refills of the 624-word state.
        for (int i = 0; i < 1500; ++i)
            ASSERT_EQ(NextRandom(generator), reference()) << "seed " << seed << " output " << i;
    }
}

TEST(RandomGenerator, InitialisedGeneratorsDiffer)
{
    RandomGenerator a;
    RandomGenerator b;
    InitRandomGenerator(a);
    InitRandomGenerator(b);
    EXPECT_NE(a.index, RandomGenerator::kUnseeded);
    // Equal 32-bit seeds are possible but one in 2^32; equal 4-word runs are not.
    int equal = 0;
    for (int i = 0; i < 4; ++i)
        equal += NextRandom(a) == NextRandom(b) ? 1 : 0;
    EXPECT_LT(equal, 4);
}

TEST(RandomRanges, FollowTheirFormulasOnTheReferenceSequence)
{
    // All four are unseeded and so follow the same sequence. Each helper must use exactly one
    // output per call, or its generator would drift away from values. The first output,
    // 3499211612, leaves 4 when divided by 19, so the first int is -7 + 4 = -3.
    RandomGenerator values;
    RandomGenerator ints;
    RandomGenerator floats;
    RandomGenerator doubles;
    for (int i = 0; i < 2000; ++i)
    {
        const uint32_t r = NextRandom(values);
        EXPECT_EQ(RandomInt(ints, -7, 12), -7 + static_cast<int>(r % 19u));
        EXPECT_EQ(RandomFloat(floats, -1.0f, 3.0f), static_cast<float>(r) * (1.0f / 4294967296.0f) * 4.0f - 1.0f);
        EXPECT_EQ(RandomDouble(doubles, 2.0, 5.0), static_cast<double>(r) * (1.0 / 4294967295.0) * 3.0 + 2.0);
    }
}

TEST(RandomRanges, StayInsideTheirBounds)
{
    RandomGenerator generator;
    InitRandomGenerator(generator);
    for (int i = 0; i < 10000; ++i)
    {
        // The upper bound is excluded for ints, so the range 0 to 1 yields only 0. For doubles it
        // is included.
        const int n = RandomInt(generator, -3, 4);
        EXPECT_GE(n, -3);
        EXPECT_LT(n, 4);
        EXPECT_EQ(RandomInt(generator, 0, 1), 0);
        const double d = RandomDouble(generator, -0.5, 0.25);
        EXPECT_GE(d, -0.5);
        EXPECT_LE(d, 0.25);
        EXPECT_EQ(RandomDouble(generator, 1.5, 1.5), 1.5);
    }
}

TEST(RandomRanges, ExtremeOutputsGiveTheEndsOfTheRange)
{
    for (uint32_t output : {0u, 1u, 0x80000000u, 0xFFFFFFFFu})
    {
        RandomGenerator generator = GeneratorAbout(output);
        ASSERT_EQ(NextRandom(generator), output);
    }

    RandomGenerator low = GeneratorAbout(0u);
    EXPECT_EQ(RandomDouble(low, 2.0, 8.0), 2.0);
    RandomGenerator high = GeneratorAbout(0xFFFFFFFFu);
    EXPECT_EQ(RandomDouble(high, 2.0, 8.0), 8.0);
    RandomGenerator bottom = GeneratorAbout(0u);
    EXPECT_EQ(RandomFloat(bottom, -1.0f, 1.0f), -1.0f);
    RandomGenerator top = GeneratorAbout(0xFFFFFFFFu);
    EXPECT_EQ(RandomInt(top, 0, 10), 5); // 4294967295 mod 10
}

TEST(RandomRanges, EmptyOrReversedIntRangeGivesTheLowerValue)
{
    RandomGenerator generator;
    // In the last row the difference of the bounds does not fit an int, so the order has to be
    // checked before any width is used.
    const int cases[][2] = {{5, 5}, {5, 4}, {0, -1}, {INT32_MAX, INT32_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(RandomInt(generator, c[0], c[1]), c[0]);
}

TEST(RandomRanges, FullIntRangeDoesNotOverflow)
{
    RandomGenerator values;
    RandomGenerator ints;
    for (int i = 0; i < 100; ++i)
    {
        const uint32_t r = NextRandom(values);
        const int n = RandomInt(ints, INT32_MIN, INT32_MAX);
        // The width is 0xFFFFFFFF and the sum is formed unsigned, where wrapping is defined. The
        // largest remainder, 0xFFFFFFFE, gives INT32_MAX - 1, so the upper bound stays excluded.
        EXPECT_EQ(static_cast<uint32_t>(n), 0x80000000u + r % 0xFFFFFFFFu);
    }
}
