/*
 * Checks how the types list, the excluded list and the configuration travel between a folder and a
 * set of fields. Tests mostly write raw bytes, load them into FakeFields and compare the fields,
 * or save fields and compare the bytes on disk. The rest cover what a failed read or write leaves
 * untouched, and the temporary files of interrupted saves. A SettingsLocation looks for such
 * leftovers once, on its first load, so a test that needs a new run of the program makes a new
 * location.
 */
#include "settings/SettingsFiles.h"

#include "SettingsFolderFixture.h"
#include "core/Defaults.h"
#include "settings/SettingsFields.h"
#include "settings/SettingsLocation.h"
#include "support/ErrorMessage.h"
#include "support/FakeSettingsFields.h"
#include "support/SettingsFolder.h"
#include "unit/UnprivilegedRun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using FakeFields = FakeSettingsFields;

class SettingsFilesTest : public ::testing::Test, public SettingsFolderFixture
{
protected:
    // A failed assertion in SetUp() keeps the test body from running, so no test works on a folder
    // that was not created.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    void makeSparseFile(const QString &fileName, qint64 size) const
    {
        QFile file(path(fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size));
    }

    // The message of each file that could not be read, every file read all the same.
    QStringList loadErrors(SettingsLocation &location, FakeFields &fields)
    {
        QStringList errors;
        // A file that fails is passed to the callback and the load goes on, so the list can hold
        // several entries, one for each failure.
        SettingsFiles::load(location, fields,
                            [&](SettingsFiles::File file, const OperationError &error) {
                                errors.append(SettingsFiles::fileName(file) + QStringLiteral(": ")
                                              + error.message());
                            });
        return errors;
    }

    // Short names for the constants of SettingsFiles, so the tests follow the real file names.
    static inline const QString &typ = SettingsFiles::typesFileName;
    static inline const QString &blk = SettingsFiles::excludedFileName;
    static inline const QString &cfg = SettingsFiles::configFileName;

    // The folder belongs to a base class, which is constructed before the members, so its path
    // exists when this initialiser runs.
    SettingsLocation m_location { m_dir.path() };
};

TEST_F(SettingsFilesTest, capacityMatchesTheMemo)
{
    // 16,777,216 characters. The value is pinned here because the limit on what a load accepts
    // depends on it.
    EXPECT_EQ(MemoCapacity::characters, 16 * 1024 * 1024);
}

TEST_F(SettingsFilesTest, firstRunKeepsListsAndGivesDefaults)
{
    FakeFields fields;
    SettingsFolder::load(m_location, fields);
    // "types" and "excluded" are what FakeFields holds before a load, so a missing list leaves its
    // field alone. A missing configuration behaves differently: it sets the base URL and the delay
    // to their defaults.
    EXPECT_EQ(fields.m_types, "types");
    EXPECT_EQ(fields.m_excluded, "excluded");
    EXPECT_EQ(fields.m_baseUrl, Defaults::baseUrl);
    EXPECT_EQ(fields.m_delay, "10");
}

struct ConfigCase
{
    const char *name;
    QByteArray cfg;
    QString baseUrl;
    QString delay;
};

TEST_F(SettingsFilesTest, configurationValuesAndTheirDefaults)
{
    // A default replaces a key that is absent, not one that is empty: "Delay=" gives an empty
    // string, while no Delay gives "10". Values are passed on unchecked, so "abc" arrives as the
    // delay.
    const ConfigCase cases[] = {
        { "both values", "[General]\r\nBaseUrl=http://a/\r\nDelay=3\r\n", "http://a/", "3" },
        { "Delay without BaseUrl", "[General]\r\nDelay=3\r\n", Defaults::baseUrl, "3" },
        { "empty Delay", "[General]\r\nBaseUrl=http://a/\r\nDelay=\r\n", "http://a/", "" },
        { "other section only", "[Other]\r\nDelay=3\r\n", Defaults::baseUrl, "10" },
        { "not validated", "[General]\r\nBaseUrl=?\r\nDelay=abc\r\n", "?", "abc" },
    };
    for (const ConfigCase &c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(cfg, c.cfg);
        FakeFields fields;
        SettingsFolder::load(m_location, fields);
        EXPECT_EQ(fields.m_baseUrl, c.baseUrl);
        EXPECT_EQ(fields.m_delay, c.delay);
    }
}

