#include "walk/WalkController.h"

#include "core/RandomGenerator.h"
#include "support/ErrorMessage.h"
#include "support/FakeBrowser.h"
#include "support/FakeSettingsFields.h"
#include "support/ReferenceWalk.h"
#include "walk/WalkTimer.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString welcomePage = QStringLiteral("/opt/flanoir/welcome.htm");

class WalkControllerTest : public ::testing::Test
{
public:
    WalkControllerTest()
    {
        settings.setBaseUrlText(QStringLiteral("http://site.fr/"));
        settings.setDelayText(QStringLiteral("1"));
        settings.setTypesText(QStringLiteral(".htm\r\n.html\r\n"));
        settings.setExcludedText(QString());
        walk.setSettings(&settings);
        browser.location = QStringLiteral("http://site.fr/ici.htm");
        walk.setClock([this] { return now; });
    }

    WalkTimer &timer() { return *walk.timer(); }

    // The walk as it stands once the user has opened a page from the welcome page: the timer on,
    // counting down.
    void enterTheWalk()
    {
        walk.openWelcomePage(welcomePage);
        browser.completeDocument();
        browser.startNavigation();
        browser.completeDocument();
        ASSERT_TRUE(timer().isCounting());
    }

    // Takes one step and lets it read its links; the navigation it asked for, if any.
    std::optional<QString> step()
    {
        QSignalSpy navigated(&walk, &WalkController::stepNavigated);
        walk.TimerTimer();
        if (!QTest::qWaitFor([&] { return !walk.isStepPending(); }, 5000)) {
            ADD_FAILURE() << "the step never ended";
        }
        if (navigated.isEmpty()) {
            return std::nullopt;
        }
        return navigated.first().first().toString();
    }

    // Starts a step whose link reads are held back.
    void startAHeldStep()
    {
        browser.page.links = QStringList { QStringLiteral("http://site.fr/b.htm") };
        browser.page.holdAnswers = true;
        walk.TimerTimer();
        ASSERT_TRUE(walk.isStepPending());
    }

    // Lets the held step's link reads, and any later ones, be answered.
    void releaseTheHeldStep()
    {
        browser.page.holdAnswers = false;
        browser.page.releaseAnswers();
    }

    // Runs the event loop until every link read on its way has been answered, and every read
    // that the answers asked for in turn.
    void settleAnswers()
    {
        do {
            QCoreApplication::processEvents();
        } while (browser.page.answersInFlight() > 0);
    }

    qint64 now = 0;
    FakeBrowser browser;
    FakeSettingsFields settings;
    RandomGenerator random { 7 };
    WalkController walk { &browser, &random };
};

TEST_F(WalkControllerTest, TheWelcomePageTakesTheDelayAndItsFirstCompletionIsSwallowed)
{
    settings.setDelayText(QStringLiteral(" +7"));
    walk.openWelcomePage(welcomePage);
    EXPECT_EQ(browser.navigations, QStringList { welcomePage });
    EXPECT_EQ(timer().interval(), 7000);
    EXPECT_TRUE(walk.welcomeLoading());

    browser.completeDocument();
    EXPECT_FALSE(timer().isEnabled());
    EXPECT_FALSE(walk.welcomeLoading());
    // A welcome page made of frames completes again: the walk starts by itself.
    browser.completeDocument();
    EXPECT_TRUE(timer().isEnabled());
}

TEST_F(WalkControllerTest, ACompletionWhileTheWelcomePageLoadsLeavesTheTimerAsItIs)
{
    walk.openWelcomePage(welcomePage);
    walk.resume();
    ASSERT_TRUE(timer().isEnabled());
    browser.completeDocument();
    EXPECT_TRUE(timer().isEnabled());
    EXPECT_FALSE(walk.welcomeLoading());
}

TEST_F(WalkControllerTest, ADelayThatIsNoWholeNumberEndsTheOpeningBeforeTheWelcomePage)
{
    settings.setDelayText(QStringLiteral("1.5"));
    EXPECT_EQ(errorMessageOf([&] { walk.openWelcomePage(welcomePage); }),
              "'1.5' n'est pas une valeur entière correcte");
    EXPECT_TRUE(browser.navigations.isEmpty());
    EXPECT_EQ(timer().interval(), 1000);
    EXPECT_FALSE(walk.welcomeLoading());
    EXPECT_FALSE(timer().isEnabled());
}

