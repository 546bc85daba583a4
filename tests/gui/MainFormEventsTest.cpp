/*
 * Runs the main window against a FakeBrowser, which records navigations and stops while the tests
 * emit its signals or play its completions by hand. Settings are written before the window is
 * shown, because the show handler reads them, sets the walk's delay and opens the welcome page.
 * Two completions then bring the walk to the point where its timer runs. Closing stops the timer
 * and the browser before the files are saved, and a failed save refuses the close. Error messages
 * are collected in program.errors, where the tests read them.
 */
#include "support/FakeBrowser.h"
#include "support/FormControls.h"
#include "support/ProgramHarness.h"
#include "walk/WalkTimer.h"
#include "widgets/OneLineEdit.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The main window's show and close handlers, and what it shows of the browser's events; the
// walk's own rules are tested on the walk controller alone.

class MainFormEventsTest : public ::testing::Test
{
protected:
    void SetUp() override { program.writeConfig("http://site.fr/", "1"); }

    void show()
    {
        form().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
    }

    TMainForm &form() { return program.mainForm(); }
    WalkTimer &timer() { return *program.walk().timer(); }

    // Declared before program, whose initialiser takes this pointer: members are built in the
    // order of their declaration.
    FakeBrowser *browser = new FakeBrowser;
    ProgramHarness program { browser };
};

TEST_F(MainFormEventsTest, ShowingTheWindowOpensTheWelcomePageWithTheDelay)
{
    show();
    EXPECT_EQ(browser->navigations,
              QStringList { QDir::toNativeSeparators(program.folder() + "/welcome.htm") });
    // The delay is written in seconds and the timer counts in milliseconds: "1" gives 1000.
    EXPECT_EQ(timer().interval(), 1000);
    EXPECT_TRUE(program.walk().welcomeLoading());
    EXPECT_FALSE(timer().isEnabled());
    EXPECT_TRUE(program.errors.isEmpty());
}

struct BadDelay
{
    // The delay as it stands in the settings file, followed by the message it must produce, both
    // in UTF-8.
    const char *text;
    const char *message;
};

class MainFormBadDelay : public MainFormEventsTest, public ::testing::WithParamInterface<BadDelay>
{
};

TEST_P(MainFormBadDelay, EndsTheShowHandlerBeforeTheWelcomePage)
{
    program.writeConfig("http://site.fr/", GetParam().text);
    show();
    EXPECT_EQ(program.errors, QStringList { QString::fromUtf8(GetParam().message) });
    EXPECT_TRUE(browser->navigations.isEmpty());
    // The refused text leaves an interval of 1000 ms in place, so the timer holds a usable value
    // even after the failed show.
    EXPECT_EQ(timer().interval(), 1000);
    EXPECT_FALSE(program.walk().welcomeLoading());
    EXPECT_FALSE(timer().isEnabled());
    // The settings form shows the refused text unchanged, not a corrected value.
    EXPECT_EQ(program.configForm().TimerEdit->text(), QString::fromUtf8(GetParam().text));
}

// The upper bound in the last message follows from the timer's range: 2,147,483 s is 2,147,483,000
// ms, which fits in a signed 32-bit number, while one second more would exceed 2,147,483,647.
INSTANTIATE_TEST_SUITE_P(
    Delays, MainFormBadDelay,
    ::testing::Values(BadDelay { "abc", "'abc' n'est pas une valeur entière correcte." },
                      BadDelay { "", "'' n'est pas une valeur entière correcte." },
                      BadDelay { "1.5", "'1.5' n'est pas une valeur entière correcte." },
                      BadDelay { "-1",
                                 "'-1' n'est pas une durée valide (de 0 à 2147483 "
                                 "secondes)" }));

TEST_F(MainFormEventsTest, ADelayOfZeroNeverTicks)
{
    program.writeConfig("http://site.fr/", "0");
    show();
    browser->completeDocument();
    browser->completeDocument();
    // The timer counts as enabled although it never fires. An ordinary QTimer with an interval of
    // 0 would fire at each turn of the event loop instead.
    EXPECT_TRUE(timer().isEnabled());
    QSignalSpy ticks(&timer(), &WalkTimer::timeout);
    EXPECT_FALSE(ticks.wait(500));
    EXPECT_TRUE(program.errors.isEmpty());
}

