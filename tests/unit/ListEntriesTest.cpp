/*
 * Checks how a text of CR LF lines is counted, split, indexed and extended. Two parameterized
 * suites run tables of texts through the reading functions and the append, and a plain test covers
 * line break conversion. Counting, splitting and indexing are held to one expected list, so they
 * must agree for each text.
 */
#include "core/ListEntries.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct Listing
{
    QString text;
    QStringList entries;
};

class ListEntriesReading : public ::testing::TestWithParam<Listing>
{
};

TEST_P(ListEntriesReading, CountAndEntriesFollowTheLines)
{
    const Listing &listing = GetParam();
    EXPECT_EQ(ListEntries::count(listing.text), listing.entries.size());
    EXPECT_EQ(ListEntries::all(listing.text), listing.entries);
    for (qsizetype i = 0; i < listing.entries.size(); ++i) {
        EXPECT_EQ(ListEntries::at(listing.text, i), listing.entries.at(i)) << i;
    }
    // One past the last entry gives an empty string; the comparison does not tell null from empty.
    EXPECT_EQ(ListEntries::at(listing.text, listing.entries.size()), QString());
}

// A final CR LF closes the last entry and opens no other: "\r\n" is one empty entry, "" is none.
INSTANTIATE_TEST_SUITE_P(
    Texts, ListEntriesReading,
    ::testing::Values(Listing { "", {} }, Listing { "a", { "a" } },
                      Listing { "a\r\nb", { "a", "b" } }, Listing { "a\r\nb\r\n", { "a", "b" } },
                      Listing { "a\r\n\r\nb", { "a", "", "b" } }, Listing { "\r\n", { "" } },
                      Listing { "\r\n\r\n", { "", "" } },
                      Listing { " .htm \r\n.php", { " .htm ", ".php" } },
                      // Only CR LF separates entries; a lone LF stays inside one.
                      Listing { "a\nb\r\nc", { "a\nb", "c" } }));

struct Append
{
    QString before;
    QString entry;
    QString after;
};

class ListEntriesAppending : public ::testing::TestWithParam<Append>
{
};

TEST_P(ListEntriesAppending, MakesTheEntryTheLastOne)
{
    const Append &append = GetParam();
    const QString after = ListEntries::appended(append.before, append.entry);
    EXPECT_EQ(after, append.after);
    EXPECT_EQ(ListEntries::at(after, ListEntries::count(after) - 1), append.entry);
}

// The final break, or its absence, carries over, but an empty text gains one.
INSTANTIATE_TEST_SUITE_P(Texts, ListEntriesAppending,
                         ::testing::Values(Append { "", "x", "x\r\n" },
                                           Append { "a", "x", "a\r\nx" },
                                           Append { "a\r\n", "x", "a\r\nx\r\n" },
                                           Append { "a\r\nx", "x", "a\r\nx\r\nx" }));

TEST(ListEntries, EveryLineBreakBecomesCrLf)
{
    EXPECT_EQ(ListEntries::withCrLf(u"a\nb\rc\r\nd\n\re\r\r\n"),
              QStringLiteral("a\r\nb\r\nc\r\nd\r\n\r\ne\r\n\r\n"));
}

} // namespace
