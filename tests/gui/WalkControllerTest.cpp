/*
 * Drives the main form with a fake browser, so a test decides when a navigation starts, when a
 * document completes and what links a page has, while the walk timer runs in real time. The
 * fixture writes the configuration, a test may rewrite it, and show() then makes the form read it
 * and open the welcome page. The first completion belongs to that page and the second starts the
 * timer, which is why many tests call completeDocument() twice. A tick begins a step that reads
 * the links and then navigates, and later tests interrupt it between the two.
 */
#include "core/WalkTimer.h"
#include "support/FakeBrowser.h"
#include "support/ProgramHarness.h"
#include "widgets/OneLineEdit.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class WalkControllerTest : public ::testing::Test
{
protected:
    void SetUp() override { program.writeConfig("http://site.fr/", "1"); }

    // An ASSERT here returns from this helper alone, so a test that must stop on a failure wraps
    // the call in ASSERT_NO_FATAL_FAILURE.
    void show()
    {
        form().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
    }

    TMainForm &form() { return program.mainForm(); }
    WalkTimer &timer() { return *program.mainForm().Timer; }

    // Starts the walk on a page with one passing link and waits for its first tick: the step is
    // then reading the page's links.
    void tickOnAPageWithALink()
    {
        show();
        browser->page.links = QStringList { "http://site.fr/b.htm" };
        // The first completion is swallowed as the welcome page's, the second starts the
        // one-second countdown.
        browser->completeDocument();
        browser->completeDocument();
        QSignalSpy ticks(&timer(), &WalkTimer::timeout);
        ASSERT_TRUE(ticks.wait(5000));
    }

    // Declared before the harness, whose initialiser takes this pointer: members are built in the
    // order of their declaration.
    FakeBrowser *browser = new FakeBrowser;
    ProgramHarness program { browser };
};

TEST_F(WalkControllerTest, ShowingTheWindowOpensTheWelcomePageWithTheDelay)
{
    show();
    EXPECT_EQ(browser->navigations,
              QStringList { QDir::toNativeSeparators(program.folder() + "/welcome.htm") });
    // The configuration holds seconds and the timer milliseconds: "1" gives 1000.
    EXPECT_EQ(timer().interval(), 1000);
    EXPECT_TRUE(form().welcomeLoading());
    EXPECT_FALSE(timer().isEnabled());
    EXPECT_TRUE(program.errors.isEmpty());
}

TEST_F(WalkControllerTest, TheWelcomePageCompletionIsSwallowedOnce)
{
    show();
    browser->completeDocument();
    EXPECT_FALSE(timer().isEnabled());
    EXPECT_FALSE(form().welcomeLoading());
    // A welcome page made of frames completes again: the walk starts by itself.
    browser->completeDocument();
    EXPECT_TRUE(timer().isEnabled());
}

TEST_F(WalkControllerTest, ACompletionWhileTheWelcomePageLoadsLeavesTheTimerAsItIs)
{
    show();
    // Started by hand: the swallowed completion must clear the welcome state without stopping a
    // timer that already runs.
    timer().setEnabled(true);
    browser->completeDocument();
    EXPECT_TRUE(timer().isEnabled());
    EXPECT_FALSE(form().welcomeLoading());
}

TEST_F(WalkControllerTest, NavigationStartsStopTheTimerAndTheFirstCompletionStartsIt)
{
    show();
    browser->completeDocument();
    // Two starts and one completion: starts are not counted, so a single completion is enough to
    // start the timer.
    browser->startNavigation();
    browser->startNavigation();
    EXPECT_FALSE(timer().isEnabled());
    browser->completeDocument();
    ASSERT_TRUE(timer().isCounting());
    // About 600 ms of the 1000 remain after this wait. A completion that restarted the countdown
    // would bring it back near 1000, above the 700 allowed below.
    QTest::qWait(400);
    const int remaining = timer().remainingTime();
    // Later completions of the same page (its frames) leave the countdown alone.
    browser->completeDocument();
    EXPECT_LE(timer().remainingTime(), remaining);
    EXPECT_LT(timer().remainingTime(), 700);
}

struct BadDelay
{
    const char *text;
    const char *message;
};

class WalkControllerBadDelay : public WalkControllerTest,
                               public ::testing::WithParamInterface<BadDelay>
{
};