TEST_F(WalkControllerTest, NavigationStartsStopTheTimerAndTheFirstCompletionStartsIt)
{
    ASSERT_NO_FATAL_FAILURE(enterTheWalk());
    browser.startNavigation();
    browser.startNavigation();
    EXPECT_FALSE(timer().isEnabled());
    browser.completeDocument();
    ASSERT_TRUE(timer().isCounting());
    // The countdown runs on the real clock: some of it must have passed for a restart to show.
    QTest::qSleep(50);
    const int remaining = timer().remainingTime();
    // Later completions of the same page (its frames) leave the countdown alone.
    browser.completeDocument();
    EXPECT_LE(timer().remainingTime(), remaining);
}

TEST_F(WalkControllerTest, AStepFollowsWhatThePlainDrawLoopChoosesWithTheSameSeed)
{
    const QStringList links { "http://ailleurs.fr/a.htm", "http://site.fr/b.htm",
                              "http://site.fr/c.txt", "http://site.fr/d.html" };
    browser.page.links = links;
    for (const std::uint32_t seed : { 1u, 2u, 3u, 4u, 5u }) {
        random.seed(seed);
        RandomGenerator plain(seed);
        const QString expected = ReferenceWalk::chooseTarget(
            { "http://site.fr/", { ".htm", ".html" }, {} }, browser.location, links,
            [&plain](int count) { return plain.draw(count); });
        ASSERT_NO_FATAL_FAILURE(enterTheWalk());
        EXPECT_EQ(step(), expected) << seed;
    }
}

TEST_F(WalkControllerTest, UnreadableLinksLeadToTheBaseUrlAsTyped)
{
    ASSERT_NO_FATAL_FAILURE(enterTheWalk());
    settings.setBaseUrlText(QStringLiteral(" site.fr\\x "));
    browser.page.unreadable = true;
    EXPECT_EQ(step(), " site.fr\\x ");
    EXPECT_EQ(browser.navigations.constLast(), " site.fr\\x ");
}

TEST_F(WalkControllerTest, AStepOvertakenByANavigationIsDropped)
{
    ASSERT_NO_FATAL_FAILURE(enterTheWalk());
    ASSERT_NO_FATAL_FAILURE(startAHeldStep());
    // The links are still being read when the user follows a link.
    browser.startNavigation();
    EXPECT_FALSE(walk.isStepPending());
    const auto navigations = browser.navigations;
    releaseTheHeldStep();
    settleAnswers();
    EXPECT_EQ(browser.navigations, navigations);
}

struct Command
{
    const char *name;
    void (WalkController::*run)();
    // What the browser was asked for by the command itself.
    QStringList navigations;
    bool walkOn;
};

class WalkCommandTest : public WalkControllerTest, public ::testing::WithParamInterface<Command>
{
};

