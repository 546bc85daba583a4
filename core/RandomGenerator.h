#pragma once

#include <cstdint>
#include <random>

// The program's one pseudo-random generator. The program creates one and seeds it from the clock
// when the main window is created; tests hand the walk one with a seed of their own.
class RandomGenerator
{
public:
    explicit RandomGenerator(std::uint32_t seed = 0) { m_engine.seed(seed); }

    // Low 32 bits of the high-resolution clock, or the millisecond tick count when it has none.
    static std::uint32_t clockSeed();

    void seed(std::uint32_t value) { m_engine.seed(value); }
    // Uniform over 0 .. count - 1; count must be at least 1.
    int draw(int count);

private:
    std::mt19937 m_engine;
};
