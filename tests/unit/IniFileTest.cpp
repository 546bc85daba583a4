/*
 * Checks how IniFile reads and writes settings, on real files in a temporary folder that each test
 * gets afresh. Tests put raw bytes in the file and compare raw bytes after a write, so that line
 * ends, encoding and byte order marks count as much as the values. Tables hold the cases that
 * differ only in their data, and the failure tests compare the whole text of the error raised.
 */
#include "settings/IniFile.h"

#include "support/ErrorMessage.h"
#include "unit/UnprivilegedRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path() const { return m_dir.filePath(QStringLiteral("Flanoir.cfg")); }

    // Replaces the whole file. The QFile closes as the function ends, which flushes the bytes
    // before IniFile opens the same path. A failed ASSERT leaves only this helper, not the test
    // that called it.
    void writeBytes(const QByteArray &bytes) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray readBytes() const
    {
        QFile file(path());
        // EXPECT rather than ASSERT, which returns without a value and so compiles only in a
        // function returning void.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // The marker used as default tells a key that was not found from one whose value is empty:
    // "Delay=" must give "", a missing Delay "<default>".
    QString read(const QString &section, const QString &key) const
    {
        return IniFile::readString(path(), section, key, QStringLiteral("<default>"));
    }

    QTemporaryDir m_dir;
};

struct ReadCase
{
    const char *name;
    QByteArray file;
    const char *section;
    const char *key;
    QString expected;
};

TEST_F(IniFileTest, readsValuesTheWayWindowsDoes)
{
    // Blanks are trimmed before quotes are looked at, and one matching pair is removed, so blanks
    // inside quotes survive. Only the first section of a name is searched: a Delay in a second
    // [General] is not found. The bytes C2 A0 are valid UTF-8 and give one no-break space, while a
    // lone E9 is not and is read as Windows-1252. The literal is split before the 9 because a hex
    // escape takes in every hex digit that follows.
    const ReadCase cases[] = {
        { "plain", "[General]\r\nDelay=10\r\n", "General", "Delay", "10" },
        { "section and key in another case", "[gEnErAl]\r\ndelay=7\r\n", "GENERAL", "DELAY", "7" },
        { "blanks around names and value", "  [ General ]\t\r\n \tDelay \t=  5 6 \t\r\n", "General",
          "Delay", "5 6" },
        { "double quotes", "[General]\r\nBaseUrl=\" http://a/ \"\r\n", "General", "BaseUrl",
          " http://a/ " },
        { "single quotes", "[General]\r\nBaseUrl='x'\r\n", "General", "BaseUrl", "x" },
        { "only one pair of quotes", "[General]\r\nBaseUrl=\"\"x\"\"\r\n", "General", "BaseUrl",
          "\"x\"" },
        { "quotes that do not match", "[General]\r\nBaseUrl=\"x'\r\n", "General", "BaseUrl",
          "\"x'" },
        { "a lone quote", "[General]\r\nBaseUrl=\"\r\n", "General", "BaseUrl", "\"" },
        { "empty value", "[General]\r\nDelay=\r\n", "General", "Delay", "" },
        { "value of blanks only", "[General]\r\nDelay=  \t\r\n", "General", "Delay", "" },
        { "equals sign inside the value", "[General]\r\nBaseUrl=http://a/?b=c\r\n", "General",
          "BaseUrl", "http://a/?b=c" },
        { "LF line ends", "[General]\nA=1\nDelay=2\n", "General", "Delay", "2" },
        { "CR line ends", "[General]\rA=1\rDelay=3\r", "General", "Delay", "3" },
        { "no final line break", "[General]\r\nDelay=4", "General", "Delay", "4" },
        { "first key wins", "[General]\r\nDelay=1\r\nDelay=2\r\n", "General", "Delay", "1" },
        { "first section wins", "[General]\r\nA=1\r\n[General]\r\nDelay=2\r\n", "General", "Delay",
          "<default>" },
        { "key in another section", "[Other]\r\nDelay=1\r\n[General]\r\nX=2\r\n", "General",
          "Delay", "<default>" },
        { "text before any section", "Delay=1\r\n[General]\r\n", "General", "Delay", "<default>" },
        { "commented key", "[General]\r\n;Delay=1\r\n  ; Delay=2\r\n", "General", "Delay",
          "<default>" },
        { "line without equals sign", "[General]\r\nDelay\r\nDelay=8\r\n", "General", "Delay",
          "8" },
        { "missing section", "[Other]\r\nDelay=1\r\n", "General", "Delay", "<default>" },
        { "missing key", "[General]\r\nBaseUrl=x\r\n", "General", "Delay", "<default>" },
        { "empty file", "", "General", "Delay", "<default>" },
        { "no-break space is not a blank",
          "[General]\r\nDelay=\xC2\xA0"
          "9\r\n",
          "General", "Delay",
          QStringLiteral("\u00A0"
                         "9") },
        { "UTF-8 byte order mark", "\xEF\xBB\xBF[General]\r\nDelay=6\r\n", "General", "Delay",
          "6" },
        { "Windows-1252 value", "[General]\r\nBaseUrl=http://caf\xE9/\r\n", "General", "BaseUrl",
          QStringLiteral("http://caf\u00E9/") },
    };
    for (const ReadCase &c : cases) {
        // Adds the name of the case to any failure reported in this turn of the loop.
        SCOPED_TRACE(c.name);
        writeBytes(c.file);
        EXPECT_EQ(read(QString::fromLatin1(c.section), QString::fromLatin1(c.key)), c.expected);
    }
}