TEST_P(WalkCommandTest, APendingStepGivesWayToTheCommand)
{
    ASSERT_NO_FATAL_FAILURE(enterTheWalk());
    ASSERT_NO_FATAL_FAILURE(startAHeldStep());
    // The engine reports the start of the command's navigation only later.
    browser.startOnNavigate = false;
    browser.navigations.clear();
    (walk.*GetParam().run)();
    EXPECT_FALSE(walk.isStepPending());
    releaseTheHeldStep();
    settleAnswers();
    EXPECT_EQ(browser.navigations, GetParam().navigations);
    EXPECT_EQ(timer().isEnabled(), GetParam().walkOn);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, WalkCommandTest,
    ::testing::Values(
        Command { "stop", &WalkController::stop, {}, false },
        Command { "refresh", &WalkController::refresh, {}, true },
        Command { "openBaseUrl", &WalkController::openBaseUrl, { "http://site.fr/" }, true },
        Command { "pause", &WalkController::pause, {}, false },
        Command { "restartFromBaseUrl",
                  &WalkController::restartFromBaseUrl,
                  { "http://site.fr/" },
                  true },
        Command { "applySettings", &WalkController::applySettings, { "http://site.fr/" }, true },
        Command { "dropStep", &WalkController::dropStep, {}, true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(WalkControllerTest, StopHaltsTheWalkAndTheBrowserAndRefreshResumesIt)
{
    ASSERT_NO_FATAL_FAILURE(enterTheWalk());
    walk.stop();
    EXPECT_FALSE(timer().isEnabled());
    EXPECT_EQ(browser.stops, 1);
    browser.startOnNavigate = false;
    walk.refresh();
    EXPECT_TRUE(timer().isEnabled());
    EXPECT_EQ(browser.refreshes, 1);
}

TEST_F(WalkControllerTest, TheDialogPausesTheWalkAndClosingRestartsItFromTheBaseUrl)
{
    ASSERT_NO_FATAL_FAILURE(enterTheWalk());
    walk.pause();
    EXPECT_FALSE(timer().isEnabled());
    // A page that completes behind the open dialog switches the walk on again.
    browser.startNavigation();
    browser.completeDocument();
    EXPECT_TRUE(timer().isEnabled());
    walk.pause();

    settings.setDelayText(QStringLiteral("$A"));
    walk.applySettings();
    EXPECT_EQ(browser.navigations.constLast(), "http://site.fr/");
    EXPECT_EQ(timer().interval(), 10000);
    walk.resume();
    EXPECT_TRUE(timer().isEnabled());
}

TEST_F(WalkControllerTest, ClosingTheDialogWithABadDelayNavigatesButKeepsTheInterval)
{
    ASSERT_NO_FATAL_FAILURE(enterTheWalk());
    walk.pause();
    settings.setDelayText(QStringLiteral("abc"));
    browser.navigations.clear();
    EXPECT_NE(errorMessageOf([&] { walk.applySettings(); }), std::nullopt);
    EXPECT_EQ(browser.navigations, QStringList { "http://site.fr/" });
    EXPECT_EQ(timer().interval(), 1000);
}

TEST_F(WalkControllerTest, HaltingStopsTheWalkThenTheBrowser)
{
    ASSERT_NO_FATAL_FAILURE(enterTheWalk());
    bool timerOffAtStop = false;
    QObject::connect(walk.events(), &WalkEvents::stateChanged, [&](WalkState, WalkState to) {
        timerOffAtStop = to == WalkState::Stopped && !timer().isEnabled() && browser.stops == 0;
    });
    walk.halt();
    EXPECT_TRUE(timerOffAtStop);
    EXPECT_EQ(browser.stops, 1);
}

// The page reloads itself, or two pages send the browser to each other, sooner than the delay.
TEST_F(WalkControllerTest, NavigationsThePageMakesNeitherRestartNorHoldTheCountdown)
{
    settings.setDelayText(QStringLiteral("3"));
    walk.openWelcomePage(welcomePage);
    browser.completeDocument();
    browser.startNavigation();
    browser.completeDocument();
    ASSERT_TRUE(timer().isCounting());
    int remaining = timer().remainingTime();
    for (int reload = 0; reload < 5; ++reload) {
        now += 1000;
        // The countdown runs on the real clock.
        QTest::qSleep(5);
        browser.startNavigation(NavigationCause::PageMade);
        EXPECT_TRUE(timer().isCounting()) << reload;
        browser.completeDocument();
        ASSERT_TRUE(timer().isCounting()) << reload;
        EXPECT_LT(timer().remainingTime(), remaining) << reload;
        remaining = timer().remainingTime();
    }
}

TEST_F(WalkControllerTest, AStepUnderWayStartsAgainOnceAPageMadeLoadCompletes)
{
    ASSERT_NO_FATAL_FAILURE(enterTheWalk());
    ASSERT_NO_FATAL_FAILURE(startAHeldStep());
    now += 1500;
    browser.startNavigation(NavigationCause::PageMade);
    EXPECT_FALSE(walk.isStepPending());
    releaseTheHeldStep();
    browser.page.links = QStringList { QStringLiteral("http://site.fr/c.htm") };
    browser.completeDocument();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !walk.isStepPending(); }, 1000));
    EXPECT_EQ(browser.navigations.constLast(), "http://site.fr/c.htm");
}

TEST_F(WalkControllerTest, ACountdownThatEndsDuringAPageMadeLoadStepsOnceThatLoadCompletes)
{
    ASSERT_NO_FATAL_FAILURE(enterTheWalk());
    browser.page.links = QStringList { QStringLiteral("http://site.fr/b.htm") };
    QSignalSpy navigated(&walk, &WalkController::stepNavigated);
    now += 1500;
    browser.startNavigation(NavigationCause::PageMade);
    walk.TimerTimer();
    EXPECT_FALSE(walk.isStepPending());
    EXPECT_EQ(browser.page.reads, 0);
    browser.completeDocument();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !navigated.isEmpty(); }, 1000));
    EXPECT_EQ(navigated.first().first().toString(), "http://site.fr/b.htm");

    // A step that waits is dropped by a stop, as one that reads is.
    browser.completeDocument();
    navigated.clear();
    now += 1500;
    browser.startNavigation(NavigationCause::PageMade);
    walk.TimerTimer();
    walk.stop();
    browser.completeDocument();
    settleAnswers();
    EXPECT_TRUE(navigated.isEmpty());
}

