/*
 * Checks the main window in three ways: its layout, its commands against a FakeBrowser, and a few
 * commands on the real engine with a local server. The layout tests find widgets and actions by
 * object name and compare their places, texts and pictures. The command tests trigger the actions
 * as a user would, then look at what reached the browser, the walk's timer, the settings form and
 * the list of errors. Both command fixtures write the settings first and get past the welcome
 * page, so that each test begins with the walk ready but its timer not yet running.
 */
#include "core/ListEntries.h"
#include "support/FakeBrowser.h"
#include "support/FormControls.h"
#include "support/LocalHttpServer.h"
#include "support/ProgramHarness.h"
#include "support/WebAddressCatcher.h"
#include "walk/WalkTimer.h"
#include "webengine/WebEngineBrowser.h"
#include "widgets/MemoEdit.h"

#include <QAction>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// One expected item of the tool bar: its object name, its left edge and its width in pixels. The
// height is common to all and checked apart.
struct ToolBarItem
{
    const char *name;
    int left;
    int width;
};

TEST(MainFormLayout, ToolBarItemsSitAtTheirPlaces)
{
    ProgramHarness program { new FakeBrowser };
    // The items touch without gaps, so each left edge is the sum of the one before and its width:
    // 0 + 153 = 153, then 153 + 8 = 161, up to 562 + 23 = 585 for the right end. Changing one
    // width moves all the items after it.
    const ToolBarItem expected[] = {
        { "PubPanel", 0, 153 },      { "ToolButton13", 153, 8 }, { "ToolButton2", 161, 23 },
        { "ToolButton3", 184, 23 },  { "ToolButton5", 207, 8 },  { "ToolButton4", 215, 23 },
        { "ToolButton7", 238, 23 },  { "ToolButton8", 261, 8 },  { "ToolButton9", 269, 23 },
        { "ToolButton6", 292, 8 },   { "ToolButton1", 300, 23 }, { "ProgressPanel", 323, 185 },
        { "ToolButton11", 508, 23 }, { "ToolButton12", 531, 8 }, { "ToolButton14", 539, 23 },
        { "ToolButton10", 562, 23 },
    };
    const QList<QWidget *> items = program.mainForm().toolBarItems();
    // A fatal check, since the loop below uses one index for both lists and would read past the
    // end of the expected ones if the window had more items.
    ASSERT_EQ(items.size(), std::size(expected));
    for (qsizetype i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->objectName(), expected[i].name);
        EXPECT_EQ(items[i]->x(), expected[i].left) << expected[i].name;
        EXPECT_EQ(items[i]->width(), expected[i].width) << expected[i].name;
        EXPECT_EQ(items[i]->height(), 22) << expected[i].name;
    }
    TMainForm &form = program.mainForm();
    EXPECT_EQ(control<QWidget>(form, "ToolBar1")->height(), 26);
    EXPECT_EQ(control<QProgressBar>(form, "ProgressBar")->parentWidget(),
              control<QWidget>(form, "ProgressPanel"));
    // A widget's geometry is relative to its parent, so these 18 and 2 pixels are counted from the
    // corner of ProgressPanel and not from the tool bar's.
    EXPECT_EQ(control<QProgressBar>(form, "ProgressBar")->geometry(), QRect(18, 2, 150, 17));
    EXPECT_EQ(control<QLabel>(form, "Image1")->pixmap().size(), QSize(150, 22));
    EXPECT_EQ(control<QLabel>(form, "Image1")->toolTip(), TMainForm::makerHint);
    EXPECT_EQ(control<QLabel>(form, "Image1")->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(control<QToolButton>(form, "ToolButton14")->toolTip(), "A propos...");
}

TEST(MainFormLayout, WindowHasItsCaptionSizeAndParts)
{
    ProgramHarness program { new FakeBrowser };
    TMainForm &form = program.mainForm();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), "Ternisk Flanoir");
    EXPECT_EQ(form.frameGeometry().size(), TMainForm::outerSize);
    EXPECT_EQ(form.font().pixelSize(), 11);
    // The tool bar takes the place QMainWindow keeps for a menu bar, so it lies above the central
    // widget.
    EXPECT_EQ(form.menuWidget(), control<QWidget>(form, "ToolBar1"));
    EXPECT_TRUE(control<QStatusBar>(form, "StatusBar")->isVisible());
    EXPECT_EQ(control<QStatusBar>(form, "StatusBar")->height(), 19);
    // QRect::bottom() is the last row inside the rectangle, top + height - 1, so the next widget
    // begins one row further. With a tool bar 26 high that starts at 0, bottom is 25 and the
    // central widget begins at 26.
    EXPECT_EQ(form.centralWidget()->geometry().top(),
              control<QWidget>(form, "ToolBar1")->geometry().bottom() + 1);
    EXPECT_EQ(form.centralWidget()->geometry().bottom() + 1,
              control<QStatusBar>(form, "StatusBar")->geometry().top());
    EXPECT_EQ(form.centralWidget()->width(), form.width());
}

