#include "walk/LinkWalk.h"

#include <QList>
#include <gtest/gtest.h>
#include <random>

using namespace LinkWalk;

namespace {

struct Extension
{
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
    EXPECT_EQ(trimControl(u" \t\x01http://x\r\n "), QStringLiteral("http://x"));
    EXPECT_EQ(trimControl(u" \t\r\n"), QString());
}

TEST(LinkWalkText, EmptyTextMatchesNothing)
{
    EXPECT_FALSE(contains(u"http://x", u""));
    EXPECT_FALSE(startsWith(u"http://x", u""));
    EXPECT_TRUE(contains(u"http://a.fr/?u=http://x", u"http://x"));
    EXPECT_FALSE(contains(u"http://X", u"http://x"));
}

Settings defaults(const QString &baseUrl)
{
    return { baseUrl, { ".htm", ".html", ".php", ".php3" }, { "http://site.fr/inutile" } };
}

struct Candidate
{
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

TEST(LinkFilterExclusion, AgreesWithTryingEveryPrefix)
{
    // Prefixes and addresses over a small alphabet, so that prefixes of prefixes, equal texts and
    // near misses all come up.
    std::mt19937 engine(11);
    const auto randomText = [&](int maxLength) {
        QString text;
        const int length = std::uniform_int_distribution<int>(0, maxLength)(engine);
        for (int i = 0; i < length; ++i) {
            text += QChar(u'a' + std::uniform_int_distribution<int>(0, 2)(engine));
        }
        return text;
    };
    for (int round = 0; round < 300; ++round) {
        Settings settings { "a", { "" }, {} };
        const int prefixes = std::uniform_int_distribution<int>(0, 12)(engine);
        for (int i = 0; i < prefixes; ++i) {
            settings.excludedPrefixes.append(randomText(5));
        }
        const LinkFilter filter(settings, QString());
        for (int i = 0; i < 20; ++i) {
            const QString address = randomText(7);
            bool expected = false;
            for (const QString &entry : settings.excludedPrefixes) {
                expected = expected || startsWith(address, trimControl(entry));
            }
            EXPECT_EQ(filter.excluded(address), expected)
                << address.toStdString() << " / "
                << settings.excludedPrefixes.join(',').toStdString();
        }
    }
}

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