// A base URL that forwards to /fr/ by script or a meta refresh of 0 s is walked from /fr/.
TEST_F(WalkControllerTest, APageThatForwardsAtOnceStartsTheCountdownAtItsTarget)
{
    ASSERT_NO_FATAL_FAILURE(enterTheWalk());
    browser.startNavigation();
    browser.completeDocument();
    for (int forward = 0; forward < WalkController::maxForwards; ++forward) {
        now += WalkController::forwardWindowMs - 1;
        browser.startNavigation(NavigationCause::PageMade);
        EXPECT_FALSE(timer().isEnabled()) << forward;
        browser.completeDocument();
        EXPECT_TRUE(timer().isCounting()) << forward;
    }
    // A chain of forwards that goes on is a page that navigates by itself.
    now += 10;
    browser.startNavigation(NavigationCause::PageMade);
    EXPECT_TRUE(timer().isCounting());
    // A navigation asked for starts a new chain.
    browser.startNavigation();
    browser.completeDocument();
    browser.startNavigation(NavigationCause::PageMade);
    EXPECT_FALSE(timer().isEnabled());
}

// The kiosk's welcome page opens the site by itself after a few seconds.
TEST_F(WalkControllerTest, AWelcomePageThatOpensTheSiteByItselfStartsTheWalk)
{
    walk.openWelcomePage(welcomePage);
    browser.completeDocument();
    now += 3000;
    browser.startNavigation(NavigationCause::PageMade);
    EXPECT_FALSE(timer().isEnabled());
    browser.completeDocument();
    EXPECT_TRUE(timer().isCounting());
}

TEST_F(WalkControllerTest, AStepThatEndsInADownloadSendsTheNextStepToTheBaseUrl)
{
    ASSERT_NO_FATAL_FAILURE(enterTheWalk());
    browser.page.links = QStringList { QStringLiteral("http://site.fr/fichier.htm") };
    ASSERT_EQ(step(), "http://site.fr/fichier.htm");
    emit browser.requestRefused({ RefusalKind::Download, {}, {} });
    browser.completeDocument();
    const int reads = browser.page.reads;
    EXPECT_EQ(step(), "http://site.fr/");
    EXPECT_EQ(browser.page.reads, reads);
    // The base URL is a page again: the walk goes on from its links.
    browser.completeDocument();
    EXPECT_EQ(step(), "http://site.fr/fichier.htm");
}

TEST_F(WalkControllerTest, TheWalkRunsThroughPageLoadsUntilACommandStopsIt)
{
    QSignalSpy changes(&walk, &WalkController::walkingChanged);
    walk.openWelcomePage(welcomePage);
    browser.completeDocument();
    EXPECT_FALSE(walk.isWalking());
    struct Event
    {
        const char *what;
        std::function<void()> run;
        bool walking;
    };
    const Event events[] = {
        { "a page opened by hand",
          [&] {
              browser.startNavigation();
              browser.completeDocument();
          },
          true },
        { "a slow page starts", [&] { browser.startNavigation(); }, true },
        { "it completes", [&] { browser.completeDocument(); }, true },
        { "stop", [&] { walk.stop(); }, false },
        { "refresh", [&] { walk.refresh(); }, true },
        { "the dialog opens", [&] { walk.pause(); }, false },
        { "it closes",
          [&] {
              walk.applySettings();
              walk.resume();
          },
          true },
        { "a delay of 0",
          [&] {
              walk.pause();
              settings.setDelayText(QStringLiteral("0"));
              walk.applySettings();
              walk.resume();
          },
          false },
        { "the window closes", [&] { walk.halt(); }, false },
    };
    for (const Event &event : events) {
        event.run();
        EXPECT_EQ(walk.isWalking(), event.walking) << event.what;
    }
    EXPECT_EQ(changes.size(), 6);
}

} // namespace

// A kiosk: nobody opens a page from the welcome page, so the walk starts there by itself.
TEST_F(WalkControllerTest, AWalkThatStartsByItselfOpensTheBaseUrlOneDelayAfterTheWelcomePage)
{
    walk.setStartsByItself(true);
    walk.openWelcomePage(welcomePage);
    browser.completeDocument();
    EXPECT_TRUE(timer().isCounting());
    EXPECT_TRUE(walk.isWalking());

    browser.page.links = QStringList { QStringLiteral("http://site.fr/b.htm") };
    EXPECT_EQ(step(), "http://site.fr/");
    // Straight to the base URL: the welcome page's own links are not the site's.
    EXPECT_EQ(browser.page.reads, 0);
}