TEST(MainFormLayout, TheFirstShowCentresTheWindowOnItsScreenAndLaterShowsLeaveItWhereItIs)
{
    ProgramHarness program { new FakeBrowser };
    TMainForm &form = program.mainForm();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The frame comes from the window manager and may arrive after the window is exposed. Its
    // centre means nothing until the outer size is right.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return form.frameGeometry().size() == TMainForm::outerSize; }));
    const QPoint centre = form.screen()->availableGeometry().center();
    // Halving odd sizes to whole pixels can shift a centre by one in each direction, so a distance
    // of 2 across both axes is allowed.
    EXPECT_LE((form.frameGeometry().center() - centre).manhattanLength(), 2)
        << testing::PrintToString(form.frameGeometry());

    // Moved away, hidden and shown again, the window stays where it was left.
    const QPoint elsewhere = centre - QPoint(300, 200);
    form.move(elsewhere);
    // The move is carried out by the window manager. Hiding the window before it is done could
    // leave the old position to be restored.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.frameGeometry().topLeft() == elsewhere; }));
    form.hide();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.frameGeometry(), QRect(elsewhere, TMainForm::outerSize));
}

TEST(MainFormLayout, ClickingTheLogoOpensTheMakersPageInTheDesktopsBrowser)
{
    WebAddressCatcher desktop;
    FakeBrowser *browser = new FakeBrowser;
    ProgramHarness program { browser };
    TMainForm &form = program.mainForm();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The show has already opened the welcome page, so the list is compared with this copy and not
    // with an empty one.
    const QStringList navigations = browser->navigations;

    // A press on the logo let go beside it is no click.
    QTest::mousePress(control<QLabel>(form, "Image1"), Qt::LeftButton);
    // The point is relative to the label: (-3, -3) lies just outside its top left corner.
    QTest::mouseRelease(control<QLabel>(form, "Image1"), Qt::LeftButton, {}, QPoint(-3, -3));
    EXPECT_TRUE(desktop.opened.isEmpty());

    QTest::mouseClick(control<QLabel>(form, "Image1"), Qt::LeftButton);
    // The earlier press and release opened nothing, so the single entry belongs to the complete
    // click.
    EXPECT_EQ(desktop.opened, QStringList { "http://www.ternisk.fr/" });
    // The page goes to the desktop's browser, not to the walk's.
    EXPECT_EQ(browser->navigations, navigations);
    EXPECT_TRUE(program.errors.isEmpty());
}

struct ActionRow
{
    const char *name;
    const char *hint;
    int picture;
    bool checkable;
};

TEST(MainFormLayout, ActionsHaveTheirHintsAndPictures)
{
    ProgramHarness program { new FakeBrowser };
    TMainForm &form = program.mainForm();
    const ActionRow rows[] = {
        { "AppConfig", "Configurer", 0, false },
        { "PrevPage", "Page précédente", 1, false },
        { "NextPage", "Page suivante", 2, false },
        { "Upd", "Actualiser", 3, false },
        { "Stop", "Arréter le défilement", 4, false },
        { "BlackUrl", "Ajouter cette URL à la liste noire", 5, false },
        { "Exit", "Quitter Flanoir", 6, false },
        { "FullScreen", "Affiche en plein écran", 7, true },
    };
    for (const ActionRow &row : rows) {
        auto *action = form.findChild<QAction *>(row.name);
        // A fatal check, because the pointer is used on the lines that follow.
        ASSERT_NE(action, nullptr) << row.name;
        EXPECT_EQ(action->toolTip(), QString::fromUtf8(row.hint)) << row.name;
        // The picture's index is kept as a dynamic property of the action. A missing property
        // would read as 0, which is also the first row's index, but the other rows would then
        // fail.
        EXPECT_EQ(action->property("pictureIndex").toInt(), row.picture) << row.name;
        EXPECT_EQ(action->isCheckable(), row.checkable) << row.name;
        EXPECT_TRUE(action->isEnabled()) << row.name;
        EXPECT_TRUE(action->shortcut().isEmpty()) << row.name;
        EXPECT_FALSE(action->icon().isNull()) << row.name;
    }
}