// The bytes of a list file and the text expected in the field. The round-trip test leaves text
// empty, since there the bytes are both input and expected result.
struct ListCase
{
    const char *name;
    QByteArray bytes;
    QString text;
};

TEST_F(SettingsFilesTest, listLineBreaksBecomeCrLf)
{
    // In the mixed case a lone LF and a lone CR each become CR LF, an existing CR LF stays one
    // break, and the final LF CR counts as two. The byte E9 followed by a line break is not valid
    // UTF-8, so that file is read as Windows-1252.
    const ListCase cases[] = {
        { "CR LF", ".htm\r\n.php\r\n", ".htm\r\n.php\r\n" },
        { "LF", ".htm\n.php\n", ".htm\r\n.php\r\n" },
        { "CR", ".htm\r.php", ".htm\r\n.php" },
        { "mixed", "a\nb\rc\r\n\r\nd\n\r", "a\r\nb\r\nc\r\n\r\nd\r\n\r\n" },
        { "blanks and empty lines kept", " a \t\r\n\r\n\r\n", " a \t\r\n\r\n\r\n" },
        { "no final line break", ".htm", ".htm" },
        { "empty file", "", "" },
        { "Windows-1252", "caf\xE9\r\n", QStringLiteral("caf\u00E9\r\n") },
        { "UTF-8", "caf\xC3\xA9\n\xE6\xBC\xA2", QStringLiteral("caf\u00E9\r\n\u6F22") },
    };
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists get the same bytes, since they must be decoded by the same rules.
        writeBytes(typ, c.bytes);
        writeBytes(blk, c.bytes);
        FakeFields fields;
        SettingsFolder::load(m_location, fields);
        EXPECT_EQ(fields.m_types, c.text);
        EXPECT_EQ(fields.m_excluded, c.text);
    }
}

TEST_F(SettingsFilesTest, loadAndSaveChangeNoByte)
{
    // Byte 81 has no character in Windows-1252 and must still come back as it was, and a byte
    // order mark must be neither lost nor added. That literal is split after BF because the
    // letters "caf" are hexadecimal digits and would extend the escape.
    const ListCase cases[] = {
        { "CR LF with blanks", " .htm \r\n\r\n.php\r\n", {} },
        { "no final line break", "a\r\nb", {} },
        { "empty", "", {} },
        { "Windows-1252", "caf\xE9\r\n\x80\x81\r\n", {} },
        { "UTF-8", "caf\xC3\xA9\r\n\xE6\xBC\xA2\r\n", {} },
        { "UTF-8 with byte order mark",
          "\xEF\xBB\xBF"
          "caf\xC3\xA9\r\n",
          {} },
    };
    // A base URL longer than the 2048-character buffer of Windows comes back whole.
    const QByteArray config = "; mine\r\n[General]\r\nBaseUrl=http://a/" + QByteArray(3000, 'p')
        + "\r\nDelay=7\r\n\r\n[Other]\r\nX=1\r\n";
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(typ, c.bytes);
        writeBytes(blk, c.bytes);
        writeBytes(cfg, config);
        FakeFields fields;
        SettingsFolder::load(m_location, fields);
        // Nothing was edited between load and save. The comment, the blank line and the [Other]
        // section must survive too, so a configuration rebuilt from the two fields alone would
        // fail the comparison.
        SettingsFiles::save(m_location, fields);
        EXPECT_EQ(readBytes(typ), c.bytes);
        EXPECT_EQ(readBytes(blk), c.bytes);
        EXPECT_EQ(readBytes(cfg), config);
    }
}

