#include "app/IdlePointer.h"
#include "settings/SettingsFiles.h"
#include "support/BrowserProbe.h"
#include "support/FakeBrowser.h"
#include "support/FormControls.h"
#include "support/LocalHttpServer.h"
#include "support/PageScript.h"
#include "support/ProgramHarness.h"
#include "support/WebAddressCatcher.h"
#include "walk/WalkTimer.h"
#include "webengine/WebEngineBrowser.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSpontaneKeyEvent>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

const ProgramOptions kiosk = [] {
    ProgramOptions options;
    options.kiosk = true;
    return options;
}();

QStringList visibleToolBarItems(const TMainForm &form)
{
    QStringList names;
    for (const QWidget *item : form.toolBarItems()) {
        if (item->isVisibleTo(control<QWidget>(form, "ToolBar1"))) {
            names.append(item->objectName());
        }
    }
    return names;
}

// Folders are listed too, so a new one counts as a change. The names come sorted, which lets two
// listings be compared directly; contents are not looked at.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
}

TEST(Kiosk, ShowsFullScreenWithTheVisitorsCommandsOnly)
{
    ProgramHarness program { new FakeBrowser, kiosk };
    TMainForm &form = program.mainForm();
    program.program().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    EXPECT_EQ(form.windowState(), Qt::WindowFullScreen);
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(control<QStatusBar>(form, "StatusBar")->isVisible());
    EXPECT_EQ(visibleToolBarItems(form),
              (QStringList { "PubPanel", "ToolButton13", "ToolButton2", "ToolButton3",
                             "ToolButton5", "ToolButton4", "ProgressPanel" }));
    for (const QAction *command :
         { command(form, "Stop"), command(form, "BlackUrl"), command(form, "AppConfig"),
           command(form, "FullScreen"), command(form, "Exit") }) {
        EXPECT_FALSE(command->isEnabled()) << command->objectName().toStdString();
    }
    // The progress closes up to the refresh button.
    const auto *refresh = form.findChild<QToolButton *>("ToolButton4");
    EXPECT_EQ(control<QWidget>(form, "ProgressPanel")->x(), refresh->geometry().right() + 1);
}

TEST(Kiosk, StaysFullScreenWhateverTheWindowManagerDoes)
{
    ProgramHarness program { new FakeBrowser, kiosk };
    TMainForm &form = program.mainForm();
    program.program().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.setWindowState(Qt::WindowMinimized);
    // Polled, since window states can change through the event loop rather than within the call.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.windowState() == Qt::WindowFullScreen; }));
    form.setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.windowState() == Qt::WindowFullScreen; }));
}

TEST(Kiosk, ThePointerHidesWhenStillAndComesBackWhenItMoves)
{
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    IdlePointer pointer(100);
    // overrideCursor() is null while no override is set, so that is tested before the shape is
    // read. The override belongs to the whole application, not to the window.
    const auto hidden = [] {
        return QApplication::overrideCursor()
            && QApplication::overrideCursor()->shape() == Qt::BlankCursor;
    };
    ASSERT_TRUE(QTest::qWaitFor(hidden, 5000));
    QTest::mouseMove(&window, QPoint(10, 10));
    // Checked without waiting: the move itself has to restore the cursor, and a wait would give it
    // time to hide again.
    EXPECT_FALSE(QApplication::overrideCursor());
    EXPECT_TRUE(QTest::qWaitFor(hidden, 5000));
}

TEST(Kiosk, RefusesEveryRequestToCloseTheWindowAndWritesNothing)
{
    ProgramHarness program { new FakeBrowser, kiosk };
    TMainForm &form = program.mainForm();
    program.program().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Listed once the window is up, so that files made during start-up are not blamed on the
    // refused closes.
    const QStringList files = filesIn(program.folder());

    // As the window manager asks (close box, Alt+F4), then as the program's own close does.
    EXPECT_FALSE(form.windowHandle()->close());
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(filesIn(program.folder()), files);
}