TEST_F(MainFormEventsTest, StatusTextAndProgressAreMirrored)
{
    show();
    emit browser->statusTextChanged("http://site.fr/a.htm");
    EXPECT_EQ(form().statusText(), "http://site.fr/a.htm");
    emit browser->statusTextChanged("");
    EXPECT_EQ(form().statusText(), "");
    emit browser->progressChanged(50, 100);
    EXPECT_EQ(control<QProgressBar>(form(), "ProgressBar")->maximum(), 100);
    EXPECT_EQ(control<QProgressBar>(form(), "ProgressBar")->value(), 50);
    emit browser->progressChanged(3, 4);
    EXPECT_EQ(control<QProgressBar>(form(), "ProgressBar")->maximum(), 4);
    EXPECT_EQ(control<QProgressBar>(form(), "ProgressBar")->value(), 3);
    // Handed to QProgressBar as it is, a maximum of -1 would pull the minimum down to -1 as well,
    // hence the check of both minimum and value.
    emit browser->progressChanged(-1, -1);
    EXPECT_EQ(control<QProgressBar>(form(), "ProgressBar")->minimum(), 0);
    EXPECT_EQ(control<QProgressBar>(form(), "ProgressBar")->value(), 0);
}

TEST_F(MainFormEventsTest, ALongStatusTextDoesNotWidenTheWindow)
{
    show();
    const int width = form().width();
    emit browser->statusTextChanged("Ouverture de la page http://site.fr/" + QString(500, u'x'));
    // The layout reacts to a new text through the event loop, so the width is compared after it
    // has had time to run.
    QTest::qWait(50);
    EXPECT_EQ(form().width(), width);
}

TEST_F(MainFormEventsTest, ClosingStopsTheWalkAndTheBrowserThenSaves)
{
    show();
    browser->completeDocument();
    browser->completeDocument();
    ASSERT_TRUE(timer().isEnabled());
    EXPECT_TRUE(form().close());
    EXPECT_FALSE(timer().isEnabled());
    EXPECT_EQ(browser->stops, 1);
    EXPECT_TRUE(QFile::exists(program.folder() + "/Flanoir.typ"));
    EXPECT_TRUE(QFile::exists(program.folder() + "/Flanoir.blk"));
}

TEST_F(MainFormEventsTest, AFailedSaveKeepsTheWindowOpenWithTheWalkStopped)
{
    show();
    // A folder that bears the file's name makes its creation fail, whatever the rights of the user
    // running the test.
    QDir(program.folder()).mkdir("Flanoir.typ");
    browser->completeDocument();
    browser->completeDocument();
    EXPECT_FALSE(form().close());
    EXPECT_TRUE(form().isVisible());
    EXPECT_FALSE(timer().isEnabled());
    ASSERT_EQ(program.errors.size(), 1);
    EXPECT_TRUE(program.errors.first().startsWith("Impossible de créer le fichier \""));
    // The save ends at the first file that fails: the one after it is not written either.
    EXPECT_FALSE(QFile::exists(program.folder() + "/Flanoir.blk"));

    QDir(program.folder()).rmdir("Flanoir.typ");
    EXPECT_TRUE(form().close());
    EXPECT_TRUE(QFile::exists(program.folder() + "/Flanoir.blk"));
}

// An installed copy: the program's folder is read-only and the settings go to the user's folder.
TEST_F(MainFormEventsTest, AFailedSaveInTheUsersFolderNamesItsFileAndKeepsTheWindowOpen)
{
    const QString userFolder = program.folder() + "/utilisateur";
    form().setSettingsLocation(
        SettingsLocation(program.folder(), userFolder, SettingsLocation::ProgramFolder::ReadOnly));
    // Creates the user's folder and, inside it, the folder that stands in the way of the file.
    QDir().mkpath(userFolder + "/Flanoir.typ");
    const auto programConfig = [this] {
        QFile file(program.folder() + "/Flanoir.cfg");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray configBefore = programConfig();
    show();
    EXPECT_FALSE(form().close());
    EXPECT_TRUE(form().isVisible());
    ASSERT_EQ(program.errors.size(), 1);
    EXPECT_TRUE(program.errors.first().startsWith("Impossible de créer le fichier \"" + userFolder
                                                  + "/Flanoir.typ\""))
        << program.errors.first().toStdString();
    EXPECT_FALSE(QFile::exists(program.folder() + "/Flanoir.typ"));

    QDir(userFolder).rmdir("Flanoir.typ");
    EXPECT_TRUE(form().close());
    EXPECT_TRUE(QFile::exists(userFolder + "/Flanoir.cfg"));
    // The settings went to the user's folder, and the program's own copy has kept its content byte
    // for byte.
    EXPECT_EQ(programConfig(), configBefore);
}

} // namespace