TEST_F(SettingsFilesTest, windows1252FileTakesUtf8OnlyForWhatItCannotHold)
{
    writeBytes(typ, "caf\xE9\r\n");
    FakeFields fields;
    SettingsFolder::load(m_location, fields);

    // The euro sign exists in Windows-1252 as byte 80, so the file keeps its encoding and the E9
    // before it stays one byte.
    fields.m_types += QStringLiteral("\u20AC\r\n");
    SettingsFiles::save(m_location, fields);
    EXPECT_EQ(readBytes(typ), "caf\xE9\r\n\x80\r\n");

    // U+6F22 has no Windows-1252 byte, so the whole file changes to UTF-8, without a byte order
    // mark: the E9 becomes C3 A9 and the 80 becomes E2 82 AC.
    fields.m_types += QStringLiteral("\u6F22\r\n");
    SettingsFiles::save(m_location, fields);
    EXPECT_EQ(readBytes(typ), "caf\xC3\xA9\r\n\xE2\x82\xAC\r\n\xE6\xBC\xA2\r\n");

    FakeFields reloaded;
    SettingsFolder::load(m_location, reloaded);
    EXPECT_EQ(reloaded.m_types, fields.m_types);
}

TEST_F(SettingsFilesTest, saveWritesFieldsAsTheyAre)
{
    FakeFields fields;
    fields.m_types = QStringLiteral(".htm\r\n.php");
    // A null string is saved as an empty file. The reload proves that the file exists, because a
    // missing one would leave "excluded" in the field.
    fields.m_excluded = QString();
    fields.m_baseUrl = QStringLiteral("not a url");
    fields.m_delay = QStringLiteral("-5");
    SettingsFiles::save(m_location, fields);
    EXPECT_EQ(readBytes(typ), ".htm\r\n.php");
    EXPECT_EQ(readBytes(blk), "");
    // No configuration existed, so the save creates the section header and both keys, with CR LF
    // line ends and no check of the values.
    EXPECT_EQ(readBytes(cfg), "[General]\r\nBaseUrl=not a url\r\nDelay=-5\r\n");

    FakeFields reloaded;
    SettingsFolder::load(m_location, reloaded);
    EXPECT_EQ(reloaded.m_types, fields.m_types);
    EXPECT_EQ(reloaded.m_excluded, fields.m_excluded);
    EXPECT_EQ(reloaded.m_baseUrl, fields.m_baseUrl);
    EXPECT_EQ(reloaded.m_delay, fields.m_delay);
}

TEST_F(SettingsFilesTest, directoryNamedLikeTheTypesFile)
{
    // A folder in the place of the types file is handled like a missing file on load: the field
    // keeps its text and the two other files are still read.
    ASSERT_TRUE(QDir().mkdir(path(typ)));
    writeBytes(blk, "x\r\n");
    writeBytes(cfg, "[General]\r\nDelay=3\r\n");
    FakeFields fields;
    SettingsFolder::load(m_location, fields);
    EXPECT_EQ(fields.m_types, "types");
    EXPECT_EQ(fields.m_excluded, "x\r\n");
    EXPECT_EQ(fields.m_delay, "3");

    fields.m_excluded = QStringLiteral("changed");
    fields.m_delay = QStringLiteral("9");
    // The types file is written first and its failure ends the save, so the excluded list and the
    // configuration keep their old bytes although both fields were changed.
    EXPECT_EQ(errorMessageOf([&] { SettingsFiles::save(m_location, fields); }),
              QStringLiteral("Impossible de créer le fichier \"%1\". Accès refusé")
                  .arg(QDir::toNativeSeparators(path(typ))));
    EXPECT_TRUE(QFileInfo(path(typ)).isDir());
    EXPECT_EQ(readBytes(blk), "x\r\n");
    EXPECT_EQ(readBytes(cfg), "[General]\r\nDelay=3\r\n");
}

TEST_F(SettingsFilesTest, saveIntoAFolderThatCannotBeCreated)
{
    writeBytes(QStringLiteral("plain"), "x");
    // One folder does not exist and the other path is an ordinary file. Both give the same message
    // about the path, which names the types file because it is the first one written.
    const QString folders[] = { path(QStringLiteral("none")), path(QStringLiteral("plain")) };
    for (const QString &folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        FakeFields fields;
        SettingsLocation location(folder);
        EXPECT_EQ(errorMessageOf([&] { SettingsFiles::save(location, fields); }),
                  QStringLiteral("Impossible de créer le fichier \"%1\". "
                                 "Le chemin d'accès spécifié est introuvable")
                      .arg(QDir::toNativeSeparators(folder + u'/' + typ)));
    }
    // The save does not create the missing folder on its way to the error.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("none"))));
}