// The same clicks in both modes: the ordinary row shows that they reach what they aim at.
struct ModeRow
{
    const char *name;
    ProgramOptions options;
    // Addresses the desktop's browser should receive after one click on the logo.
    QStringList opened;
    // Messages expected after one click on back and one on forward, in that order.
    QStringList errors;
};

class KioskOrNot : public ::testing::TestWithParam<ModeRow>
{
};

TEST_P(KioskOrNot, TheLogoOpensTheMakersPageOnlyOutsideAKiosk)
{
    WebAddressCatcher desktop;
    ProgramHarness program { new FakeBrowser, GetParam().options };
    TMainForm &form = program.mainForm();
    program.program().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(control<QLabel>(form, "Image1"), Qt::LeftButton);
    EXPECT_EQ(desktop.opened, GetParam().opened);
}

TEST_P(KioskOrNot, BackOrForwardWithNowhereToGoShowsABoxOnlyOutsideAKiosk)
{
    ProgramHarness program { new FakeBrowser, GetParam().options };
    TMainForm &form = program.mainForm();
    program.program().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Nothing has been visited, so both commands are refused: two clicks give two messages in the
    // ordinary row and none in the kiosk row.
    QTest::mouseClick(form.findChild<QToolButton *>("ToolButton2"), Qt::LeftButton);
    QTest::mouseClick(form.findChild<QToolButton *>("ToolButton3"), Qt::LeftButton);
    EXPECT_EQ(program.errors, GetParam().errors);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, KioskOrNot,
    ::testing::Values(ModeRow { "Ordinary",
                                {},
                                { "http://www.ternisk.fr/" },
                                { "Erreur non spécifiée.", "Erreur non spécifiée." } },
                      ModeRow { "Kiosk", kiosk, {}, {} }),
    [](const ::testing::TestParamInfo<ModeRow> &info) { return info.param.name; });

TEST(Kiosk, SettingsThatCannotBeReadGiveWayToTheirDefaultsAndTheWalkStillRuns)
{
    auto *browser = new FakeBrowser;
    ProgramHarness program { browser, kiosk };
    program.writeConfig(QStringLiteral("http://site.fr/"), QStringLiteral("abc"));
    program.writeFile(SettingsFiles::typesFileName, ".htm\r\n.pdf\r\n");
    // Larger than any list the dialog can hold.
    QFile excluded(QDir(program.folder()).filePath(SettingsFiles::excludedFileName));
    ASSERT_TRUE(excluded.open(QIODevice::WriteOnly));
    ASSERT_TRUE(excluded.resize(SettingsFiles::maxListFileBytes + 1));
    excluded.close();
    const TConfigForm &settings = program.configForm();
    const QString defaultExcluded = settings.excludedText();

    program.program().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&program.mainForm()));
    ASSERT_EQ(program.errors.size(), 2) << program.errors.join('\n').toStdString();
    EXPECT_EQ(program.errors.at(1), "'abc' n'est pas une valeur entière correcte.");
    EXPECT_EQ(settings.delayText(), "10");
    EXPECT_EQ(settings.excludedText(), defaultExcluded);
    // What could be read stands.
    EXPECT_EQ(settings.typesText(), ".htm\r\n.pdf\r\n");
    EXPECT_EQ(settings.baseUrlText(), "http://site.fr/");

    ASSERT_EQ(browser->navigations.size(), 1);
    EXPECT_TRUE(browser->navigations.first().endsWith("welcome.htm"));
    browser->completeDocument();
    EXPECT_TRUE(program.walk().isWalking());
    EXPECT_EQ(program.walk().timer()->interval(), 10000);
}

// The kiosk on the real engine, over pages served on 127.0.0.1.
class KioskOnTheEngine : public ::testing::Test
{
protected:
    // Starts the kiosk on page with the given delay, and waits for its first load of the page.
    void start(const QString &page, const QString &delay, const QString &loadedReport)
    {
        // A failed ASSERT below leaves only this function, so callers wrap start() in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        program.writeConfig(server.url(page), delay);
        ASSERT_TRUE(program.showUntilWelcomed());
        ASSERT_TRUE(QTest::qWaitFor([&] { return reports(loadedReport) == 1; }, 15000));
    }