TEST_F(WalkControllerTest, AVisitorsInputStartsTheCountdownAgain)
{
    ASSERT_NO_FATAL_FAILURE(enterTheWalk());
    ASSERT_TRUE(QTest::qWaitFor([&] { return timer().remainingTime() < 800; }, 2000));
    walk.handleVisitorInput();
    EXPECT_GT(timer().remainingTime(), 800);
    EXPECT_TRUE(walk.isWalking());
}

TEST_F(WalkControllerTest, AVisitorsInputDropsAStepThatIsReadingLinks)
{
    ASSERT_NO_FATAL_FAILURE(enterTheWalk());
    ASSERT_NO_FATAL_FAILURE(startAHeldStep());
    QSignalSpy navigated(&walk, &WalkController::stepNavigated);
    walk.handleVisitorInput();
    releaseTheHeldStep();
    QCoreApplication::processEvents();
    EXPECT_FALSE(walk.isStepPending());
    EXPECT_TRUE(navigated.isEmpty());
    EXPECT_TRUE(timer().isCounting());
}

TEST_F(WalkControllerTest, AVisitorsInputWhileAPageLoadsStartsNothing)
{
    ASSERT_NO_FATAL_FAILURE(enterTheWalk());
    browser.startNavigation();
    walk.handleVisitorInput();
    EXPECT_FALSE(timer().isEnabled());
}

TEST_F(WalkControllerTest, TheFirstStepAfterAVisitorStartsANewSessionBeforeItsRequest)
{
    ASSERT_NO_FATAL_FAILURE(enterTheWalk());
    browser.page.links = QStringList { QStringLiteral("http://site.fr/b.htm") };
    int sessionsAtRequest = -1;
    // The fake browser starts each navigation as it is asked for it.
    QObject::connect(&browser, &BrowserControl::navigationStarted, &walk,
                     [&] { sessionsAtRequest = browser.newSessions; });

    EXPECT_EQ(step(), "http://site.fr/b.htm");
    EXPECT_EQ(sessionsAtRequest, 0);
    browser.completeDocument();

    walk.handleVisitorInput();
    EXPECT_EQ(step(), "http://site.fr/b.htm");
    EXPECT_EQ(sessionsAtRequest, 1);
    browser.completeDocument();

    // Only once per visitor.
    EXPECT_EQ(step(), "http://site.fr/b.htm");
    EXPECT_EQ(browser.newSessions, 1);
}

namespace {

// Brings the walk of a fresh fixture to a state.
using Setup = void (*)(WalkControllerTest &);
// What happens to it there.
using Event = void (*)(WalkControllerTest &);

struct Move
{
    const char *name;
    Setup setup;
    WalkState from;
    Event event;
    WalkState to;
    bool timerOn;
};

class WalkMoveTest : public WalkControllerTest, public ::testing::WithParamInterface<Move>
{
public:
    static void stopped(WalkControllerTest &) { }
    static void counting(WalkControllerTest &t) { t.enterTheWalk(); }
    static void loading(WalkControllerTest &t)
    {
        t.enterTheWalk();
        t.browser.startNavigation();
    }
    static void held(WalkControllerTest &t)
    {
        t.enterTheWalk();
        t.walk.handleVisitorInput();
    }
    static void pageLoading(WalkControllerTest &t)
    {
        t.enterTheWalk();
        // Long after the completion: the page's own navigation is no forward.
        t.now += 5000;
        t.browser.startNavigation(NavigationCause::PageMade);
    }
    static void stepDue(WalkControllerTest &t)
    {
        pageLoading(t);
        t.walk.TimerTimer();
    }
    static void reading(WalkControllerTest &t)
    {
        t.enterTheWalk();
        t.startAHeldStep();
    }
    static void downloadRefused(WalkControllerTest &t)
    {
        t.enterTheWalk();
        emit t.browser.requestRefused({ RefusalKind::Download, {}, {} });
    }