// The commands against a scripted browser, for what the real engine cannot show on demand.
class MainFormCommands : public ::testing::Test
{
protected:
    // Plays the completion of the welcome page, then forgets the navigations made so far, so that
    // a test sees those its own commands cause. A fatal failure here keeps the test's body from
    // running.
    void SetUp() override
    {
        program.writeConfig("http://site.fr/", "1");
        form().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
        browser->completeDocument();
        browser->navigations.clear();
    }

    TMainForm &form() { return program.mainForm(); }

    FakeBrowser *browser = new FakeBrowser;
    ProgramHarness program { browser };
};

TEST_F(MainFormCommands, ExcludingThePageTwiceAddsTwoLinesAndGoesToTheBaseUrl)
{
    program.configForm().setExcludedText("http://site.fr/inutile");
    // The fake's address is set by hand and does not follow its navigations. That is why the
    // second exclusion adds the same page again, although the first has already sent the browser
    // to the base URL.
    browser->location = "http://site.fr/page.htm";
    command(form(), "BlackUrl")->trigger();
    command(form(), "BlackUrl")->trigger();
    // Entries are joined with a carriage return and a line feed, and a duplicate is kept as a line
    // of its own.
    EXPECT_EQ(program.configForm().excludedText(),
              "http://site.fr/inutile\r\nhttp://site.fr/page.htm\r\nhttp://site.fr/page.htm");
    EXPECT_EQ(browser->navigations, (QStringList { "http://site.fr/", "http://site.fr/" }));
    EXPECT_TRUE(program.errors.isEmpty());
}

TEST_F(MainFormCommands, StopHaltsTheWalkUntilRefresh)
{
    // The second completion, after the welcome page's in SetUp, starts the timer. Without it the
    // check after Stop would prove nothing.
    browser->completeDocument();
    ASSERT_TRUE(program.walk().timer()->isEnabled());
    command(form(), "Stop")->trigger();
    EXPECT_FALSE(program.walk().timer()->isEnabled());
    EXPECT_EQ(browser->stops, 1);
    QSignalSpy ticks(program.walk().timer(), &WalkTimer::timeout);
    // The delay is 1 s, so a timer still running would have fired within these 1500 ms.
    EXPECT_FALSE(ticks.wait(1500));
    command(form(), "Upd")->trigger();
    EXPECT_EQ(browser->refreshes, 1);
    // Refreshing only asks for the page again: it is the completion, played here by hand, that
    // lets the ticks come back.
    browser->completeDocument();
    EXPECT_TRUE(ticks.wait(3000));
}

TEST_F(MainFormCommands, RefusedBackAndForwardShowTheErrorAndChangeNothing)
{
    browser->completeDocument();
    command(form(), "PrevPage")->trigger();
    command(form(), "NextPage")->trigger();
    // One message for each refused command. The walk's timer goes on and no other page is opened
    // in place of the refused one.
    EXPECT_EQ(program.errors, (QStringList { "Erreur non spécifiée.", "Erreur non spécifiée." }));
    EXPECT_TRUE(program.walk().timer()->isEnabled());
    EXPECT_TRUE(browser->navigations.isEmpty());
}