    // Matches on the beginning so that a report may carry values: "report/cookies=" counts
    // "report/cookies=none/zoom=1" and any other outcome. Repeated requests each count.
    qsizetype reports(const QString &start) const
    {
        return std::count_if(server.requests.cbegin(), server.requests.cend(),
                             [&](const QString &path) { return path.startsWith(start); });
    }

    QWebEngineView &view() { return *program.engine().view(); }

    // Runs on the page shown at the moment of the call, which matters because a kiosk may replace
    // its page. A script without a result fails the test, even inside a polling loop that later
    // succeeds, and yields a null value that reads as 0.
    QVariant evaluate(const QString &script)
    {
        const std::optional<QVariant> result = PageScript::evaluate(*view().page(), script);
        EXPECT_TRUE(result.has_value()) << script.toStdString();
        return result.value_or(QVariant());
    }

    // A turn of the wheel over the middle of the page, as a visitor's mouse sends it: towards the
    // visitor (down the page), or away with Ctrl held (zoom in).
    void turnTheWheel(Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // One notch is 120 in Qt's wheel units: +120 turns away from the visitor, -120 towards
        // them.
        const int notches = modifiers & Qt::ControlModifier ? 1 : -1;
        // The engine's view takes input through its focus proxy, so the event goes to that inner
        // widget and in its coordinates.
        QWidget *target = view().focusProxy();
        const QPointF centre = QRectF(target->rect()).center();
        QWheelEvent wheel(centre, target->mapToGlobal(centre), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        // As the window system delivers it (sendEvent would mark it the program's own): only such
        // input is a person's.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        QApplication::instance()->notify(target, &wheel);
    }

    // Declared before the program so that it is destroyed after it: the engine never outlives the
    // server it loads from.
    LocalHttpServer server { QStringLiteral(FLANOIR_FIXTURES_DIR "/site") };
    // A null browser leaves the harness on the real engine, which view() relies on.
    ProgramHarness program { nullptr, kiosk };
};

// The engine sends key presses of its own to its view as it starts: no visitor came.
TEST_F(KioskOnTheEngine, AWalkThatNobodyTouchedKeepsItsSession)
{
    program.writeConfig(server.url(QStringLiteral("reading.htm")), QStringLiteral("1"));
    ASSERT_TRUE(program.showUntilWelcomed());
    // Noted before the first site page loads and compared only by address: a fresh session would
    // bring another page object.
    const QWebEnginePage *welcomed = view().page();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return reports(QStringLiteral("report/loaded")) == 2; }, 15000));
    EXPECT_EQ(view().page(), welcomed);
}

TEST_F(KioskOnTheEngine, AVisitorReadingHoldsThePageAndTheWalkGoesOnOneDelayAfter)
{
    // The page has no link: each step opens it again.
    ASSERT_NO_FATAL_FAILURE(
        start(QStringLiteral("reading.htm"), QStringLiteral("2"), QStringLiteral("report/loaded")));
    QElapsedTimer reading;
    reading.start();
    // Twice the delay, a turn of the wheel every 300 ms.
    while (reading.elapsed() < 4000) {
        // Each turn starts the 2-second delay again, and turns come every 300 ms, so the delay
        // never runs out while the loop lasts.
        turnTheWheel();
        QTest::qWait(300);
    }
    // Proves that the turns really scrolled the page; otherwise the single load below could have
    // another cause.
    EXPECT_GT(evaluate(QStringLiteral("window.scrollY")).toInt(), 0);
    EXPECT_EQ(reports(QStringLiteral("report/loaded")), 1);

    ASSERT_TRUE(
        QTest::qWaitFor([&] { return reports(QStringLiteral("report/loaded")) == 2; }, 15000));
    // One delay after the last turn, not earlier.
    EXPECT_GE(reading.elapsed(), 4000 + 2000 - 300);
}