TEST_F(IniFileTest, missingFileOrDirectoryGivesTheDefault)
{
    // Nothing has been written in the fresh folder yet, so the file is missing here.
    EXPECT_EQ(read(QStringLiteral("General"), QStringLiteral("Delay")), "<default>");
    // A directory now stands at the path of the file: it exists but cannot be read as one.
    ASSERT_TRUE(QDir().mkdir(path()));
    EXPECT_EQ(read(QStringLiteral("General"), QStringLiteral("Delay")), "<default>");
}

TEST_F(IniFileTest, severalKeysAtOnceEachWithItsDefault)
{
    writeBytes("[Other]\r\nDelay=9\r\n[General]\r\nDelay=3\r\n");
    // The results follow the order of the keys asked for, not that of the file. BaseUrl is missing
    // and gets its own default; Delay gives the 3 of [General], not the 9 of the section before
    // it.
    EXPECT_EQ(IniFile::readStrings(path(), QStringLiteral("General"),
                                   { { QStringLiteral("BaseUrl"), QStringLiteral("<url>") },
                                     { QStringLiteral("Delay"), QStringLiteral("<delay>") } }),
              (QStringList { "<url>", "3" }));
}

// Windows gives the default for a profile it cannot read; the settings load must know that it
// could not, so as not to write the defaults over the file.
TEST_F(IniFileTest, aFileThatCannotBeReadGivesTheDefaultOrRaises)
{
    const QByteArray config = "[General]\r\nDelay=3\r\n";
    writeBytes(config);
    // The owner may still write but no longer read, so a write that skipped reading the old
    // content would succeed and destroy it.
    ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::WriteOwner));
    // Permission bits do not hold back a privileged user such as root on Unix, so the checks go
    // through UnprivilegedRun.
    UnprivilegedRun::run(m_dir.path(), [&] {
        EXPECT_EQ(read(QStringLiteral("General"), QStringLiteral("Delay")), "<default>");
        // Unlike readString() above, readStrings() raises on the same file, which lets its caller
        // tell an unreadable file from a missing key.
        EXPECT_EQ(errorMessageOf([&] {
                      IniFile::readStrings(path(), QStringLiteral("General"),
                                           { { QStringLiteral("Delay"), QStringLiteral("10") } });
                  }),
                  QStringLiteral("Impossible d'ouvrir le fichier \"%1\". Accès refusé")
                      .arg(QDir::toNativeSeparators(path())));
        // Written blind, the rest of the file would be lost.
        EXPECT_EQ(errorMessageOf([&] {
                      IniFile::writeString(path(), QStringLiteral("General"),
                                           QStringLiteral("Delay"), QStringLiteral("4"));
                  }),
                  QStringLiteral("Impossible d'écrire dans ") + QDir::toNativeSeparators(path()));
    });
    // Reading has to be allowed again before readBytes() can open the file. The bytes then show
    // that the refused write changed nothing.
    ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(readBytes(), config);
}

