/*
 * Runs a table of addresses through one predicate, which accepts rooted paths, drive letters and
 * Windows shares and refuses URLs, bare hosts and empty text.
 */
#include "core/LocalPath.h"

#include <gtest/gtest.h>

TEST(LocalPath, TellsLocalPathsFromWebAddresses)
{
    const struct
    {
        const char16_t *address;
        bool local;
        // Printed on failure, as the expectation itself shows just the two booleans and not the
        // address that gave them.
        const char *why;
    } cases[] = {
        { u"/srv/site/index.htm", true, "a path from the root" },
        { u"\\\\serveur\\site\\", true, "a Windows share" },
        { u"\\site\\", true, "a path from the root of the current drive" },
        { u"C:\\site\\", true, "a drive letter with a backslash" },
        { u"c:/site/", true, "a drive letter with a slash" },
        { u"C:", true, "a drive letter alone" },
        { u"http://site.fr/", false, "a web address" },
        { u"file:///srv/site/", false, "already a file URL, not a path" },
        { u"www.site.fr", false, "a bare host" },
        { u"ab:/x", false, "a two-letter scheme is no drive" },
        { u"é:\\site", false, "drive letters are ASCII" },
        { u"", false, "nothing" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(LocalPath::isAbsolute(c.address), c.local) << c.why;
    }
}