TEST_F(SettingsFilesTest, configurationThatCannotBeWritten)
{
    // The folder of that name blocks the last step of the save, the opposite of the case where the
    // first one fails. There is no rollback of what was written before.
    ASSERT_TRUE(QDir().mkdir(path(cfg)));
    FakeFields fields;
    EXPECT_EQ(errorMessageOf([&] { SettingsFiles::save(m_location, fields); }),
              QStringLiteral("Impossible d'écrire dans ") + QDir::toNativeSeparators(path(cfg)));
    // The lists come first and were written.
    EXPECT_EQ(readBytes(typ), "types");
    EXPECT_EQ(readBytes(blk), "excluded");
}

enum class Damage {
    // Larger than any list the memo holds; sparse, so the test stays fast.
    Oversize,
    // Nobody may read it.
    NoReadPermission,
};

// One damaged file and the message its load must report. A %1 in the message stands for the native
// path, filled in where the message is compared.
struct UnreadableCase
{
    const char *name;
    QString fileName;
    Damage damage;
    QString message;
};

TEST_F(SettingsFilesTest, aFileThatCannotBeReadCostsOnlyItsOwnFields)
{
    const QString overCapacity = QStringLiteral("Le texte dépasse la capacité du mémo");
    const QString noPermission
        = QStringLiteral("Impossible d'ouvrir le fichier \"%1\". Accès refusé");
    const UnreadableCase cases[] = {
        { "types file too large", typ, Damage::Oversize, overCapacity },
        { "excluded file too large", blk, Damage::Oversize, overCapacity },
        { "types file unreadable", typ, Damage::NoReadPermission, noPermission },
        { "configuration file unreadable", cfg, Damage::NoReadPermission, noPermission },
    };
    for (const UnreadableCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so the damage of one does not reach the next.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString damaged = dir.filePath(c.fileName);
        const QByteArray contents[] = { ".pdf\r\n", "http://site.fr/x\r\n",
                                        "[General]\r\nBaseUrl=http://site.fr/\r\nDelay=3\r\n" };
        for (const auto &[name, bytes] :
             { std::pair { typ, contents[0] }, { blk, contents[1] }, { cfg, contents[2] } }) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(bytes), bytes.size());
        }
        if (c.damage == Damage::Oversize) {
            // Growing the file by resize() keeps the good contents at its start, so it is the
            // size, one byte above the limit, that makes the load refuse it.
            ASSERT_TRUE(QFile::resize(damaged, SettingsFiles::maxListFileBytes + 1));
        } else {
            // The owner may write the file but not read it.
            ASSERT_TRUE(QFile::setPermissions(damaged, QFileDevice::WriteOwner));
        }

        // The superuser can read a file whatever its permissions, so the load goes through
        // UnprivilegedRun; with such rights the permission cases would report no error.
        UnprivilegedRun::run(dir.path(), [&] {
            FakeFields fields;
            SettingsLocation location(dir.path());
            // The comparison is with a list of one, so the two intact files must not report
            // anything.
            EXPECT_EQ(loadErrors(location, fields),
                      QStringList { c.fileName + QStringLiteral(": ")
                                    + QString(c.message).arg(QDir::toNativeSeparators(damaged)) });
            EXPECT_EQ(fields.m_types, c.fileName == typ ? "types" : ".pdf\r\n");
            EXPECT_EQ(fields.m_excluded, c.fileName == blk ? "excluded" : "http://site.fr/x\r\n");
            // An unreadable configuration leaves "base" and "delay" as they were. This differs
            // from a missing one, which gives the defaults, so an error does not pass for a first
            // run.
            EXPECT_EQ(fields.m_baseUrl, c.fileName == cfg ? "base" : "http://site.fr/");
            EXPECT_EQ(fields.m_delay, c.fileName == cfg ? "delay" : "3");
        });
    }
}