TEST_F(KioskOnTheEngine, TheNextVisitorFindsNeitherTheLastOnesCookiesNorTheirZoom)
{
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("basket.htm"), QStringLiteral("1"),
                                  QStringLiteral("report/cookies=none/zoom=1")));
    // The button's centre, where a visitor taps it.
    const QPoint centre = PageScript::centreOf(*view().page(), QStringLiteral("buy"));
    ASSERT_FALSE(centre.isNull());
    QTest::mouseClick(view().focusProxy(), Qt::LeftButton, {}, centre);
    // This wait and the one for the zoom confirm that the visitor's actions took effect. Without
    // them the final check could pass with nothing to clean up.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return reports(QStringLiteral("report/bought")) == 1; }, 10000));
    turnTheWheel(Qt::ControlModifier);
    // The page's pixel ratio grows with its zoom, and the engine applies the zoom some time after
    // the event, hence the polling.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return evaluate(QStringLiteral("window.devicePixelRatio")).toDouble() > 1.0; },
        5000));

    // The walk's next step opens the same page again, for the next visitor.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return reports(QStringLiteral("report/cookies=")) == 2; }, 15000));
    // Filtering keeps the order of arrival, so the last entry is the second visitor's report.
    EXPECT_EQ(server.requests.filter(QStringLiteral("report/cookies=")).last(),
              "report/cookies=none/zoom=1");
}

// Where a visitor taps the element of that id on the page on screen: the tap reaches the main
// window as the window system delivers it, so a window that Qt holds blocked hears nothing.
void tapElement(QWebEngineView &view, const QString &id)
{
    QWidget *page = view.focusProxy();
    const QPoint centre = PageScript::centreOf(*view.page(), id);
    QWidget *window = page->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, page->mapTo(window, centre));
}

// Taps the element until the page reports the tap: a page that has just loaded may not take input
// yet.
bool tapUntilReported(QWebEngineView &view, const QString &id, const LocalHttpServer &server,
                      const QString &report)
{
    return QTest::qWaitFor(
        [&] {
            tapElement(view, id);
            return QTest::qWaitFor([&] { return server.requests.contains(report); }, 1000);
        },
        15000);
}

TEST_F(KioskOnTheEngine, AColourFieldThatAVisitorTapsLeavesThePagesHearingTaps)
{
    // The colour dialog that the engine makes is refused; the walk then opens the page again.
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("color-and-button.htm"), QStringLiteral("2"),
                                  QStringLiteral("report/color-page-loaded")));
    ASSERT_TRUE(
        tapUntilReported(view(), QStringLiteral("couleur"), server, "report/color-clicked"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return reports(QStringLiteral("report/color-page-loaded")) == 2; }, 15000));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(tapUntilReported(view(), QStringLiteral("bouton"), server, "report/button-tapped"));
}

TEST_F(KioskOnTheEngine, APageLinkThatAVisitorTapsToAPageOfTheEngineOrTheMachineLeavesThePage)
{
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("page-links.htm"), QStringLiteral("3"),
                                  QStringLiteral("report/links-loaded")));
    BrowserProbe probe(program.engine());
    const QString page = server.url(QStringLiteral("page-links.htm"));
    const struct
    {
        const char *link;
        // What the engine says as it refuses the link itself; none for a page that the program
        // keeps from going.
        const char *engineRefusal;
        const char *why;
    } links[] = {
        { "vide", nullptr, "a blank page would stay white until the next step" },
        { "fichier", "Not allowed to load local resource: file:///etc/hostname",
          "a file of the machine" },
        { "moteur", "Not allowed to load local resource: chrome://version/",
          "a page of the engine's own" },
        { "source", "Not allowed to load local resource: view-source:http://127.0.0.1/",
          "a page's source" },
    };
    for (const auto &link : links) {
        probe.events.clear();
        probe.scriptErrors.clear();
        tapElement(view(), QString::fromLatin1(link.link));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return server.requests.contains(QStringLiteral("report/clicked-") + link.link); },
            10000))
            << link.why;
        if (link.engineRefusal) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return std::any_of(probe.scriptErrors.cbegin(), probe.scriptErrors.cend(),
                                       [&](const ScriptError &error) {
                                           return error.message == link.engineRefusal;
                                       });
                },
                5000))
                << link.why;
        }
        // Nothing would tell that the engine is done with a link it follows: the page waits.
        EXPECT_FALSE(QTest::qWaitFor([&] { return program.engine().locationUrl() != page; }, 1000))
            << link.why;
        EXPECT_EQ(probe.events, QStringList {}) << link.why;
        EXPECT_EQ(evaluate(QStringLiteral("document.title")).toString(), "Liens de page")
            << link.why;
    }
}

