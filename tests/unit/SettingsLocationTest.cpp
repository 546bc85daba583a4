/*
 * Checks which folder each settings file is read from and saved to, among the user's folder, the
 * administrators' folders and the program's own. Tests build these folders under one temporary
 * root, load the fields through a SettingsLocation, change some, save through the same object and
 * compare the bytes on disk. That object has to serve both steps, since the load settles where the
 * save goes. Folders that must not be written are compared before and after. The last tests set
 * environment variables to check how the user's and administrators' folders are found.
 */
#include "settings/SettingsLocation.h"

#include "settings/SettingsFields.h"
#include "settings/SettingsFiles.h"
#include "support/ErrorMessage.h"
#include "support/FakeSettingsFields.h"
#include "support/ScopedEnvironment.h"
#include "support/SettingsFolder.h"
#include "unit/UnprivilegedRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Fields = FakeSettingsFields;

using ReadOnly = SettingsLocation::ProgramFolder;

// A program folder holding an administrator's copies, and a user's folder that does not exist
// yet (two levels down, as ~/.config/Ternisk/Flanoir may not).
class SettingsLocationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        writeProgramFiles();
    }

    // Kept apart from SetUp because a test that deletes the program folder between its cases calls
    // it again.
    void writeProgramFiles() const
    {
        QDir(m_root.path()).mkdir(QStringLiteral("programme"));
        write(program(".typ"), ".htm\r\n");
        write(program(".blk"), "http://site.fr/admin\r\n");
        // The comment line and the foreign section are there to show that a save changes the known
        // keys and keeps the rest.
        write(program(".cfg"),
              "; réglages de l'administrateur\r\n[General]\r\nBaseUrl=http://site.fr/"
              "\r\nDelay=5\r\n[Autre]\r\nCle=valeur\r\n");
        write(programDir() + "/welcome.htm", "<p>admin</p>");
    }

    QString programDir() const { return m_root.filePath(QStringLiteral("programme")); }
    QString userDir() const { return m_root.filePath(QStringLiteral("config/Ternisk/Flanoir")); }
    QString program(const char *extension) const { return programDir() + "/Flanoir" + extension; }
    QString user(const char *extension) const { return userDir() + "/Flanoir" + extension; }

    // States that the program folder is read-only instead of changing its permissions, so tests
    // built on it give the same result when run as root.
    SettingsLocation readOnlyProgramFolder() const
    {
        return SettingsLocation(programDir(), userDir(), ReadOnly::ReadOnly);
    }

    // Creates the missing parent folders first, so writing a user's copy also creates the user's
    // folder.
    static void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A file that is missing or cannot be opened reads as empty, so a test that must tell absent
    // from empty has to check existence itself.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // An administrators' folder of $XDG_CONFIG_DIRS, by its rank there.
    QString adminDir(int rank) const
    {
        return m_root.filePath(QStringLiteral("xdg%1/Ternisk/Flanoir").arg(rank));
    }

    // Joins the name and bytes of each file, sorted by name so that two snapshots compare equal
    // whatever order the disk lists them in. Hidden files are included, so a leftover one would
    // show as a difference. A folder that does not exist gives an empty result.
    static QByteArray snapshot(const QString &folder)
    {
        QByteArray all;
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
            all += name.toUtf8() + '=' + read(folder + '/' + name) + '\n';
        }
        return all;
    }

    QByteArray programFolderSnapshot() const { return snapshot(programDir()); }

    QTemporaryDir m_root;
};

TEST_F(SettingsLocationTest, AWritableProgramFolderKeepsEverythingBesideTheExecutable)
{
    // A decoy: if the user's folder were searched, the types would read ".user". It must also
    // survive the save unchanged.
    write(user(".typ"), ".user\r\n");
    SettingsLocation location(programDir(), userDir());
    Fields fields;
    SettingsFolder::load(location, fields);
    EXPECT_EQ(fields.m_types, ".htm\r\n") << "the user's folder is not looked at";
    fields.m_delay = "7";
    SettingsFiles::save(location, fields);
    EXPECT_TRUE(read(program(".cfg")).contains("Delay=7\r\n"));
    EXPECT_EQ(read(user(".typ")), ".user\r\n");
    EXPECT_FALSE(QFileInfo::exists(user(".cfg")));
}