TEST_F(SettingsFilesTest, capacityCountsCharactersOfTheText)
{
    const qsizetype capacity = MemoCapacity::characters;
    // One byte more than the capacity, yet exactly the capacity in characters.
    writeBytes(typ, QByteArray(capacity - 1, 'a') + "\xC3\xA9");
    FakeFields atCapacity;
    EXPECT_EQ(loadErrors(m_location, atCapacity), QStringList());
    EXPECT_EQ(atCapacity.m_types.size(), capacity);

    // This file has exactly as many bytes as the one before, capacity + 1, but here each byte is a
    // character, so the text is one too long.
    writeBytes(typ, QByteArray(capacity + 1, 'a'));
    FakeFields overCapacity;
    EXPECT_EQ(loadErrors(m_location, overCapacity),
              QStringList { typ + QStringLiteral(": Le texte dépasse la capacité du mémo") });
    EXPECT_EQ(overCapacity.m_types, "types");
}

// The lines of the settings' journal category while it lives.
class SettingsJournal
{
public:
    // Clears the lines before installing the handler, so they begin with this object's lifetime.
    // The destructor puts the previous handler back.
    SettingsJournal()
    {
        lines().clear();
        m_previous = qInstallMessageHandler(record);
    }
    ~SettingsJournal() { qInstallMessageHandler(m_previous); }

    // Static because the handler is a plain function without access to an object. Two journals
    // alive at once would therefore share the list.
    static QStringList &lines()
    {
        static QStringList recorded;
        return recorded;
    }

private:
    static void record(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        // Messages of other categories are dropped here, not handed to the previous handler.
        if (QByteArrayView(context.category) == "flanoir.settings") {
            lines().append(message);
        }
    }

    QtMessageHandler m_previous = nullptr;
};

// Moves a file's modification time into the past. ReadWrite opens it without emptying it, as
// WriteOnly would. A failed assertion leaves this helper alone; the calling test goes on.
void setAge(const QString &path, std::chrono::seconds age)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-age.count()),
                                 QFileDevice::FileModificationTime));
}

struct LeftoverCase
{
    const char *why;
    QString name;
    std::chrono::seconds age;
    bool removed;
};

TEST_F(SettingsFilesTest, aLoadRemovesWhatSavesCutShortLeftAndNothingElse)
{
    using namespace std::chrono_literals;
    // A name is taken for a leftover when it is a dot, a settings file's name, a dot, exactly six
    // letters or digits and ".tmp", with nothing after it. The age must fit as well: 120 s is old
    // enough and 10 s is not. The cases that stay break one of these conditions each or have
    // another form altogether.
    const LeftoverCase cases[] = {
        { "a save's temporary file, two minutes old", ".Flanoir.typ.a8Kz3Q.tmp", 120s, true },
        { "the same for each settings file", ".Flanoir.blk.000000.tmp", 120s, true },
        { "the same for each settings file", ".Flanoir.cfg.ZZzz99.tmp", 3600s, true },
        { "young: another copy may be saving it now", ".Flanoir.typ.b8Kz3Q.tmp", 10s, false },
        { "a user's backup", "Flanoir.cfg.backup", 120s, false },
        { "the shape of QSaveFile's names, a user's as likely", "Flanoir.typ.VTcpKT", 120s, false },
        { "five random characters", ".Flanoir.typ.a8Kz3.tmp", 120s, false },
        { "seven random characters", ".Flanoir.typ.a8Kz3Qx.tmp", 120s, false },
        { "not a letter or digit", ".Flanoir.typ.a8-z3Q.tmp", 120s, false },
        { "something after the suffix", ".Flanoir.typ.a8Kz3Q.tmp.1", 120s, false },
        { "not a settings file", ".welcome.htm.a8Kz3Q.tmp", 120s, false },
        { "another program's file", ".Flanoir.log.a8Kz3Q.tmp", 120s, false },
    };
    for (const LeftoverCase &c : cases) {
        writeBytes(c.name, "x");
        // The age has to be set after the write, which would bring the modification time back to
        // the present.
        setAge(path(c.name), c.age);
    }
    // Neither a folder nor a link of that name, nor what the link points to.
    const QString folder = QStringLiteral(".Flanoir.blk.Folder.tmp");
    const QString link = QStringLiteral(".Flanoir.typ.Link00.tmp");
    // "Folder" and "Link00" are six letters or digits long, so both names have the form of a
    // leftover and the kind of entry is what sets them apart.
    ASSERT_TRUE(QDir().mkdir(path(folder)));
    // The link points to a regular file made in the loop above and 120 s old. That loop's second
    // pass also checks that this target is still there.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("Flanoir.cfg.backup")), path(link)));

    // Installed after the files are prepared and just before the load, so the lines compared below
    // come from the load.
    const SettingsJournal journal;
    FakeFields fields;
    SettingsFolder::load(m_location, fields);

    QStringList removedLines;
    for (const LeftoverCase &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(QFileInfo::exists(path(c.name)), !c.removed) << c.name.toStdString();
        if (c.removed) {
            removedLines.append("Fichier temporaire d'un enregistrement interrompu supprimé : "
                                + path(c.name));
        }
    }
    EXPECT_TRUE(QFileInfo(path(folder)).isDir());
    EXPECT_TRUE(QFileInfo(path(link)).isSymLink());
    QStringList lines = SettingsJournal::lines();
    // The order of removal is not part of the contract, so both lists are sorted. Their equality
    // also shows that the load wrote nothing else in this category.
    lines.sort();
    removedLines.sort();
    EXPECT_EQ(lines, removedLines);
}

