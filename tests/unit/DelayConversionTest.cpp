/*
 * Runs typed delay texts through toInteger and toIntervalMs and compares the number, or the whole
 * error message, with a table. Each table row becomes a test of its own. The two functions refuse
 * for different reasons and with different messages: one when the text is no whole number, the
 * other when the number is out of range as a delay.
 */
#include "walk/DelayConversion.h"

#include "support/ErrorMessage.h"

#include <gtest/gtest.h>

namespace {

struct Accepted
{
    const char16_t *text;
    int value;
};

class DelayAccepted : public ::testing::TestWithParam<Accepted>
{
};

TEST_P(DelayAccepted, GivesTheWholeNumber)
{
    EXPECT_EQ(DelayConversion::toInteger(QString::fromUtf16(GetParam().text)), GetParam().value);
}

// Blanks may lead, and $, 0x or x start a hexadecimal number, so $A gives 10. A leading zero does
// not mean octal: 007 gives 7. The lowest int is written as a subtraction because 2147483648 does
// not fit an int before the minus applies.
INSTANTIATE_TEST_SUITE_P(Texts, DelayAccepted,
                         ::testing::Values(Accepted { u"10", 10 }, Accepted { u" +7", 7 },
                                           Accepted { u"$A", 10 }, Accepted { u"0xA", 10 },
                                           Accepted { u"0Xa", 10 }, Accepted { u"xA", 10 },
                                           Accepted { u"XA", 10 }, Accepted { u"  \t12", 12 },
                                           Accepted { u"-5", -5 }, Accepted { u"0", 0 },
                                           Accepted { u"007", 7 },
                                           Accepted { u"2147483647", 2147483647 },
                                           Accepted { u"-2147483648", -2147483647 - 1 },
                                           Accepted { u"$7FFFFFFF", 2147483647 }));

class DelayRefused : public ::testing::TestWithParam<const char16_t *>
{
};

TEST_P(DelayRefused, FailsWithTheTextAsTyped)
{
    const QString text = QString::fromUtf16(GetParam());
    EXPECT_EQ(errorMessageOf([&] { DelayConversion::toInteger(text); }),
              QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(text));
}

// Blanks may not trail, and digits must be ASCII, so the full-width ones are refused. One past
// either end of the int range is an error too: $80000000 is 2147483648.
INSTANTIATE_TEST_SUITE_P(Texts, DelayRefused,
                         ::testing::Values(u"abc", u"", u"7 ", u"1.5", u".5", u"2147483648",
                                           u"-2147483649", u"$", u"+", u"- 5", u"$G", u"1e3",
                                           u"$80000000", u"0x", u"99999999999999999999", u"１０"));

struct Interval
{
    const char16_t *text;
    int milliseconds;
};

class DelayInterval : public ::testing::TestWithParam<Interval>
{
};

TEST_P(DelayInterval, IsSecondsTimesAThousand)
{
    EXPECT_EQ(DelayConversion::toIntervalMs(QString::fromUtf16(GetParam().text)),
              GetParam().milliseconds);
}

INSTANTIATE_TEST_SUITE_P(Texts, DelayInterval,
                         ::testing::Values(Interval { u"10", 10000 }, Interval { u" +7", 7000 },
                                           Interval { u"$A", 10000 }, Interval { u"0", 0 },
                                           Interval { u"2147483", 2147483000 }));

// 2147483 seconds make 2147483000 ms, which fits an int, but 2147484 seconds would pass the
// maximum of 2147483647. The message quotes the text as typed, $7FFFFFFF included, not the number
// read from it.
TEST(DelayConversion, RefusesADelayWhoseMillisecondsWouldWrap)
{
    for (const QString &text :
         { QStringLiteral("-1"), QStringLiteral("2147484"), QStringLiteral("$7FFFFFFF") }) {
        EXPECT_EQ(
            errorMessageOf([&] { DelayConversion::toIntervalMs(text); }),
            QStringLiteral("'%1' n'est pas une durée valide (de 0 à 2147483 secondes)").arg(text));
    }
}

} // namespace
