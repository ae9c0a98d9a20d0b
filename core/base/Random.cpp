#include "core/base/Random.h"

#include <chrono>
#include <exception>
#include <random>

namespace Orvel::Core
{

namespace
{

constexpr int kShift = 397;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;
constexpr uint32_t kDefaultSeed = 5489u;

// The standard regeneration of all 624 words at once.
void Regenerate(RandomGenerator& generator)
{
    constexpr int n = RandomGenerator::kStateSize;
    uint32_t* state = generator.state;
    for (int i = 0; i < n; ++i)
    {
        const uint32_t y = (state[i] & kUpperMask) | (state[(i + 1) % n] & kLowerMask);
        state[i] = state[(i + kShift) % n] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
    }
    generator.index = 0;
}

uint32_t Temper(uint32_t y)
{
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

// One value of the operating system's random source. A random device may be
// expensive to open, so each thread keeps one.
uint32_t SystemRandomValue()
{
    try
    {
        thread_local std::random_device device;
        return static_cast<uint32_t>(device());
    }
    catch (const std::exception&)
    {
        // Without a random source the clock still makes generators differ.
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        return static_cast<uint32_t>(static_cast<uint64_t>(ticks) * 2654435761u);
    }
}

} // namespace

void InitRandomGenerator(RandomGenerator& generator)
{
    generator.index = RandomGenerator::kUnseeded;
    SeedRandomGenerator(generator);
}

void SeedRandomGenerator(RandomGenerator& generator)
{
    SeedRandomGenerator(generator, SystemRandomValue() % 4294967295u);
}

void SeedRandomGenerator(RandomGenerator& generator, uint32_t seed)
{
    uint32_t* state = generator.state;
    state[0] = seed;
    for (int i = 1; i < RandomGenerator::kStateSize; ++i)
        state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + static_cast<uint32_t>(i);
    generator.index = RandomGenerator::kStateSize;
}

uint32_t NextRandom(RandomGenerator& generator)
{
    if (generator.index == RandomGenerator::kUnseeded)
        SeedRandomGenerator(generator, kDefaultSeed);
    if (generator.index >= RandomGenerator::kStateSize || generator.index < 0)
        Regenerate(generator);
    return Temper(generator.state[generator.index++]);
}

int RandomInt(RandomGenerator& generator, int a, int b)
{
    const uint32_t r = NextRandom(generator);
    if (b <= a)
        return a;
    // Unsigned arithmetic keeps ranges wider than INT_MAX free of overflow.
    const uint32_t span = static_cast<uint32_t>(b) - static_cast<uint32_t>(a);
    return static_cast<int>(static_cast<uint32_t>(a) + r % span);
}

float RandomFloat(RandomGenerator& generator, float a, float b)
{
    constexpr float kScale = 1.0f / 4294967296.0f;
    return static_cast<float>(NextRandom(generator)) * kScale * (b - a) + a;
}

double RandomDouble(RandomGenerator& generator, double a, double b)
{
    constexpr double kScale = 1.0 / 4294967295.0;
    return static_cast<double>(NextRandom(generator)) * kScale * (b - a) + a;
}

} // namespace Orvel::Core
