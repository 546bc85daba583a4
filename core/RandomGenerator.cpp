/*
 * Supplies clock seeds and bounded draws; each draw advances the shared engine, so a given seed
 * and order of calls repeat the same results.
 */
#include "RandomGenerator.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <chrono>

std::uint32_t RandomGenerator::clockSeed()
{
    using Clock = std::chrono::high_resolution_clock;
    const auto ticks = Clock::now().time_since_epoch().count();
    if (ticks != 0) {
        return static_cast<std::uint32_t>(ticks);
    }
    QElapsedTimer milliseconds;
    milliseconds.start();
    return static_cast<std::uint32_t>(milliseconds.msecsSinceReference());
}

int RandomGenerator::draw(int count)
{
    // Both bounds are inclusive: count 6 draws 0 to 5.
    std::uniform_int_distribution<int> distribution(0, count - 1);
    return distribution(m_engine);
}