TEST_F(SettingsLocationTest, EachFileIsReadFromTheUsersCopyWhenThereIsOne)
{
    const struct
    {
        const char *why;
        QStringList userCopies;
    } cases[] = {
        { "no copy: the administrator's files are every user's defaults", {} },
        { "a copy of the types only", { ".typ" } },
        { "copies of every file", { ".typ", ".blk", ".cfg", "welcome" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Without this, the copies of one case would still be there in the next.
        QDir(m_root.filePath("config")).removeRecursively();
        const auto has = [&](const char *file) { return c.userCopies.contains(file); };
        if (has(".typ")) {
            // Ends in a bare line feed, while the field is expected to hold ".php\r\n": the load
            // turns line ends into those of the memo.
            write(user(".typ"), ".php\n");
        }
        if (has(".blk")) {
            write(user(".blk"), "http://site.fr/moi\r\n");
        }
        if (has(".cfg")) {
            // Leaves Delay out on purpose. The expected delay is then \"10\", not the
            // administrator's \"5\": a user's file replaces the other one and is not merged with
            // it.
            write(user(".cfg"), "[General]\r\nBaseUrl=http://moi.fr/\r\n");
        }
        if (has("welcome")) {
            write(userDir() + "/welcome.htm", "<p>moi</p>");
        }
        SettingsLocation location = readOnlyProgramFolder();
        Fields fields;
        SettingsFolder::load(location, fields);
        EXPECT_EQ(fields.m_types, has(".typ") ? ".php\r\n" : ".htm\r\n");
        EXPECT_EQ(fields.m_excluded,
                  has(".blk") ? "http://site.fr/moi\r\n" : "http://site.fr/admin\r\n");
        EXPECT_EQ(fields.m_baseUrl, has(".cfg") ? "http://moi.fr/" : "http://site.fr/");
        EXPECT_EQ(fields.m_delay, has(".cfg") ? "10" : "5") << "the user's file is read whole";
        EXPECT_EQ(location.readPath("welcome.htm"),
                  (has("welcome") ? userDir() : programDir()) + "/welcome.htm");
    }
}

TEST_F(SettingsLocationTest, TheFirstSaveCreatesTheUsersFolderAndLeavesTheProgramFolderAlone)
{
    // Taken before the load, so that a write made by either the load or the save would show.
    const QByteArray before = programFolderSnapshot();
    SettingsLocation location = readOnlyProgramFolder();
    Fields fields;
    SettingsFolder::load(location, fields);
    fields.m_types = ".htm\r\n.asp\r\n";
    fields.m_delay = "3";
    SettingsFiles::save(location, fields);

    EXPECT_EQ(programFolderSnapshot(), before);
    EXPECT_EQ(read(user(".typ")), ".htm\r\n.asp\r\n");
    // The excluded list was not changed, yet it is copied too: the save writes the three files.
    EXPECT_EQ(read(user(".blk")), "http://site.fr/admin\r\n");
    // Updated in place, the configuration keeps the administrator's other lines.
    EXPECT_EQ(read(user(".cfg")),
              "; réglages de l'administrateur\r\n[General]\r\nBaseUrl=http://"
              "site.fr/\r\nDelay=3\r\n[Autre]\r\nCle=valeur\r\n");

    // The next run reads the user's own copies.
    Fields next;
    // A new object stands for a new run, which has to find the files again without what the first
    // one settled.
    SettingsLocation nextRun = readOnlyProgramFolder();
    SettingsFolder::load(nextRun, next);
    EXPECT_EQ(next.m_types, ".htm\r\n.asp\r\n");
    EXPECT_EQ(next.m_delay, "3");
}

TEST_F(SettingsLocationTest, AUsersFileThatCannotBeWrittenIsNamedInTheError)
{
    // Makes a folder under the file's own name. Opening it for writing fails for root as well, so
    // this test needs no change of permissions.
    QDir().mkpath(user(".typ"));
    Fields fields;
    SettingsLocation location = readOnlyProgramFolder();
    SettingsFolder::load(location, fields);
    const QString error
        = errorMessageOf([&] { SettingsFiles::save(location, fields); }).value_or("no error");
    // Compares the start alone, up to where the reason for the failure begins.
    EXPECT_TRUE(error.startsWith("Impossible de créer le fichier \"" + user(".typ") + "\". "))
        << error.toStdString();
    // The types file comes first, and its failure ends the save before the configuration is
    // written.
    EXPECT_FALSE(QFileInfo::exists(user(".cfg")));
}

// Each folder's copies name the folder they are in, so what is read shows where it came from.
TEST_F(SettingsLocationTest, EachFileIsReadFromTheFirstFolderThatHasOne)
{
    const struct
    {
        const char *why;
        QStringList copies;
        // Both the folder's name and the text written in its copies, so the expected values are
        // built from it.
        QString readFrom;
    } cases[] = {
        { "no other copy: the program folder's", {}, "programme" },
        { "an administrators' folder", { "xdg2" }, "xdg2" },
        { "administrators' folders in the order of $XDG_CONFIG_DIRS", { "xdg2", "xdg1" }, "xdg1" },
        { "the user's copy before any administrator's", { "xdg1", "user" }, "user" },
    };
    // A name that is none of the three tested falls through to the program folder, which is how
    // "programme" is resolved.
    const auto folderOf = [this](const QString &name) {
        return name == "user" ? userDir()
            : name == "xdg1"  ? adminDir(1)
            : name == "xdg2"  ? adminDir(2)
                              : programDir();
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        for (const char *folder : { "config", "xdg1", "xdg2" }) {
            QDir(m_root.filePath(folder)).removeRecursively();
        }
        // The program folder gets copies in each case, so a nearer folder has to win over it and
        // not merely be the one left. In the third case xdg2 is filled before xdg1, yet xdg1 must
        // win: the order of the list decides, not the age of the files.
        for (const QString &name : c.copies + QStringList { "programme" }) {
            const QString folder = folderOf(name);
            write(folder + "/Flanoir.typ", name.toUtf8() + "\r\n");
            write(folder + "/Flanoir.blk", "http://" + name.toUtf8() + "/\r\n");
            write(folder + "/Flanoir.cfg",
                  "; " + name.toUtf8() + "\r\n[General]\r\nBaseUrl=http://" + name.toUtf8()
                      + "/\r\nDelay=5\r\n");
            write(folder + "/welcome.htm", name.toUtf8());
        }
        const QByteArray administrators = snapshot(adminDir(1)) + snapshot(adminDir(2));
        const QByteArray programFolder = programFolderSnapshot();

        // The administrators' folders are searched in the order given here, after the user's
        // folder and before the program's.
        SettingsLocation location(programDir(), userDir(), ReadOnly::ReadOnly,
                                  { adminDir(1), adminDir(2) });
        EXPECT_EQ(location.readPath("welcome.htm"), folderOf(c.readFrom) + "/welcome.htm");
        Fields fields;
        SettingsFolder::load(location, fields);
        EXPECT_EQ(fields.m_types, c.readFrom + "\r\n");
        EXPECT_EQ(fields.m_excluded, "http://" + c.readFrom + "/\r\n");
        EXPECT_EQ(fields.m_baseUrl, "http://" + c.readFrom + "/");

        fields.m_delay = "8";
        SettingsFiles::save(location, fields);
        // The leading comment names the folder the configuration was read from. With "xdg2" the
        // user's new file must start with "; xdg2", though the save itself only sets the delay to
        // 8.
        EXPECT_EQ(read(user(".cfg")),
                  "; " + c.readFrom.toUtf8() + "\r\n[General]\r\nBaseUrl=http://"
                      + c.readFrom.toUtf8() + "/\r\nDelay=8\r\n")
            << "the user's copy starts from the one read";
        EXPECT_EQ(snapshot(adminDir(1)) + snapshot(adminDir(2)), administrators);
        EXPECT_EQ(programFolderSnapshot(), programFolder);
    }
}

// Gives an empty string when the save succeeds, so one comparison covers both success and the
// exact message.
QString saveError(SettingsLocation &location, const SettingsFields &fields)
{
    return errorMessageOf([&] { SettingsFiles::save(location, fields); }).value_or(QString());
}

// The execute bits let the files inside be reached; without the write bit no file can be created
// or removed in the folder.
constexpr QFile::Permissions readOnlyFolder
    = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup;
constexpr QFile::Permissions writableFolder = readOnlyFolder | QFile::WriteOwner;

// With the permissions of a user, since root writes through them: a file that this user may not
// write in the program's folder, for the folder's sake or its own, is saved in the user's folder,
// as decided when it was read, and in the encoding it was read in.
TEST_F(SettingsLocationTest, EachFileIsSavedWhereTheReadDecided)
{
    enum class Between { Nothing, FolderMadeWritable };
    const struct
    {
        const char *why;
        bool folderWritable;
        QStringList readOnlyFiles;
        Between between;
        // The extensions expected to be saved in the user's folder; the others are saved beside
        // the program.
        QStringList inUserFolder;
    } cases[] = {
        { "an installed copy: a read-only program folder",
          false,
          {},
          Between::Nothing,
          { ".typ", ".blk", ".cfg" } },
        { "a writable program folder holding a read-only types file",
          true,
          { ".typ" },
          Between::Nothing,
          { ".typ" } },
        { "a program folder made writable between the read and the save",
          false,
          {},
          Between::FolderMadeWritable,
          { ".typ", ".blk", ".cfg" } },
    };
    const char *const extensions[] = { ".typ", ".blk", ".cfg" };
    // Marks a missing file with its own text, so that creating an empty file where there was none
    // counts as a change.
    const auto contentOf = [](const QString &path) {
        return QFileInfo::exists(path) ? read(path) : QByteArray("<absent>");
    };
    UnprivilegedRun::run(m_root.path(), [&] {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.why);
            // Has to come first: the case before may have left the folder read-only, and its files
            // could then not be removed.
            QFile::setPermissions(programDir(), writableFolder);
            QDir(programDir()).removeRecursively();
            QDir(m_root.filePath("config")).removeRecursively();
            writeProgramFiles();
            // Written on Windows.
            write(program(".typ"), "caf\xE9\r\n");
            // Written in each case, though the second one must ignore it: there the program's own
            // list is writable, so that list is read and saved and this copy stays as it is.
            write(user(".blk"), "http://site.fr/moi\r\n");
            for (const QString &extension : c.readOnlyFiles) {
                QFile::setPermissions(programDir() + "/Flanoir" + extension, QFile::ReadOwner);
            }
            // Comes after the program's files are written, since none could be created once the
            // folder is read-only.
            if (!c.folderWritable) {
                QFile::setPermissions(programDir(), readOnlyFolder);
            }
            const auto savedIn = [&](const char *extension) {
                return c.inUserFolder.contains(extension) ? user(extension) : program(extension);
            };
            // The opposite of savedIn: the place the save must not touch. In the second case the
            // types are saved in the user's folder and left in the program's, while the excluded
            // list is the other way round.
            const auto leftIn = [&](const char *extension) {
                return c.inUserFolder.contains(extension) ? program(extension) : user(extension);
            };
            QHash<QString, QByteArray> leftBefore;
            for (const char *extension : extensions) {
                leftBefore[extension] = contentOf(leftIn(extension));
            }

            SettingsLocation location(programDir(), userDir());
            Fields fields;
            SettingsFolder::load(location, fields);
            // A lone E9 byte is not valid UTF-8, so getting "é" shows that the file was read as
            // Windows-1252.
            EXPECT_EQ(fields.m_types, QStringLiteral("café\r\n"));
            EXPECT_EQ(fields.m_excluded,
                      c.inUserFolder.contains(".blk") ? "http://site.fr/moi\r\n"
                                                      : "http://site.fr/admin\r\n");
            // Falls between the load and the save. The folder now accepts writes, but the files
            // must still go to the user's folder, as settled by the load.
            if (c.between == Between::FolderMadeWritable) {
                QFile::setPermissions(programDir(), writableFolder);
            }
            fields.m_types += ".asp\r\n";
            fields.m_excluded = "http://x.fr/\r\n";
            fields.m_delay = "4";
            EXPECT_EQ(saveError(location, fields), QString());

            // The "é" goes back as the single byte E9; saved as UTF-8 it would be the two bytes C3
            // A9.
            EXPECT_EQ(read(savedIn(".typ")), QByteArray("caf\xE9\r\n.asp\r\n"))
                << "still Windows-1252";
            EXPECT_EQ(read(savedIn(".blk")), QByteArray("http://x.fr/\r\n"));
            EXPECT_EQ(
                read(savedIn(".cfg")),
                QByteArray("; réglages de l'administrateur\r\n[General]\r\nBaseUrl=http://site.fr/"
                           "\r\nDelay=4\r\n[Autre]\r\nCle=valeur\r\n"));
            for (const char *extension : extensions) {
                EXPECT_EQ(contentOf(leftIn(extension)), leftBefore[extension]) << extension;
            }
        }
    });
}