    static void complete(WalkControllerTest &t) { t.browser.completeDocument(); }
    static void startAsked(WalkControllerTest &t) { t.browser.startNavigation(); }
    static void startByPage(WalkControllerTest &t)
    {
        t.now += 5000;
        t.browser.startNavigation(NavigationCause::PageMade);
    }
    static void forward(WalkControllerTest &t)
    {
        t.now += WalkController::forwardWindowMs - 1;
        t.browser.startNavigation(NavigationCause::PageMade);
    }
    static void tick(WalkControllerTest &t) { t.walk.TimerTimer(); }
    static void visitor(WalkControllerTest &t) { t.walk.handleVisitorInput(); }
    static void linksRead(WalkControllerTest &t)
    {
        t.releaseTheHeldStep();
        t.settleAnswers();
    }
    static void resume(WalkControllerTest &t) { t.walk.resume(); }
    static void stop(WalkControllerTest &t) { t.walk.stop(); }
    static void pause(WalkControllerTest &t) { t.walk.pause(); }
    static void halt(WalkControllerTest &t) { t.walk.halt(); }
    static void closed(WalkControllerTest &t)
    {
        t.enterTheWalk();
        t.walk.closeForTheNight();
    }
    static void close(WalkControllerTest &t) { t.walk.closeForTheNight(); }
    static void open(WalkControllerTest &t) { t.walk.openForTheDay(); }
    static void welcomeComplete(WalkControllerTest &t)
    {
        t.walk.openWelcomePage(welcomePage);
        t.browser.completeDocument();
    }
    static void kioskWelcomeComplete(WalkControllerTest &t)
    {
        t.walk.setStartsByItself(true);
        welcomeComplete(t);
    }
};

TEST_P(WalkMoveTest, MovesAsTheTableSays)
{
    const Move &move = GetParam();
    ASSERT_NO_FATAL_FAILURE(move.setup(*this));
    ASSERT_EQ(walk.state(), move.from);
    std::vector<std::pair<WalkState, WalkState>> published;
    QObject::connect(walk.events(), &WalkEvents::stateChanged,
                     [&](WalkState from, WalkState to) { published.emplace_back(from, to); });
    move.event(*this);
    EXPECT_EQ(walk.state(), move.to);
    EXPECT_EQ(timer().isEnabled(), move.timerOn);
    // Each move is published once, from where the walk stood, and the last one is where it is.
    if (move.from != move.to) {
        ASSERT_FALSE(published.empty());
        EXPECT_EQ(published.front().first, move.from);
        EXPECT_EQ(published.back().second, move.to);
        for (std::size_t i = 1; i < published.size(); ++i) {
            EXPECT_EQ(published[i].first, published[i - 1].second);
        }
    } else {
        EXPECT_TRUE(published.empty());
    }
}

using S = WalkState;
using M = WalkMoveTest;
INSTANTIATE_TEST_SUITE_P(
    Moves, WalkMoveTest,
    ::testing::Values(
        Move { "StoppedCompletion", M::stopped, S::Stopped, M::complete, S::Counting, true },
        Move { "StoppedWelcomeIsSwallowed", M::stopped, S::Stopped, M::welcomeComplete, S::Stopped,
               false },
        Move { "KioskWelcomeStartsTheWalk", M::stopped, S::Stopped, M::kioskWelcomeComplete,
               S::Counting, true },
        Move { "StoppedResume", M::stopped, S::Stopped, M::resume, S::Counting, true },
        Move { "StoppedPersonsLinkStaysStopped", M::stopped, S::Stopped, M::startAsked, S::Stopped,
               false },
        Move { "CountingAskedStart", M::counting, S::Counting, M::startAsked, S::Loading, false },
        Move { "CountingPageMadeStart", M::counting, S::Counting, M::startByPage, S::PageLoading,
               true },
        Move { "CountingForward", M::counting, S::Counting, M::forward, S::Loading, false },
        Move { "CountingTick", M::counting, S::Counting, M::tick, S::Reading, true },
        // The step goes straight to the base URL; the fake browser starts its navigation at once.
        Move { "CountingTickWithTheBaseUrlDue", M::downloadRefused, S::Counting, M::tick,
               S::Loading, false },
        Move { "CountingVisitor", M::counting, S::Counting, M::visitor, S::Held, true },
        Move { "LoadingCompletion", M::loading, S::Loading, M::complete, S::Counting, true },
        Move { "LoadingVisitor", M::loading, S::Loading, M::visitor, S::Loading, false },
        Move { "HeldTick", M::held, S::Held, M::tick, S::Reading, true },
        Move { "PageLoadingCompletion", M::pageLoading, S::PageLoading, M::complete, S::Counting,
               true },
        Move { "PageLoadingTick", M::pageLoading, S::PageLoading, M::tick, S::StepDue, true },
        Move { "PageLoadingVisitor", M::pageLoading, S::PageLoading, M::visitor, S::PageLoading,
               true },
        // The step is taken at once: it reads the links of the whole page.
        Move { "StepDueCompletion", M::stepDue, S::StepDue, M::complete, S::Reading, true },
        Move { "StepDueVisitor", M::stepDue, S::StepDue, M::visitor, S::PageLoading, true },
        Move { "ReadingPageMadeStart", M::reading, S::Reading, M::startByPage, S::StepDue, true },
        Move { "ReadingLinksRead", M::reading, S::Reading, M::linksRead, S::Loading, false },
        Move { "ReadingVisitor", M::reading, S::Reading, M::visitor, S::Held, true },
        Move { "ReadingStop", M::reading, S::Reading, M::stop, S::Stopped, false },
        Move { "HeldPause", M::held, S::Held, M::pause, S::Stopped, false },
        Move { "PageLoadingHalt", M::pageLoading, S::PageLoading, M::halt, S::Stopped, false },
        Move { "ReadingClose", M::reading, S::Reading, M::close, S::Closed, false },
        Move { "HeldClose", M::held, S::Held, M::close, S::Closed, false },
        // A page's own load, or a frame, must not wake the walk at night.
        Move { "ClosedCompletion", M::closed, S::Closed, M::complete, S::Closed, false },
        Move { "ClosedPageMadeStart", M::closed, S::Closed, M::startByPage, S::Closed, false },
        Move { "ClosedTick", M::closed, S::Closed, M::tick, S::Closed, false },
        Move { "ClosedVisitor", M::closed, S::Closed, M::visitor, S::Closed, false },
        // A person's command walks again until the next change.
        Move { "ClosedResume", M::closed, S::Closed, M::resume, S::Counting, true },
        // The fake browser starts the base URL's navigation at once.
        Move { "ClosedOpen", M::closed, S::Closed, M::open, S::Loading, false }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

// What each page shown was brought by, as the observers read it.
TEST_F(WalkControllerTest, EachPageShownSaysWhatBroughtItAndFromWhere)
{
    std::vector<PageShown> pages;
    std::vector<StepTaken> steps;
    QObject::connect(walk.events(), &WalkEvents::pageShown,
                     [&](const PageShown &page) { pages.push_back(page); });
    QObject::connect(walk.events(), &WalkEvents::stepTaken,
                     [&](const StepTaken &step) { steps.push_back(step); });
    const auto completeAt = [&](const QString &address) {
        PageLoad load;
        load.requestedUrl = address;
        load.reachedUrl = address;
        browser.location = address;
        browser.completeDocument(load);
    };

    walk.openWelcomePage(welcomePage);
    completeAt(QStringLiteral("file:///welcome.htm"));
    // A person follows a link of the welcome page.
    browser.startNavigation();
    completeAt(QStringLiteral("http://site.fr/ici.htm"));
    browser.page.links = QStringList { QStringLiteral("http://site.fr/b.htm"),
                                       QStringLiteral("http://ailleurs.fr/c.htm") };
    ASSERT_EQ(step(), "http://site.fr/b.htm");
    completeAt(QStringLiteral("http://site.fr/b.htm"));
    now += 5000;
    browser.startNavigation(NavigationCause::PageMade);
    completeAt(QStringLiteral("http://site.fr/b.htm"));
    browser.page.links = QStringList {};
    ASSERT_EQ(step(), "http://site.fr/");
    completeAt(QStringLiteral("http://site.fr/"));
    walk.refresh();
    completeAt(QStringLiteral("http://site.fr/"));
    walk.openBaseUrl();
    completeAt(QStringLiteral("http://site.fr/"));

    struct Expected
    {
        PageCause cause;
        int step;
        const char *referrer;
    };
    const Expected expected[] = {
        { PageCause::Welcome, 0, "" },
        { PageCause::Visitor, 0, "file:///welcome.htm" },
        { PageCause::Step, 1, "http://site.fr/ici.htm" },
        { PageCause::Page, 1, "http://site.fr/b.htm" },
        { PageCause::Fallback, 2, "http://site.fr/b.htm" },
        { PageCause::Refresh, 2, "http://site.fr/" },
        { PageCause::BaseUrl, 2, "http://site.fr/" },
    };
    ASSERT_EQ(pages.size(), std::size(expected));
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].cause, expected[i].cause) << i;
        EXPECT_EQ(pages[i].step, expected[i].step) << i;
        EXPECT_EQ(pages[i].referrerUrl, expected[i].referrer) << i;
    }
    EXPECT_EQ(pages[4].fallback, FallbackReason::NoLinks);

    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].number, 1);
    EXPECT_EQ(steps[0].fromUrl, "http://site.fr/ici.htm");
    EXPECT_EQ(steps[0].targetUrl, "http://site.fr/b.htm");
    EXPECT_EQ(steps[0].linkCount, 2);
    EXPECT_GE(steps[0].draws, 1);
    EXPECT_EQ(steps[0].fallback, std::nullopt);
    EXPECT_EQ(steps[1].fallback, FallbackReason::NoLinks);
    EXPECT_EQ(steps[1].linkCount, 0);
}

