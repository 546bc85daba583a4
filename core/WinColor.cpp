#include "core/WinColor.h"

#include <cstdint>
#include <limits>

int mulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0) {
        return -1;
    }
    // Both factors fit 32 bits, so the product and the negations below fit 64 bits, even for
    // INT_MIN operands.
    std::int64_t product = std::int64_t(number) * numerator;
    std::int64_t divisor = denominator;
    if (divisor < 0) {
        product = -product;
        divisor = -divisor;
    }
    const bool negative = product < 0;
    const std::int64_t magnitude = negative ? -product : product;
    // Rounding the magnitude up from the half sends halves away from zero in both directions.
    const std::int64_t quotient = (magnitude + divisor / 2) / divisor;
    const std::int64_t result = negative ? -quotient : quotient;
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min()) {
        return -1;
    }
    return int(result);
}