TEST_F(SettingsLocationTest, WithoutAHomeTheSaveSaysWhy)
{
    // This folder is not created in this test, so no administrator's copy is found and the
    // settings of the machine running the tests cannot interfere.
    const QByteArray noAdministrators = QFile::encodeName(m_root.filePath("xdg1"));
    UnprivilegedRun::run(m_root.path(), [&] {
        // Neither variable gives a usable folder: HOME is empty and "config" is a relative path.
        const ScopedEnvironment environment { { "HOME", "" },
                                              { "XDG_CONFIG_HOME", "config" },
                                              { "XDG_CONFIG_DIRS", noAdministrators } };
        QFile::setPermissions(programDir(), readOnlyFolder);
        const QByteArray before = programFolderSnapshot();
        SettingsLocation location = SettingsLocation::forCurrentUser(programDir());
        Fields fields;
        SettingsFolder::load(location, fields);
        EXPECT_EQ(fields.m_delay, "5") << "the program folder's copies are read all the same";
        // The file is named without a folder because none could be worked out. The types file is
        // the one named, being the first to be saved.
        EXPECT_EQ(saveError(location, fields),
                  "Impossible de créer le fichier \"Flanoir.typ\". Le dossier personnel est "
                  "introuvable : ni XDG_CONFIG_HOME ni HOME ne donnent un chemin absolu");
        EXPECT_EQ(programFolderSnapshot(), before);
    });
}