TEST_F(WalkControllerTest, AFallBackSaysWhy)
{
    std::vector<StepTaken> steps;
    QObject::connect(walk.events(), &WalkEvents::stepTaken,
                     [&](const StepTaken &step) { steps.push_back(step); });
    ASSERT_NO_FATAL_FAILURE(enterTheWalk());
    browser.page.links = QStringList { QStringLiteral("http://ailleurs.fr/a.htm") };
    ASSERT_EQ(step(), "http://site.fr/");
    browser.completeDocument();
    browser.page.unreadable = true;
    ASSERT_EQ(step(), "http://site.fr/");
    browser.completeDocument();
    emit browser.requestRefused({ RefusalKind::Download, {}, {} });
    ASSERT_EQ(step(), "http://site.fr/");

    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].fallback, FallbackReason::NoLinkPassed);
    // One link gets three draws.
    EXPECT_EQ(steps[0].draws, 3);
    EXPECT_EQ(steps[1].fallback, FallbackReason::LinksUnreadable);
    EXPECT_EQ(steps[2].fallback, FallbackReason::AfterDownload);
}

TEST_F(WalkControllerTest, AVisitorIsHeldOnceAndReleasedByTheNextStep)
{
    QSignalSpy held(walk.events(), &WalkEvents::visitorHeld);
    QSignalSpy released(walk.events(), &WalkEvents::visitorReleased);
    ASSERT_NO_FATAL_FAILURE(enterTheWalk());
    browser.page.links = QStringList { QStringLiteral("http://site.fr/b.htm") };
    walk.handleVisitorInput();
    walk.handleVisitorInput();
    EXPECT_EQ(held.size(), 1);
    EXPECT_TRUE(released.isEmpty());
    ASSERT_EQ(step(), "http://site.fr/b.htm");
    EXPECT_EQ(released.size(), 1);
    EXPECT_EQ(walk.state(), WalkState::Loading);
}

