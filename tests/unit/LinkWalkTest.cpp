/*
 * Checks how a link's address is cut and compared, and which links LinkFilter lets the walk
 * follow. The small text helpers come first, then whole decisions of accepts(), where a row holds
 * the settings, the page on screen, a link and the expected answer. The last part asks excluded()
 * alone: hand-picked lists aim at its sorted search, and random lists compare it with a plain scan
 * built on startsWith and trimControl. That scan leans on the helper tests above it, so a failure
 * there should be settled first.
 */
#include "walk/LinkWalk.h"

#include <QList>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using namespace LinkWalk;

namespace {

struct Extension
{
    // Both texts are UTF-16 literals, so letters beyond ASCII reach linkExtension without
    // depending on a narrow encoding.
    const char16_t *address;
    const char16_t *extension;
};

class LinkExtension : public ::testing::TestWithParam<Extension>
{
};

TEST_P(LinkExtension, IsLowerCasedAndCut)
{
    EXPECT_EQ(linkExtension(QString::fromUtf16(GetParam().address)),
              QString::fromUtf16(GetParam().extension));
}

// The extension starts at the last dot, even one inside the query: page.php?file=a.txt gives .txt,
// while page.php?id=3&x=4 gives .php because ?, # and & end it. A slash does not end it, hence
// .v2/page. A dot in the user, the host or a bracketed IPv6 address starts none, nor does one in a
// folder before a backslash, as in C:\site.d\page. In .ÉTÉ only the T changes, since lower-casing
// stops at ASCII.
INSTANTIATE_TEST_SUITE_P(
    Addresses, LinkExtension,
    ::testing::Values(Extension { u"http://site.fr/Index.HTML", u".html" },
                      Extension { u"http://site.fr/page.php?id=3&x=4", u".php" },
                      Extension { u"http://site.fr/page.htm#top", u".htm" },
                      Extension { u"http://site.fr/page.php&x=1", u".php" },
                      Extension { u"http://site.fr/page.php?file=a.txt", u".txt" },
                      // A dot of the host name starts no extension.
                      Extension { u"http://www.site.fr/dossier/", u"" },
                      Extension { u"https://www.mairie-exemple.fr/contact", u"" },
                      Extension { u"http://www.site.fr", u"" },
                      Extension { u"http://www.site.fr:8080/actualites/", u"" },
                      Extension { u"http://jean.dupont@www.site.fr/", u"" },
                      Extension { u"http://127.0.0.1/accueil", u"" },
                      Extension { u"http://[::1]/accueil", u"" },
                      Extension { u"http://[::ffff:127.0.0.1]/accueil", u"" },
                      Extension { u"http://www.site.fr/index.htm", u".htm" },
                      Extension { u"http://127.0.0.1:8080/a.php?x=1", u".php" },
                      // Dots after the host still count, as before.
                      Extension { u"http://site.fr/dir.v2/page", u".v2/page" },
                      Extension { u"//site.fr/dir.v2/page", u".v2/page" },
                      Extension { u"http://localhost/page", u"" },
                      Extension { u"file:///C:\\site\\page.htm", u".htm" },
                      Extension { u"file:///C:\\site.d\\page", u"" },
                      Extension { u"http://site.fr/PAGE.ÉTÉ", u".ÉtÉ" }));

TEST(LinkWalkText, LowerCasesOnlyAsciiLetters)
{
    EXPECT_EQ(lowerAscii(u"ABC-Éz"), QStringLiteral("abc-Éz"));
}

TEST(LinkWalkText, TrimDropsEveryControlCharacterAndBlank)
{
    // The hex escape ends before the h, which is no hex digit, so the text holds the single
    // character U+0001 ahead of http.
    EXPECT_EQ(trimControl(u" \t\x01http://x\r\n "), QStringLiteral("http://x"));
    // QString compares null and empty as equal, so either result of trimControl passes.
    EXPECT_EQ(trimControl(u" \t\r\n"), QString());
}

TEST(LinkWalkText, EmptyTextMatchesNothing)
{
    // This differs from QString, whose own contains and startsWith accept an empty text. The
    // filter relies on it: a blank excluded entry is trimmed to nothing and would otherwise
    // exclude every address.
    EXPECT_FALSE(contains(u"http://x", u""));
    EXPECT_FALSE(startsWith(u"http://x", u""));
    EXPECT_TRUE(contains(u"http://a.fr/?u=http://x", u"http://x"));
    EXPECT_FALSE(contains(u"http://X", u"http://x"));
}

Settings defaults(const QString &baseUrl)
{
    // The order is the base URL, the allowed types, then the excluded prefixes; rows that need
    // other lists write the three out in the same order.
    return { baseUrl, { ".htm", ".html", ".php", ".php3" }, { "http://site.fr/inutile" } };
}

struct Candidate
{
    // Shown when the row fails, as the addresses alone do not tell which rule was at stake.
    const char *why;
    Settings settings;
    QString currentUrl;
    QString address;
    bool accepted;
};

class LinkFilterCase : public ::testing::TestWithParam<Candidate>
{
};

TEST_P(LinkFilterCase, AcceptsOnlyLinksThatPassEveryTest)
{
    const Candidate &c = GetParam();
    EXPECT_EQ(LinkFilter(c.settings, c.currentUrl).accepts(c.address), c.accepted) << c.why;
}

const QString here = QStringLiteral("http://site.fr/ici.htm");

// The base URL may occur anywhere in the address, which is why autre.fr passes with site.fr/ in
// its query; the scheme is judged apart, so a file: link carrying the site's URL is still refused.
// Only the host of the base URL ignores case; its path and user keep theirs. Type entries are
// lower-cased but not trimmed, excluded prefixes are trimmed but not lower-cased. The part after #
// is dropped from both sides when comparing with the page on screen, and a part of another page
// stays a valid link.
INSTANTIATE_TEST_SUITE_P(
    Links, LinkFilterCase,
    ::testing::Values(
        Candidate { "plain page", defaults("http://site.fr/"), here, "http://site.fr/a.htm", true },
        Candidate { "outside the site", defaults("http://site.fr/"), here, "http://autre.fr/a.htm",
                    false },
        // The engine lower-cases the host of every link, and host names know no case.
        Candidate { "host of the base URL in capitals", defaults("https://www.Mon-Site.fr/"), here,
                    "https://www.mon-site.fr/a.htm", true },
        Candidate { "host of a bare base URL in capitals", defaults("WWW.Site.fr/fr/"), here,
                    "http://www.site.fr/fr/a.htm", true },
        Candidate { "path of the base URL in another case", defaults("http://site.fr/Docs/"), here,
                    "http://site.fr/docs/a.htm", false },
        Candidate { "user of the base URL in another case", defaults("http://Ann@site.fr/"), here,
                    "http://ann@site.fr/a.htm", false },
        Candidate { "base URL inside a query", defaults("site.fr/"), here,
                    "http://autre.fr/go?u=site.fr/a.htm", true },
        Candidate { "type not allowed", defaults("http://site.fr/"), here, "http://site.fr/a.pdf",
                    false },
        Candidate { "type entry in capitals",
                    { "http://site.fr/", { ".HTM" }, {} },
                    here,
                    "http://site.fr/a.htm",
                    true },
        Candidate { "type entry with a blank",
                    { "http://site.fr/", { ".htm " }, {} },
                    here,
                    "http://site.fr/a.htm",
                    false },
        Candidate { "empty type entry matches no extension",
                    { "http://localhost/", { "" }, {} },
                    here,
                    "http://localhost/page",
                    true },
        Candidate { "excluded prefix", defaults("http://site.fr/"), here,
                    "http://site.fr/inutile/a.htm", false },
        Candidate { "excluded prefix with blanks around",
                    { "http://site.fr/", { ".htm" }, { "  http://site.fr/x \t" } },
                    here,
                    "http://site.fr/x/a.htm",
                    false },
        Candidate { "blank excluded entries exclude nothing",
                    { "http://site.fr/", { ".htm" }, { "", "   " } },
                    here,
                    "http://site.fr/a.htm",
                    true },
        Candidate { "excluded prefix in another case",
                    { "http://site.fr/", { ".htm" }, { "http://site.fr/X" } },
                    here,
                    "http://site.fr/x/a.htm",
                    true },
        Candidate { "prefix equal to the base URL",
                    { "http://site.fr/", { ".htm" }, { "http://site.fr/" } },
                    here,
                    "http://site.fr/a.htm",
                    false },
        Candidate { "the page on screen", defaults("http://site.fr/"), here, here, false },
        // Thousands of line anchors must not hold the walk on one page.
        Candidate { "a part of the page on screen", defaults("http://site.fr/"), here,
                    here + "#haut", false },
        Candidate { "the page on screen, shown at a part", defaults("http://site.fr/"),
                    here + "#haut", here, false },
        Candidate { "a part of another page", defaults("http://site.fr/"), here,
                    "http://site.fr/a.htm#haut", true },
        Candidate { "base URL with backslashes",
                    { "C:\\site\\", { ".htm" }, {} },
                    "file:///C:/site/ici.htm",
                    "file:///C:/site/a.htm",
                    true },
        Candidate { "local file from a web page", defaults("http://site.fr/"), here,
                    "file:///home/user/.ssh/id_rsa?u=http://site.fr/x.htm", false },
        Candidate { "https inside an http site", defaults("http://site.fr/"), here,
                    "https://x.fr/?http://site.fr/a.htm", true },
        Candidate { "local site walks local files", defaults("file:///srv/site/"),
                    "file:///srv/site/ici.htm", "file:///srv/site/a.htm", true },
        Candidate { "script link", defaults("http://site.fr/"), here,
                    "javascript:go('http://site.fr/a.htm')", false }));

QStringList thousandPrefixes()
{
    QStringList prefixes;
    for (int i = 0; i < 1000; ++i) {
        prefixes.append(QStringLiteral("http://s/x/%1/").arg(i, 4, 10, QLatin1Char('0')));
    }
    return prefixes;
}

// The excluded prefixes are searched in sorted order; every row is a way that search can go wrong
// where a scan of all the prefixes cannot.
TEST(LinkFilterSortedSearch, FindsEveryPrefixTheSearchCouldMiss)
{
    const struct
    {
        const char *why;
        QStringList prefixes;
        QString address;
        bool excluded;
    } cases[] = {
        { "the address itself is a prefix",
          { "http://s/a/", "http://s/a/b" },
          "http://s/a/b",
          true },
        { "a shorter prefix sorts before a longer one that fails",
          { "http://s/a/", "http://s/a/x" },
          "http://s/a/b.htm",
          true },
        { "several failing prefixes lie between the address and its prefix",
          { "http://s/", "http://s/a", "http://s/ab", "http://s/abc", "http://s/abd" },
          "http://s/abe",
          true },
        { "the greatest prefix below shares only part of the address",
          { "http://s/b/", "http://s/c/" },
          "http://s/bz",
          false },
        { "every prefix sorts above the address",
          { "http://t/", "http://u/" },
          "http://s/",
          false },
        { "every prefix sorts below the address and none matches",
          { "http://a/", "http://b/" },
          "http://s/",
          false },
        // Capitals sort before small letters: sorted blind to case, "a" comes before "B", and the
        // search that starts from "a" never reaches "B".
        { "prefixes that differ in case",
          { "http://s/0", "http://s/a", "http://s/B" },
          "http://s/B.htm",
          true },
        { "a prefix longer than the address", { "http://s/a.htm#x" }, "http://s/a.htm", false },
        { "a letter beyond ASCII", { "http://s/é/", "http://s/e/" }, "http://s/é/a.htm", true },
        { "one prefix among a thousand", thousandPrefixes(), "http://s/x/0500/a.htm", true },
        { "between two of a thousand prefixes", thousandPrefixes(), "http://s/x/0500", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        QStringList prefixes = c.prefixes;
        // There is no page on screen here, because excluded() is asked directly and accepts() is
        // not involved.
        const LinkFilter filter({ "http://s/", { "" }, prefixes }, QString());
        EXPECT_EQ(filter.excluded(c.address), c.excluded);
        // The answer must not depend on the order in which the settings list the prefixes.
        std::reverse(prefixes.begin(), prefixes.end());
        EXPECT_EQ(LinkFilter({ "http://s/", { "" }, prefixes }, QString()).excluded(c.address),
                  c.excluded)
            << "prefixes in the other order";
    }
}

// Prefixes and addresses over a small alphabet, so that prefixes of prefixes, equal texts and near
// misses all come up; the second alphabet mixes cases, punctuation, a letter beyond ASCII, one
// beyond the surrogates and a surrogate pair, whose orders differ between comparisons.
class LinkFilterExclusion : public ::testing::TestWithParam<const char16_t *>
{
};

TEST_P(LinkFilterExclusion, AgreesWithTryingEveryPrefix)
{
    const QString alphabet = QString::fromUtf16(GetParam());
    // The fixed seed repeats the same texts on each run with a given standard library; the
    // distributions may draw differently with another one.
    std::mt19937 engine(11);
    const auto randomText = [&](int maxLength) {
        QString text;
        const int length = std::uniform_int_distribution<int>(0, maxLength)(engine);
        for (int i = 0; i < length; ++i) {
            // at() picks single UTF-16 units, so the surrogate pair of the second alphabet can be
            // split and lone halves come up too. Both bounds of the distribution are included,
            // hence size() - 1.
            text += alphabet.at(
                std::uniform_int_distribution<qsizetype>(0, alphabet.size() - 1)(engine));
        }
        return text;
    };
    for (int round = 0; round < 300; ++round) {
        Settings settings { "a", { "" }, {} };
        const int prefixes = std::uniform_int_distribution<int>(0, 12)(engine);
        for (int i = 0; i < prefixes; ++i) {
            // Prefixes have up to 5 units and addresses up to 7, so matches are frequent. A length
            // of 0 gives an empty entry, which must exclude nothing.
            settings.excludedPrefixes.append(randomText(5));
        }
        const LinkFilter filter(settings, QString());
        for (int i = 0; i < 20; ++i) {
            const QString address = randomText(7);
            bool expected = false;
            for (const QString &entry : settings.excludedPrefixes) {
                // This is the reference answer: each entry is trimmed and tried in turn, with no
                // use of sorting.
                expected = expected || startsWith(address, trimControl(entry));
            }
            EXPECT_EQ(filter.excluded(address), expected)
                << address.toStdString() << " / "
                << settings.excludedPrefixes.join(',').toStdString();
        }
    }
}

// U+1D11E is stored as D834 DD1E, so it sorts before U+FF5E by UTF-16 unit but after it by code
// point. Sorting with one order and searching with the other would miss prefixes.
INSTANTIATE_TEST_SUITE_P(Alphabets, LinkFilterExclusion,
                         ::testing::Values(u"abc", u"aAbB/.\u00e9\uff5e\U0001d11e"));

TEST(BaseUrlScheme, NamesTheSchemeOfWhatTheWalkRunsOn)
{
    EXPECT_EQ(baseUrlScheme(u"http://site.fr/"), "http");
    EXPECT_EQ(baseUrlScheme(u"FILE:///srv/"), "file");
    EXPECT_EQ(baseUrlScheme(u"/srv/site/"), "file");
    EXPECT_EQ(baseUrlScheme(u"C:\\site\\"), "file");
    EXPECT_EQ(baseUrlScheme(u"www.site.fr"), "http");
    EXPECT_EQ(baseUrlScheme(u"www.site.fr:8080/"), "http");
}

} // namespace