// The same taps in both modes.
class VisitorTapOnTheEngine : public ::testing::TestWithParam<ModeRow>
{
};

TEST_P(VisitorTapOnTheEngine, AWindowThatATapOpensLeavesTheProgramRunning)
{
    // The page reports what its tap did with the window it opened.
    LocalHttpServer server { QStringLiteral(FLANOIR_FIXTURES_DIR "/site") };
    ProgramHarness program { nullptr, GetParam().options };
    // The walk stays on each page for the whole test.
    program.writeConfig(server.url(QStringLiteral("tapped-window.htm")), QStringLiteral("300"));
    ASSERT_TRUE(program.showUntilWelcomed());
    WebEngineBrowser &browser = program.engine();
    BrowserProbe probe(browser);
    const QString blank = QStringLiteral("about:blank");
    const struct
    {
        const char *action;
        QString windowAddress;
        QString shown;
        const char *why;
    } taps[] = {
        { "write", blank, server.url("tapped-window.htm?write"),
          "written into: the window is never shown" },
        { "close", blank, server.url("tapped-window.htm?close"), "closed at once" },
        { "navigate", blank, server.url("tapped-window.htm?navigate"),
          "sent elsewhere after it opened: only the address it opened with counts" },
        { "later", blank, server.url("tapped-window.htm?later"),
          "kept and written into a second later" },
        { "page", server.url("b.html"), server.url("b.html"),
          "opened on a page of the site: it opens in place" },
    };
    for (const auto &tap : taps) {
        const QString page = server.url(QStringLiteral("tapped-window.htm?") + tap.action);
        browser.navigate(page);
        ASSERT_TRUE(probe.waitForComplete()) << tap.why;
        probe.refusals.clear();
        const QString opened = QStringLiteral("report/opened-%1-true").arg(tap.action);
        ASSERT_TRUE(tapUntilReported(*browser.view(), QStringLiteral("ouvrir"), server, opened))
            << tap.why;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !probe.refusals.isEmpty(); }, 10000)) << tap.why;
        EXPECT_EQ(probe.refusals.first().kind, RefusalKind::Window) << tap.why;
        EXPECT_EQ(probe.refusals.first().address, tap.windowAddress) << tap.why;
        if (tap.shown != page) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return browser.locationUrl() == tap.shown; }, 10000))
                << tap.why;
        } else if (QByteArray(tap.action) == "later") {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return server.requests.contains(QStringLiteral("report/later-false")); },
                10000))
                << tap.why;
        }
        EXPECT_EQ(browser.locationUrl(), tap.shown) << tap.why;
        EXPECT_EQ(program.mainForm().centralWidget(), browser.view()) << tap.why;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, VisitorTapOnTheEngine,
                         ::testing::Values(ModeRow { "Ordinary", {}, {}, {} },
                                           ModeRow { "Kiosk", kiosk, {}, {} }),
                         [](const ::testing::TestParamInfo<ModeRow> &info) {
                             return info.param.name;
                         });

} // namespace
