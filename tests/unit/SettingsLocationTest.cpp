#include "settings/SettingsLocation.h"

#include "core/OperationError.h"
#include "settings/SettingsFields.h"
#include "settings/SettingsFiles.h"
#include "support/FakeSettingsFields.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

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
        QDir(m_root.path()).mkdir(QStringLiteral("programme"));
        write(program(".typ"), ".htm\r\n");
        write(program(".blk"), "http://site.fr/admin\r\n");
        write(program(".cfg"),
              "; réglages de l'administrateur\r\n[General]\r\nBaseUrl=http://site.fr/"
              "\r\nDelay=5\r\n[Autre]\r\nCle=valeur\r\n");
        write(programDir() + "/welcome.htm", "<p>admin</p>");
    }

    QString programDir() const { return m_root.filePath(QStringLiteral("programme")); }
    QString userDir() const { return m_root.filePath(QStringLiteral("config/Ternisk/Flanoir")); }
    QString program(const char *extension) const { return programDir() + "/Flanoir" + extension; }
    QString user(const char *extension) const { return userDir() + "/Flanoir" + extension; }

    SettingsLocation readOnlyProgramFolder() const
    {
        return SettingsLocation(programDir(), userDir(), ReadOnly::ReadOnly);
    }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QByteArray programFolderSnapshot() const
    {
        QByteArray all;
        for (const QString &name : QDir(programDir()).entryList(QDir::Files, QDir::Name)) {
            all += name.toUtf8() + '=' + read(programDir() + '/' + name) + '\n';
        }
        return all;
    }

    QTemporaryDir m_root;
};

TEST_F(SettingsLocationTest, AWritableProgramFolderKeepsEverythingBesideTheExecutable)
{
    write(user(".typ"), ".user\r\n");
    const SettingsLocation location(programDir(), userDir());
    ASSERT_FALSE(location.writesToUserFolder()) << "a temporary folder is writable";
    Fields fields;
    SettingsFiles::load(location, fields);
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
        QDir(m_root.filePath("config")).removeRecursively();
        const auto has = [&](const char *file) { return c.userCopies.contains(file); };
        if (has(".typ")) {
            write(user(".typ"), ".php\n");
        }
        if (has(".blk")) {
            write(user(".blk"), "http://site.fr/moi\r\n");
        }
        if (has(".cfg")) {
            write(user(".cfg"), "[General]\r\nBaseUrl=http://moi.fr/\r\n");
        }
        if (has("welcome")) {
            write(userDir() + "/welcome.htm", "<p>moi</p>");
        }
        const SettingsLocation location = readOnlyProgramFolder();
        Fields fields;
        SettingsFiles::load(location, fields);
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
    const QByteArray before = programFolderSnapshot();
    const SettingsLocation location = readOnlyProgramFolder();
    Fields fields;
    SettingsFiles::load(location, fields);
    fields.m_types = ".htm\r\n.asp\r\n";
    fields.m_delay = "3";
    SettingsFiles::save(location, fields);

    EXPECT_EQ(programFolderSnapshot(), before);
    EXPECT_EQ(read(user(".typ")), ".htm\r\n.asp\r\n");
    EXPECT_EQ(read(user(".blk")), "http://site.fr/admin\r\n");
    // Updated in place, the configuration keeps the administrator's other lines.
    EXPECT_EQ(read(user(".cfg")),
              "; réglages de l'administrateur\r\n[General]\r\nBaseUrl=http://"
              "site.fr/\r\nDelay=3\r\n[Autre]\r\nCle=valeur\r\n");

    // The next run reads the user's own copies.
    Fields next;
    SettingsFiles::load(readOnlyProgramFolder(), next);
    EXPECT_EQ(next.m_types, ".htm\r\n.asp\r\n");
    EXPECT_EQ(next.m_delay, "3");
}

TEST_F(SettingsLocationTest, AUsersFileThatCannotBeWrittenIsNamedInTheError)
{
    QDir().mkpath(user(".typ"));
    Fields fields;
    SettingsFiles::load(readOnlyProgramFolder(), fields);
    try {
        SettingsFiles::save(readOnlyProgramFolder(), fields);
        FAIL() << "the save went through";
    } catch (const OperationError &error) {
        EXPECT_TRUE(
            error.message().startsWith("Impossible de créer le fichier \"" + user(".typ") + "\". "))
            << error.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(user(".cfg")));
}

TEST_F(SettingsLocationTest, TheSystemSaysWhetherTheProgramFolderIsWritable)
{
    const SettingsLocation location(programDir(), userDir());
    EXPECT_FALSE(location.writesToUserFolder());
    EXPECT_FALSE(SettingsLocation(programDir()).writesToUserFolder())
        << "without a user's folder nothing moves";
    if (geteuid() == 0) {
        return; // permissions do not bind root
    }
    QFile::setPermissions(programDir(), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_TRUE(location.writesToUserFolder());
    QFile::setPermissions(programDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(SettingsLocation, TheUsersFolderFollowsXdgConfigHome)
{
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/tmp/essai-config");
    EXPECT_EQ(SettingsLocation::userConfigDirectory(), "/tmp/essai-config/Ternisk/Flanoir");
    if (saved.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", saved);
    }
}

} // namespace