// The bad delay is reported once and the handler stops there: no navigation, an interval still at
// 1000, and the rejected text left in the edit for the user to correct.
TEST_P(WalkControllerBadDelay, EndsTheShowHandlerBeforeTheWelcomePage)
{
    program.writeConfig("http://site.fr/", GetParam().text);
    show();
    EXPECT_EQ(program.errors, QStringList { QString::fromUtf8(GetParam().message) });
    EXPECT_TRUE(browser->navigations.isEmpty());
    EXPECT_EQ(timer().interval(), 1000);
    EXPECT_FALSE(form().welcomeLoading());
    EXPECT_FALSE(timer().isEnabled());
    EXPECT_EQ(program.configForm().TimerEdit->text(), QString::fromUtf8(GetParam().text));
}

// The first three texts are not integers. "-1" is one but lies out of range, hence its other
// message. The upper bound keeps the milliseconds within an int: 2147483 s is 2147483000, under
// 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Delays, WalkControllerBadDelay,
    ::testing::Values(BadDelay { "abc", "'abc' n'est pas une valeur entière correcte." },
                      BadDelay { "", "'' n'est pas une valeur entière correcte." },
                      BadDelay { "1.5", "'1.5' n'est pas une valeur entière correcte." },
                      BadDelay { "-1",
                                 "'-1' n'est pas une durée valide (de 0 à 2147483 "
                                 "secondes)" }));

// With a delay of zero the timer counts as enabled yet gives no timeout, whereas a plain QTimer at
// zero fires on each pass of the event loop.
TEST_F(WalkControllerTest, ADelayOfZeroNeverTicks)
{
    program.writeConfig("http://site.fr/", "0");
    show();
    browser->completeDocument();
    browser->completeDocument();
    EXPECT_TRUE(timer().isEnabled());
    QSignalSpy ticks(&timer(), &WalkTimer::timeout);
    EXPECT_FALSE(ticks.wait(500));
    EXPECT_TRUE(program.errors.isEmpty());
}

TEST_F(WalkControllerTest, StatusTextAndProgressAreMirrored)
{
    show();
    emit browser->statusTextChanged("http://site.fr/a.htm");
    EXPECT_EQ(form().statusText(), "http://site.fr/a.htm");
    emit browser->statusTextChanged("");
    EXPECT_EQ(form().statusText(), "");
    emit browser->progressChanged(50, 100);
    EXPECT_EQ(form().ProgressBar->maximum(), 100);
    EXPECT_EQ(form().ProgressBar->value(), 50);
    // The maximum follows each report, so 3 is measured against 4 and not against the earlier 100.
    emit browser->progressChanged(3, 4);
    EXPECT_EQ(form().ProgressBar->maximum(), 4);
    EXPECT_EQ(form().ProgressBar->value(), 3);
    // A report of -1 for both numbers must show as an empty bar, not as a negative value.
    emit browser->progressChanged(-1, -1);
    EXPECT_EQ(form().ProgressBar->minimum(), 0);
    EXPECT_EQ(form().ProgressBar->value(), 0);
}

TEST_F(WalkControllerTest, ATickFollowsAPassingLink)
{
    show();
    browser->location = "http://site.fr/ici.htm";
    browser->page.links = QStringList { "http://ailleurs.fr/a.htm", "http://site.fr/b.htm" };
    QSignalSpy steps(&form(), &TMainForm::walkStepNavigated);
    browser->completeDocument();
    browser->completeDocument();
    ASSERT_TRUE(steps.wait(5000));
    // A step may take the passing link or the base URL, so both are accepted; the link to the
    // other site is not.
    EXPECT_TRUE(browser->navigations.last() == "http://site.fr/b.htm"
                || browser->navigations.last() == "http://site.fr/");
    EXPECT_FALSE(timer().isEnabled());
}

TEST_F(WalkControllerTest, UnreadableLinksLeadToTheBaseUrlAsTyped)
{
    show();
    // Set after show(), which reads the configuration. The spaces and the backslash must reach the
    // browser untouched.
    program.configForm().setBaseUrlText(" site.fr\\x ");
    browser->page.unreadable = true;
    browser->completeDocument();
    browser->completeDocument();
    QSignalSpy steps(&form(), &TMainForm::walkStepNavigated);
    ASSERT_TRUE(steps.wait(5000));
    EXPECT_EQ(browser->navigations.last(), " site.fr\\x ");
}

TEST_F(WalkControllerTest, AStepOvertakenByANavigationIsDropped)
{
    ASSERT_NO_FATAL_FAILURE(tickOnAPageWithALink());
    // The links are still being read when the user follows a link.
    ASSERT_TRUE(form().isWalkStepPending());
    browser->startNavigation();
    // Counted after the user's navigation, so that a further one could come from the overtaken
    // step alone.
    const auto navigations = browser->navigations.size();
    QTest::qWait(200);
    EXPECT_EQ(browser->navigations.size(), navigations);
    EXPECT_FALSE(form().isWalkStepPending());
}