TEST_F(IniFileTest, readsLongValuesWhole)
{
    // A buffer of 2048 characters holds 2047 and the closing null, so 2048 is the first length
    // that would be cut. The quoted case adds two more characters to the line, which must not
    // shorten the value.
    const struct
    {
        const char *why;
        qsizetype length;
        QByteArray quote;
    } cases[] = {
        { "one past the 2048-character buffer Windows reads into", 2048, "" },
        { "quoted", 2048, "\"" },
        { "far longer", 100000, "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const QString longValue(c.length, u'v');
        writeBytes("[General]\r\nBaseUrl=" + c.quote + longValue.toLatin1() + c.quote
                   + "\r\nDelay=3\r\n");
        EXPECT_EQ(read(QStringLiteral("General"), QStringLiteral("BaseUrl")), longValue);
        // The key after the long line must be found too, which fails if the rest of that line is
        // taken for lines of its own.
        EXPECT_EQ(read(QStringLiteral("General"), QStringLiteral("Delay")), "3");
    }
}

TEST_F(IniFileTest, createsTheFileLineByLine)
{
    // The first write makes both the file and its section; the second finds the section and adds
    // its key below the one already there.
    IniFile::writeString(path(), QStringLiteral("General"), QStringLiteral("BaseUrl"),
                         QStringLiteral("http://a/"));
    EXPECT_EQ(readBytes(), "[General]\r\nBaseUrl=http://a/\r\n");
    IniFile::writeString(path(), QStringLiteral("General"), QStringLiteral("Delay"),
                         QStringLiteral("10"));
    EXPECT_EQ(readBytes(), "[General]\r\nBaseUrl=http://a/\r\nDelay=10\r\n");
}

struct WriteCase
{
    const char *name;
    QByteArray before;
    const char *section;
    const char *key;
    const char *value;
    // The whole file as it must be afterwards, so that a change to any other line shows.
    QByteArray after;
};

TEST_F(IniFileTest, changesNothingButTheValueWritten)
{
    // A replaced line keeps the spelling of its key but loses its blanks and quotes: BASEURL =
    // "old" becomes BASEURL=new. A new key goes after the last line of its section that is not
    // blank, and a comment counts as such a line, so Delay=5 lands below "; note" and above the
    // blank lines. A missing section is appended at the very end, after a line break if the last
    // line lacks one. Line ends become CR LF throughout, even on lines that are otherwise
    // untouched.
    const WriteCase cases[] = {
        { "value replaced in place, key spelling kept",
          "; top\r\n[general]\r\n  BASEURL = \"old\" \r\nDelay=3\r\n", "General", "BaseUrl", "new",
          "; top\r\n[general]\r\nBASEURL=new\r\nDelay=3\r\n" },
        { "only the first key of that name", "[General]\r\nDelay=1\r\nDelay=2\r\n", "General",
          "Delay", "9", "[General]\r\nDelay=9\r\nDelay=2\r\n" },
        { "key added before the next section and its blank lines",
          "[General]\r\nBaseUrl=x\r\n; note\r\n\r\n\r\n[Other]\r\nDelay=1\r\n", "General", "Delay",
          "5", "[General]\r\nBaseUrl=x\r\n; note\r\nDelay=5\r\n\r\n\r\n[Other]\r\nDelay=1\r\n" },
        { "key added to an empty section", "[General]\r\n\r\n[Other]\r\n", "General", "Delay", "5",
          "[General]\r\nDelay=5\r\n\r\n[Other]\r\n" },
        { "key added at the end of the last section",
          "[Other]\r\nA=1\r\n[General]\r\nBaseUrl=x\r\n", "General", "Delay", "5",
          "[Other]\r\nA=1\r\n[General]\r\nBaseUrl=x\r\nDelay=5\r\n" },
        { "section appended right after the content", "; settings\r\n[Other]\r\nA=1\r\n\r\n",
          "General", "Delay", "5", "; settings\r\n[Other]\r\nA=1\r\n\r\n[General]\r\nDelay=5\r\n" },
        { "line break added before an appended section", "[Other]\r\nA=1", "General", "Delay", "5",
          "[Other]\r\nA=1\r\n[General]\r\nDelay=5\r\n" },
        { "LF and CR lines rewritten with CR LF", "[Other]\nA=1\rB=2\n[General]\nDelay=1\n",
          "General", "Delay", "2", "[Other]\r\nA=1\r\nB=2\r\n[General]\r\nDelay=2\r\n" },
        { "empty value written", "[General]\r\nDelay=10\r\n", "General", "Delay", "",
          "[General]\r\nDelay=\r\n" },
        { "odd lines and text before the first section kept",
          "junk\r\n  [General]  \r\nno equals\r\n \t;c=1\r\nDelay=1\r\n", "General", "Delay", "2",
          "junk\r\n  [General]  \r\nno equals\r\n \t;c=1\r\nDelay=2\r\n" },
        { "Windows-1252 file stays Windows-1252",
          "[General]\r\nBaseUrl=http://caf\xE9/\r\n; \x80\r\n", "General", "Delay", "1",
          "[General]\r\nBaseUrl=http://caf\xE9/\r\n; \x80\r\nDelay=1\r\n" },
        { "byte order mark kept", "\xEF\xBB\xBF[General]\r\nDelay=1\r\n", "General", "Delay", "2",
          "\xEF\xBB\xBF[General]\r\nDelay=2\r\n" },
    };
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the file of the one before, so none depends on the order of the
        // table.
        writeBytes(c.before);
        IniFile::writeString(path(), QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                             QString::fromUtf8(c.value));
        EXPECT_EQ(readBytes(), c.after);
    }
}