TEST_F(MainFormCommands, FullScreenHidesTheFrameAndStatusBarAndRestartsTheWalk)
{
    auto *button = form().findChild<QToolButton *>("ToolButton11");
    ASSERT_NE(button, nullptr);
    // The walk is halted first, so that a timer found running afterwards can only have been
    // started by the change to full screen.
    command(form(), "Stop")->trigger();
    command(form(), "FullScreen")->trigger();
    EXPECT_TRUE(command(form(), "FullScreen")->isChecked());
    EXPECT_TRUE(button->isChecked());
    EXPECT_FALSE(control<QStatusBar>(form(), "StatusBar")->isVisible());
    EXPECT_TRUE(form().windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(form().windowState(), Qt::WindowFullScreen);
    EXPECT_TRUE(control<QWidget>(form(), "ToolBar1")->isVisible());
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(browser->navigations, QStringList { "http://site.fr/" });
    EXPECT_TRUE(program.walk().timer()->isEnabled());
    // The frame change shows the window again without reading the settings anew.
    EXPECT_FALSE(program.walk().welcomeLoading());

    command(form(), "FullScreen")->trigger();
    EXPECT_FALSE(command(form(), "FullScreen")->isChecked());
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(control<QStatusBar>(form(), "StatusBar")->isVisible());
    EXPECT_FALSE(form().windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(form().windowState(), Qt::WindowNoState);
    // Leaving full screen goes to the base URL again, just as entering it did, hence the second
    // entry.
    EXPECT_EQ(browser->navigations, (QStringList { "http://site.fr/", "http://site.fr/" }));
    EXPECT_TRUE(program.walk().timer()->isEnabled());
    EXPECT_TRUE(program.errors.isEmpty());
}

TEST_F(MainFormCommands, FullScreenCoversTheScreenAndGivesTheWindowBack)
{
    // The window manager has framed the window and the program has sized it.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return form().frameGeometry().size() == TMainForm::outerSize; }));
    // Somewhere and of some size the program would not choose by itself.
    form().setGeometry(37, 41, 700, 500);
    // The window manager applies the geometry in its own time. The rectangle kept next must be the
    // settled one, since the return from full screen is measured against it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().geometry() == QRect(37, 41, 700, 500); }));
    const QRect normal = form().geometry();
    const QRect screen = form().screen()->geometry();

    command(form(), "FullScreen")->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form().geometry() == screen; }))
        << testing::PrintToString(form().geometry());
    EXPECT_EQ(form().windowState(), Qt::WindowFullScreen);
    EXPECT_TRUE(form().windowFlags().testFlag(Qt::FramelessWindowHint));
    // Without a frame, the outer rectangle equals the inner one, and both cover the whole screen,
    // including any part a desktop panel takes.
    EXPECT_EQ(form().frameGeometry(), screen);
    // Mapped to the window's own coordinates, the tool bar's corner is the window's corner: it
    // stays at the top edge in full screen, where the actions remain within reach.
    EXPECT_EQ(control<QWidget>(form(), "ToolBar1")->mapTo(&form(), QPoint(0, 0)), QPoint(0, 0));
    EXPECT_TRUE(control<QWidget>(form(), "ToolBar1")->isVisible());

    command(form(), "FullScreen")->trigger();
    // The window manager may take a while to frame the window again and place it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form().geometry() == normal; }))
        << testing::PrintToString(form().geometry());
    EXPECT_EQ(form().windowState(), Qt::WindowNoState);
    EXPECT_FALSE(form().windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(control<QStatusBar>(form(), "StatusBar")->isVisible());
    EXPECT_TRUE(program.errors.isEmpty());
}

TEST_F(MainFormCommands, ExitClosesAndSaves)
{
    // The action takes the same path as closing the window: the browser is stopped once and the
    // settings are written.
    command(form(), "Exit")->trigger();
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(browser->stops, 1);
    EXPECT_TRUE(QFile::exists(program.folder() + "/Flanoir.cfg"));
}

// The commands on the real engine.
class MainFormOnTheEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program.writeConfig(server.url("a.htm"), "1");
        ASSERT_TRUE(program.showUntilWelcomed());
    }

    TMainForm &form() { return program.mainForm(); }

    // Declared before program and so destroyed after it: the server outlives the browser that
    // loads its pages.
    LocalHttpServer server { QStringLiteral(FLANOIR_FIXTURES_DIR "/site") };
    ProgramHarness program;
};

TEST_F(MainFormOnTheEngine, BackWithNoHistoryShowsTheErrorBoxOnly)
{
    // The address is kept before the command so that the later check shows the page on screen has
    // not changed.
    const QString before = program.browser().locationUrl();
    command(form(), "PrevPage")->trigger();
    EXPECT_EQ(program.errors, QStringList { "Erreur non spécifiée." });
    EXPECT_FALSE(program.walk().timer()->isEnabled());
    // A navigation in the engine takes time to show, so the address is read again after a pause
    // and not at once.
    QTest::qWait(300);
    EXPECT_EQ(program.browser().locationUrl(), before);
}

TEST_F(MainFormOnTheEngine, ExcludingTheWelcomePageAddsItsAddress)
{
    const QString welcome = program.browser().locationUrl();
    // The engine gives the welcome page as a file address, and it is this form, not the path on
    // the disk, that goes into the excluded list.
    ASSERT_TRUE(welcome.startsWith("file://"));
    command(form(), "BlackUrl")->trigger();
    EXPECT_EQ(ListEntries::all(program.configForm().excludedText()).constLast(), welcome);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return program.browser().locationUrl() == server.url("a.htm"); }, 15000));
    // The completed page starts the walk.
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.walk().timer()->isEnabled(); }, 15000));
}

TEST_F(MainFormOnTheEngine, RefreshStartsTheWalkFromThePageOnScreen)
{
    // The spy is made before the command so that a step taken at once would be recorded too.
    QSignalSpy steps(&program.walk(), &WalkController::stepNavigated);
    command(form(), "Upd")->trigger();
    // The welcome page has no links: the walk falls back to the base URL.
    ASSERT_TRUE(steps.wait(10000));
    EXPECT_EQ(steps.first().first().toString(), server.url("a.htm"));
}

} // namespace