// Root may write anywhere, the package's folder included: the package's mark keeps the settings in
// the user's folder all the same, while any other copy of the program keeps them beside itself.
TEST_F(SettingsLocationTest, APackagedCopyNeverSavesBesideItself)
{
    const ScopedEnvironment environment { { "XDG_CONFIG_HOME",
                                            QFile::encodeName(m_root.filePath("config")) } };
    // The order matters: the mark stays in the folder once written, so the unmarked copy has to be
    // tried first.
    for (const bool packaged : { false, true }) {
        SCOPED_TRACE(packaged);
        if (packaged) {
            // The mark is an empty file: its presence is what counts.
            write(programDir() + u'/' + SettingsLocation::packagedMarkName, "");
        }
        SettingsLocation location = SettingsLocation::forCurrentUser(programDir());
        EXPECT_EQ(location.placeForSaving(QStringLiteral("Flanoir.typ"),
                                          SettingsLocation::Saving::Replaced),
                  packaged ? user(".typ") : program(".typ"));
    }
}

TEST(SettingsLocation, FoldersFollowTheXdgRules)
{
    const struct
    {
        const char *why;
        // A null pointer and an empty string are separate inputs in these three columns, and both
        // must lead to the fallback: for the administrators' folders, each gives /etc/xdg.
        const char *configHome;
        const char *home;
        const char *configDirs;
        // Empty when neither variable gives an absolute path.
        QString user;
        // In the order of the variable, with relative entries dropped and a trailing slash
        // absorbed: "etc:/opt/a:/srv/b/" leaves /opt/a and /srv/b, each with the program's
        // subfolders added.
        QStringList administrators;
    } cases[] = {
        { "XDG_CONFIG_HOME first",
          "/tmp/essai-config/",
          "/home/anne",
          nullptr,
          "/tmp/essai-config/Ternisk/Flanoir",
          { "/etc/xdg/Ternisk/Flanoir" } },
        { "else ~/.config; an empty XDG_CONFIG_DIRS is /etc/xdg",
          nullptr,
          "/home/anne",
          "",
          "/home/anne/.config/Ternisk/Flanoir",
          { "/etc/xdg/Ternisk/Flanoir" } },
        { "relative folders are ignored",
          "config",
          "/home/anne",
          "etc:/opt/a:/srv/b/",
          "/home/anne/.config/Ternisk/Flanoir",
          { "/opt/a/Ternisk/Flanoir", "/srv/b/Ternisk/Flanoir" } },
        { "an empty HOME is no home", nullptr, "", nullptr, "", { "/etc/xdg/Ternisk/Flanoir" } },
        { "nor is a relative one", "", "maison", "/opt/a", "", { "/opt/a/Ternisk/Flanoir" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const ScopedEnvironment environment { { "XDG_CONFIG_HOME", c.configHome },
                                              { "HOME", c.home },
                                              { "XDG_CONFIG_DIRS", c.configDirs } };
        const SettingsLocation location = SettingsLocation::forCurrentUser("/usr/lib/flanoir");
        EXPECT_EQ(location.userDirectory(), c.user);
        EXPECT_EQ(location.administratorDirectories(), c.administrators);
    }
}

} // namespace