TEST_F(IniFileTest, writtenValueReadsBack)
{
    // The accented letters exist in Windows-1252 but U+6F22 does not, so this value survives only
    // if the file is written in a wider encoding and recognised as such on reading. Section and
    // key are asked for in lower case, which must find them all the same.
    const QString value = QStringLiteral("http://d\u00E9j\u00E0.example/\u6F22");
    IniFile::writeString(path(), QStringLiteral("General"), QStringLiteral("BaseUrl"), value);
    EXPECT_EQ(read(QStringLiteral("general"), QStringLiteral("baseurl")), value);
}

TEST_F(IniFileTest, characterWindows1252CannotHoldTurnsTheFileToUtf8)
{
    // The comment holds E9, an accented letter in Windows-1252. Once the new value forces UTF-8,
    // that letter must become C3 A9 although its line is not the one written: a file has one
    // encoding, and a leftover E9 would not be valid UTF-8. The expected bytes begin with the
    // comment itself, so no byte order mark is added.
    writeBytes("; caf\xE9\r\n[General]\r\nDelay=1\r\n");
    IniFile::writeString(path(), QStringLiteral("General"), QStringLiteral("BaseUrl"),
                         QStringLiteral("\u6F22"));
    EXPECT_EQ(readBytes(), "; caf\xC3\xA9\r\n[General]\r\nDelay=1\r\nBaseUrl=\xE6\xBC\xA2\r\n");
}

TEST_F(IniFileTest, failedWriteRaisesAndNamesThePath)
{
    struct FailureCase
    {
        const char *name;
        QString path;
    };
    // Opening for writing creates an empty regular file, which one case below then uses as if it
    // were a folder.
    QFile plainFile(m_dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    ASSERT_TRUE(QDir().mkdir(m_dir.filePath(QStringLiteral("folder.cfg"))));
    // Three ways for a path to be unusable: its folder is missing, its folder is really a file, or
    // the path itself is a directory. Each must raise, and the message must end with the path
    // asked for, in the system's own separators.
    const FailureCase cases[] = {
        { "folder that does not exist", m_dir.filePath(QStringLiteral("none/Flanoir.cfg")) },
        { "regular file as the folder", m_dir.filePath(QStringLiteral("plain/Flanoir.cfg")) },
        { "directory in place of the file", m_dir.filePath(QStringLiteral("folder.cfg")) },
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorMessageOf([&] {
                      IniFile::writeString(c.path, QStringLiteral("General"),
                                           QStringLiteral("Delay"), QStringLiteral("1"));
                  }),
                  QStringLiteral("Impossible d'écrire dans ") + QDir::toNativeSeparators(c.path));
    }
}

} // namespace
