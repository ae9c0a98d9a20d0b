#pragma once

// The framework's 32-bit Mersenne Twister (MT19937) with range functions.
// A generator is not locked: it belongs to one thread at a time.

#include <cstdint>

namespace Orvel::Core
{

struct RandomGenerator
{
    static constexpr int kStateSize = 624;
    // Index value of a generator that has never been seeded.
    static constexpr int kUnseeded = kStateSize + 1;

    uint32_t state[kStateSize] = {};
    // At kStateSize or more the state is regenerated before the next output;
    // kUnseeded means that drawing first seeds with the standard value 5489.
    int index = kUnseeded;
};

// Marks the generator unseeded, then seeds it from the operating system's
// random source (SeedRandomGenerator).
void InitRandomGenerator(RandomGenerator& generator);

// Seeds from one 32-bit value of the operating system's random source (one
// random device per thread, created on first use), reduced modulo 4294967295.
void SeedRandomGenerator(RandomGenerator& generator);

// Seeds with a given value by the standard MT19937 recurrence, for reproducible
// sequences; seed 5489 gives the reference sequence of std::mt19937.
void SeedRandomGenerator(RandomGenerator& generator, uint32_t seed);

// The next MT19937 output; an unseeded generator is first seeded with 5489.
uint32_t NextRandom(RandomGenerator& generator);

// a + (r mod (b - a)), the remainder taken on unsigned 32-bit numbers: a value in
// [a, b). With b <= a the result is a (the generator still advances).
int RandomInt(RandomGenerator& generator, int a, int b);

// r * 2^-32 * (b - a) + a in single precision: in [a, b), except that rounding
// of the largest outputs can give b.
float RandomFloat(RandomGenerator& generator, float a, float b);

// r / (2^32 - 1) * (b - a) + a in double precision: both a and b can occur.
double RandomDouble(RandomGenerator& generator, double a, double b);

} // namespace Orvel::Core