TEST_F(SettingsFilesTest, leftoversAreLookedForInEveryFolderInUseOncePerRun)
{
    using namespace std::chrono_literals;
    const QString userFolder = path(QStringLiteral("utilisateur"));
    ASSERT_TRUE(QDir().mkdir(userFolder));
    const QString inProgramFolder = path(QStringLiteral(".Flanoir.typ.Prog01.tmp"));
    const QString inUserFolder = userFolder + QStringLiteral("/.Flanoir.cfg.User01.tmp");
    // One leftover in each folder: the search covers the folder that is read as well as the one
    // that receives the saves.
    for (const QString &leftover : { inProgramFolder, inUserFolder }) {
        SettingsFolder::writeFile(leftover, "x");
        setAge(leftover, 120s);
    }
    // An installed copy: read from the program's folder, saved in the user's.
    SettingsLocation location(m_dir.path(), userFolder, SettingsLocation::ProgramFolder::ReadOnly);
    FakeFields fields;
    SettingsFolder::load(location, fields);
    EXPECT_FALSE(QFileInfo::exists(inProgramFolder));
    EXPECT_FALSE(QFileInfo::exists(inUserFolder));

    // A show of the window reads the files again; the folders were seen to at the first.
    SettingsFolder::writeFile(inUserFolder, "x");
    // Old enough and correctly named, so this file can survive the second load for one reason: the
    // same location does not search its folders again.
    setAge(inUserFolder, 120s);
    SettingsFolder::load(location, fields);
    EXPECT_TRUE(QFileInfo::exists(inUserFolder));
}

// Only the save's own temporary file is ever there beside the settings, and only while it writes.
TEST_F(SettingsFilesTest, aSaveLeavesNoTemporaryFile)
{
    writeBytes(cfg, "[General]\r\nDelay=3\r\n");
    FakeFields fields;
    SettingsFolder::load(m_location, fields);
    SettingsFiles::save(m_location, fields);
    SettingsFiles::save(m_location, fields);
    // Hidden entries must be listed, because the temporary names begin with a dot and would
    // otherwise go unnoticed. Sorting by name puts blk before cfg and typ.
    EXPECT_EQ(QDir(m_dir.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDir::Name),
              (QStringList { blk, cfg, typ }));
}

#ifdef Q_OS_UNIX
// Stopped by itself in the middle of writing, at the file size limit, for the test to kill it.
void stopAtTheSizeLimit(int)
{
    ::raise(SIGSTOP);
}