TEST_F(WalkControllerTest, TheNightForgetsTheDayAndTheMorningStartsAfresh)
{
    QSignalSpy walking(&walk, &WalkController::walkingChanged);
    ASSERT_NO_FATAL_FAILURE(enterTheWalk());
    walk.handleVisitorInput();
    walk.closeForTheNight();
    EXPECT_FALSE(walk.isWalking()) << "the screen is let go";
    EXPECT_EQ(browser.newSessions, 1) << "no page of the day stays on";
    EXPECT_EQ(browser.stops, 1);
    const auto navigations = browser.navigations;
    browser.completeDocument();
    EXPECT_EQ(browser.navigations, navigations);

    walk.openForTheDay();
    EXPECT_EQ(browser.newSessions, 2);
    EXPECT_EQ(browser.navigations.constLast(), "http://site.fr/");
    browser.completeDocument();
    EXPECT_TRUE(timer().isCounting());
    EXPECT_TRUE(walk.isWalking());
    browser.page.links = QStringList { QStringLiteral("http://site.fr/b.htm") };
    // The visitor of the day before is forgotten with the night's session: no second one.
    EXPECT_EQ(step(), "http://site.fr/b.htm");
    EXPECT_EQ(browser.newSessions, 2);
}

TEST_F(WalkControllerTest, TheBrowsersRefusalsAndLossesReachTheStream)
{
    QSignalSpy refused(walk.events(), &WalkEvents::requestRefused);
    QSignalSpy errors(walk.events(), &WalkEvents::scriptErrorReported);
    QSignalSpy ends(walk.events(), &WalkEvents::rendererTerminated);
    emit browser.requestRefused({ RefusalKind::Permission, QStringLiteral("http://site.fr/"),
                                  QStringLiteral("Geolocation") });
    emit browser.scriptErrorReported(
        { QStringLiteral("Uncaught Error: x"), QStringLiteral("http://site.fr/a.js"), 3 });
    emit browser.rendererTerminated({ QStringLiteral("crashed"), 11, QStringLiteral("http://x/") });
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused.first().first().value<Refusal>().detail, "Geolocation");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first().first().value<ScriptError>().line, 3);
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends.first().first().value<RendererTermination>().exitCode, 11);
}
