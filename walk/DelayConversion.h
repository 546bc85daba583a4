#pragma once

#include <QString>

// The walk delay as typed: whole seconds in decimal, or hexadecimal behind "$", "x" or "0x".
namespace DelayConversion {

// Longest delay whose millisecond count still fits a signed 32-bit integer.
constexpr int maxDelaySeconds = 2147483;

// Leading blanks are skipped, then an optional sign and digits; nothing may follow and the
// value must fit a signed 32-bit integer. Raises OperationError with
// "'<text>' n'est pas une valeur entière correcte" otherwise.
int toInteger(const QString &text);

// The walk timer's interval for a delay text: seconds x 1000. Raises OperationError for a text
// that is not a whole number, and for a delay outside 0 .. maxDelaySeconds, whose millisecond
// count would wrap.
int toIntervalMs(const QString &text);

} // namespace DelayConversion