TEST_F(WalkControllerTest, AStepGivesWayToACommandThatNavigates)
{
    ASSERT_NO_FATAL_FAILURE(tickOnAPageWithALink());
    ASSERT_TRUE(form().isWalkStepPending());
    // The engine reports the start of the command's navigation only later.
    browser->startOnNavigate = false;
    form().BlackUrl->trigger();
    QTest::qWait(200);
    EXPECT_EQ(browser->navigations.constLast(), "http://site.fr/");
    EXPECT_FALSE(form().isWalkStepPending());
}

TEST_F(WalkControllerTest, ALongStatusTextDoesNotWidenTheWindow)
{
    show();
    const int width = form().width();
    emit browser->statusTextChanged("Ouverture de la page http://site.fr/" + QString(500, u'x'));
    // Gives the layout time to react to the text before the width is compared.
    QTest::qWait(50);
    EXPECT_EQ(form().width(), width);
}

TEST_F(WalkControllerTest, AStepOfAStoppedWalkIsDropped)
{
    ASSERT_NO_FATAL_FAILURE(tickOnAPageWithALink());
    // The step is already reading links, so stopping the timer must also keep that read from
    // ending in a navigation.
    timer().setEnabled(false);
    const auto navigations = browser->navigations.size();
    QTest::qWait(200);
    EXPECT_EQ(browser->navigations.size(), navigations);
}

TEST_F(WalkControllerTest, ClosingStopsTheWalkAndTheBrowserThenSaves)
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

TEST_F(WalkControllerTest, AFailedSaveKeepsTheWindowOpenWithTheWalkStopped)
{
    show();
    // A folder that bears the file's name makes its creation fail. The failed close leaves the
    // timer stopped and Flanoir.blk unwritten.
    QDir(program.folder()).mkdir("Flanoir.typ");
    browser->completeDocument();
    browser->completeDocument();
    EXPECT_FALSE(form().close());
    EXPECT_TRUE(form().isVisible());
    EXPECT_FALSE(timer().isEnabled());
    ASSERT_EQ(program.errors.size(), 1);
    EXPECT_TRUE(program.errors.first().startsWith("Impossible de créer le fichier \""));
    EXPECT_FALSE(QFile::exists(program.folder() + "/Flanoir.blk"));

    // With the obstacle gone, a second close saves and succeeds: the failure leaves nothing behind
    // that blocks a retry.
    QDir(program.folder()).rmdir("Flanoir.typ");
    EXPECT_TRUE(form().close());
    EXPECT_TRUE(QFile::exists(program.folder() + "/Flanoir.blk"));
}

// An installed copy: the program's folder is read-only and the settings go to the user's folder.
TEST_F(WalkControllerTest, AFailedSaveInTheUsersFolderNamesItsFileAndKeepsTheWindowOpen)
{
    const QString userFolder = program.folder() + "/utilisateur";
    form().setSettingsLocation(
        SettingsLocation(program.folder(), userFolder, SettingsLocation::ProgramFolder::ReadOnly));
    // Creates the user's folder along with the obstacle inside it.
    QDir().mkpath(userFolder + "/Flanoir.typ");
    const auto programConfig = [this] {
        QFile file(program.folder() + "/Flanoir.cfg");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Read before the form is shown, to prove at the end that saving left the program's own
    // configuration alone.
    const QByteArray configBefore = programConfig();
    show();
    EXPECT_FALSE(form().close());
    EXPECT_TRUE(form().isVisible());
    ASSERT_EQ(program.errors.size(), 1);
    EXPECT_TRUE(program.errors.first().startsWith("Impossible de créer le fichier \"" + userFolder
                                                  + "/Flanoir.typ\""))
        << program.errors.first().toStdString();
    // The program's folder is read-only in name alone here, since the test creates folders in it.
    // The file is absent because the form chose the other folder.
    EXPECT_FALSE(QFile::exists(program.folder() + "/Flanoir.typ"));

    QDir(userFolder).rmdir("Flanoir.typ");
    EXPECT_TRUE(form().close());
    EXPECT_TRUE(QFile::exists(userFolder + "/Flanoir.cfg"));
    EXPECT_EQ(programConfig(), configBefore);
}

} // namespace