// A save killed with SIGKILL half-way through its types file: the old file stands, the temporary
// file stays, and the next start removes it once it is old enough.
TEST_F(SettingsFilesTest, aSaveKilledHalfWayIsCleanedOnTheNextStart)
{
    using namespace std::chrono_literals;
    writeBytes(typ, ".htm\r\n");
    // One mebibyte, sixteen times the 64 KiB limit set below, so the child cannot finish writing
    // it.
    const QString bigList = QString(1024 * 1024, u'x');
    // Forking a process that runs other threads could leave the child on a lock one of them held.
    ASSERT_EQ(
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(),
        1);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit noCore {};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // The current limits are read first so that the hard limit stays as it is and just the
        // soft one is lowered.
        rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 64 * 1024;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // By default SIGXFSZ would end the process. The handler raises SIGSTOP instead, which
        // freezes the child inside the write with its temporary file still on disk.
        std::signal(SIGXFSZ, stopAtTheSizeLimit);
        FakeFields fields;
        fields.m_types = bigList;
        // If the save returns or throws, the child leaves through _exit(), which skips
        // destructors. A normal return would run the rest of the test twice and remove the folder
        // the parent is still using.
        try {
            SettingsFiles::save(m_location, fields);
        } catch (const OperationError &) { }
        ::_exit(0);
    }
    int status = 0;
    // WUNTRACED makes waitpid() return for a stopped child. Without it the parent would wait for
    // an end that does not come, since nothing else resumes the child.
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the save ended without reaching the limit";
    ::kill(child, SIGKILL);
    // The second wait collects the killed child and confirms that SIGKILL ended it, so no code of
    // the save ran after the stop.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    EXPECT_EQ(readBytes(typ), ".htm\r\n");
    const QStringList leftovers = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
    // Exactly the old types file and one temporary file. The next line picks the temporary one
    // without relying on the order of the listing.
    ASSERT_EQ(leftovers.size(), 2) << leftovers.join(u' ').toStdString();
    const QString leftover = leftovers.at(0) == typ ? leftovers.at(1) : leftovers.at(0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\.Flanoir\\.typ\\.[A-Za-z0-9]{6}\\.tmp$"))
                    .match(leftover)
                    .hasMatch())
        << leftover.toStdString();
    // The system accepts bytes up to the limit before it sends the signal, so the file holds
    // exactly 65,536 of them.
    EXPECT_EQ(QFileInfo(path(leftover)).size(), 64 * 1024);

    // At once, the next start cannot tell it from a save of another copy.
    FakeFields next;
    // A new location stands for a new start of the program, with its search for leftovers still to
    // be done.
    SettingsLocation nextRun(m_dir.path());
    SettingsFolder::load(nextRun, next);
    EXPECT_TRUE(QFileInfo::exists(path(leftover)));
    EXPECT_EQ(next.m_types, ".htm\r\n");

    // 61 s is enough for removal, where the file just written was kept.
    setAge(path(leftover), 61s);
    // Another new location is needed, because nextRun has already made its one search. Afterwards
    // the types file is alone: a load creates no files of its own.
    SettingsLocation later(m_dir.path());
    SettingsFolder::load(later, next);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { typ });
}
#endif

// The way every test makes its settings folder: a file it cannot write fails the test, naming the
// file, rather than leaving it to run on the defaults.
TEST_F(SettingsFilesTest, aTestThatCannotWriteItsSettingsFolderFailsNamingTheFile)
{
    const QString missing = path(QStringLiteral("absent"));
    // The outer macro passes if its statement produces exactly one non-fatal failure containing
    // the given text. So the helper must report the failure itself and also return false: a true
    // would make EXPECT_FALSE add a second failure, and a silent false would give none.
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(SettingsFolder::writeConfig(missing, "http://a/", "1")),
                            "absent/Flanoir.cfg");
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(SettingsFolder::writeList(missing, typ, ".htm")),
                            "Le chemin d'accès spécifié est introuvable");
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(SettingsFolder::writeFile(missing + "/welcome.htm", "")),
                            "absent/welcome.htm");
}

} // namespace
