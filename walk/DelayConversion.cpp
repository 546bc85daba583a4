/*
 * Turns the text of a delay into a number of milliseconds, or throws an OperationError that quotes
 * the text. toInteger reads a signed 32-bit integer, decimal or hexadecimal, in one pass from left
 * to right; toIntervalMs then limits it to the permitted seconds and scales it.
 */
#include "DelayConversion.h"

#include "core/OperationError.h"

#include <limits>

namespace DelayConversion {
namespace {

[[noreturn]] void refuse(const QString &text)
{
    throw OperationError(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(text));
}

// Returns -1 for a character that is no digit of this base: 'a' is worth 10, so it is refused in
// base 10 and accepted in base 16.
int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int value = -1;
    if (u >= u'0' && u <= u'9') {
        value = u - u'0';
    } else if (u >= u'a' && u <= u'f') {
        value = u - u'a' + 10;
    } else if (u >= u'A' && u <= u'F') {
        value = u - u'A' + 10;
    }
    return value < base ? value : -1;
}

} // namespace

int toInteger(const QString &text)
{
    qsizetype pos = 0;
    // Only leading blanks are skipped; a trailing one reaches the digit loop and is refused.
    while (pos < text.size() && (text[pos] == u' ' || text[pos] == u'\t')) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
        negative = text[pos] == u'-';
        ++pos;
    }
    int base = 10;
    // The sign comes before the prefix: "$1F", "x1F" and "0x1F" all give 31, and "-$10" gives -16.
    if (pos < text.size() && (text[pos] == u'$' || text[pos] == u'x' || text[pos] == u'X')) {
        base = 16;
        ++pos;
    } else if (pos + 1 < text.size() && text[pos] == u'0'
               && (text[pos + 1] == u'x' || text[pos + 1] == u'X')) {
        base = 16;
        pos += 2;
    }
    // Refuses empty or blank text, a lone sign and a prefix without digits.
    if (pos == text.size()) {
        refuse(text);
    }
    // The negative side reaches one further: -2147483648 is accepted, 2147483648 is not.
    const qint64 limit = negative ? qint64(std::numeric_limits<qint32>::max()) + 1
                                  : qint64(std::numeric_limits<qint32>::max());
    qint64 magnitude = 0;
    for (; pos < text.size(); ++pos) {
        const int digit = digitValue(text[pos], base);
        if (digit < 0) {
            refuse(text);
        }
        magnitude = magnitude * base + digit;
        // Checked after each digit, so the 64-bit magnitude cannot overflow however long the text
        // is.
        if (magnitude > limit) {
            refuse(text);
        }
    }
    return int(negative ? -magnitude : magnitude);
}

int toIntervalMs(const QString &text)
{
    const int seconds = toInteger(text);
    // Checked before the multiplication, which therefore sees only values from 0 to
    // maxDelaySeconds; "5" gives 5000.
    if (seconds < 0 || seconds > maxDelaySeconds) {
        throw OperationError(QStringLiteral("'%1' n'est pas une durée valide (de 0 à %2 secondes)")
                                 .arg(text)
                                 .arg(maxDelaySeconds));
    }
    return seconds * 1000;
}

} // namespace DelayConversion
