#include "core/Defaults.h"
#include "settings/SettingsFiles.h"
#include "support/FakeBrowser.h"
#include "support/FormControls.h"
#include "support/LocalHttpServer.h"
#include "support/ProgramHarness.h"
#include "webengine/WebEngineBrowser.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The program with a settings file it cannot read beside two it can: that file costs its own
// values for the run, and nothing else, and the close writes no default over it.
class DamagedSettingsTest : public ::testing::Test
{
protected:
    QByteArray bytesOf(const QString &fileName) const
    {
        QFile file(QDir(program.folder()).filePath(fileName));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
        return file.readAll();
    }

    // Each settings file's bytes, by name.
    QList<QByteArray> settingsBytes() const
    {
        QList<QByteArray> all;
        for (const QString &name : SettingsFiles::allFileNames) {
            all.append(bytesOf(name));
        }
        return all;
    }

    // 50 MB of entries, as a tool gone wrong might write them: three times what the list holds.
    bool writeHugeTypesList() const
    {
        return program.writeFile(SettingsFiles::typesFileName,
                                 QByteArray(".htm\r\n").repeated(50 * 1000 * 1000 / 6));
    }

    LocalHttpServer server { QStringLiteral(FLANOIR_FIXTURES_DIR "/site") };
    ProgramHarness program;
};

TEST_F(DamagedSettingsTest, AHugeTypesListCostsOnlyTheTypesAndTheCloseKeepsEveryFile)
{
    ASSERT_TRUE(writeHugeTypesList());
    const QString excluded = server.url("b.html") + QStringLiteral("\r\n");
    ASSERT_TRUE(program.writeList(SettingsFiles::excludedFileName, excluded));
    ASSERT_TRUE(program.writeConfig(server.url("a.htm"), QStringLiteral("1")));
    const QList<QByteArray> before = settingsBytes();

    ASSERT_TRUE(program.showUntilWelcomed());
    EXPECT_TRUE(program.engine().locationUrl().endsWith("welcome.htm"));
    EXPECT_EQ(program.errors, QStringList { "Le texte dépasse la capacité du mémo." });
    EXPECT_EQ(program.configForm().typesText(), Defaults::allowedTypes);
    EXPECT_EQ(program.configForm().excludedText(), excluded);
    EXPECT_EQ(program.configForm().delayText(), "1");

    // The welcome page has no link: the walk's first step falls back to the base URL.
    command(program.mainForm(), "Upd")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests.contains("a.htm"); }, 15000))
        << server.requests.join(u' ').toStdString();

    ASSERT_TRUE(program.mainForm().close());
    EXPECT_EQ(program.errors.size(), 1) << program.errors.join(u'\n').toStdString();
    EXPECT_TRUE(settingsBytes() == before) << "a settings file was written over at close";
}

// The exclude command changes the excluded prefixes: a close then saves them, over the list that
// could not be read, which the user has now replaced in this run.
TEST(DamagedSettings, AnExcludedPageIsSavedOverTheListThatCouldNotBeRead)
{
    auto *browser = new FakeBrowser;
    ProgramHarness program { browser };
    const QString excludedPath = QDir(program.folder()).filePath(SettingsFiles::excludedFileName);
    {
        QFile excluded(excludedPath);
        ASSERT_TRUE(excluded.open(QIODevice::WriteOnly));
        ASSERT_TRUE(excluded.resize(SettingsFiles::maxListFileBytes + 1));
    }
    ASSERT_TRUE(program.writeConfig(QStringLiteral("http://site.fr/"), QStringLiteral("1")));
    program.mainForm().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&program.mainForm()));
    ASSERT_EQ(program.errors, QStringList { "Le texte dépasse la capacité du mémo." });

    browser->location = QStringLiteral("http://site.fr/inutile.htm");
    command(program.mainForm(), "BlackUrl")->trigger();
    ASSERT_TRUE(program.mainForm().close());

    QFile saved(excludedPath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(
        saved.readAll(),
        (Defaults::excludedPrefixes + QStringLiteral("http://site.fr/inutile.htm\r\n")).toUtf8());
}

} // namespace
