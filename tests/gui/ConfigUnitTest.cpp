/*
 * Drives the configuration dialog through a ProgramHarness and checks its layout, its default
 * values and above all what closing it does to the automatic walk. The fixture starts from a walk
 * ticking every 10 seconds; a test then shows the dialog, edits fields and closes it. Closing
 * sends the browser to the base URL first and reads the delay second, so a refused delay leaves a
 * navigation behind while the dialog stays open. Outcomes are read from the fake browser's
 * navigations, the walk's timer and the harness's list of errors. The tests of first placement and
 * of the real engine build their own harness instead of using the fixture.
 */
#include "config/ConfigUnit.h"

#include "controls/STXWizard.h"
#include "core/ListEntries.h"
#include "support/FakeBrowser.h"
#include "support/LocalHttpServer.h"
#include "support/ProgramHarness.h"
#include "walk/WalkTimer.h"
#include "widgets/MemoEdit.h"
#include "widgets/OneLineEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// Written to the settings file, then expected back as the dialog's text and as the browser's
// navigations.
const QString baseUrl = QStringLiteral("http://site.fr/depart.htm");

// GoogleTest builds a new fixture for each test, so edits to the dialog, recorded navigations and
// errors do not carry over.
class ConfigUnitTest : public ::testing::Test
{
protected:
    // The settings are written before the main window is first shown, and the last assertion
    // proves that they reached the dialog. A fatal failure here keeps the test body from running.
    void SetUp() override
    {
        program.writeConfig(baseUrl, QStringLiteral("10"));
        mainForm().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainForm()));
        // The welcome page is in: the walk runs, as it does when the user opens the dialog.
        browser->completeDocument();
        program.walk().resume();
        ASSERT_TRUE(timer().isEnabled());
        // The file's 10 seconds become 10000 ms. Refused delays are later recognised by this
        // interval staying unchanged.
        ASSERT_EQ(timer().interval(), 10000);
        ASSERT_EQ(dialog().baseUrlText(), baseUrl);
    }

    TMainForm &mainForm() { return program.mainForm(); }
    TConfigForm &dialog() { return program.configForm(); }
    WalkTimer &timer() { return *program.walk().timer(); }

    // Shows the dialog without blocking, so a test can call close() itself and look at its result.
    // A failed assertion leaves only this helper, not the test that called it.
    void open()
    {
        dialog().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog()));
    }

    // Opens the dialog the way the main window does and runs check while it is open; returns
    // once exec() has.
    void openModal(const std::function<void()> &check)
    {
        bool checked = false;
        // The zero timer is queued before exec() blocks and fires inside its event loop, which
        // keeps the captured locals alive. The check has to close the dialog, or exec() does not
        // return; that is why checks use EXPECT, as a failing ASSERT would leave before the close.
        QTimer::singleShot(0, &dialog(), [&] {
            check();
            checked = true;
        });
        dialog().exec();
        // Catches an exec() that returned without the check having run, which would otherwise pass
        // unnoticed.
        EXPECT_TRUE(checked);
    }

    // Declared before program, because members are initialised in order of declaration and
    // program's initialiser takes this pointer.
    FakeBrowser *browser = new FakeBrowser;
    ProgramHarness program { browser };
};

// One row of the layout table; the name only labels a failure.
struct Placement
{
    const char *name;
    QWidget *widget;
    QWidget *parent;
    // In the parent's coordinates, as QWidget::geometry() gives it.
    QRect geometry;
};

TEST_F(ConfigUnitTest, ControlsSitWhereTheyAreDrawn)
{
    TConfigForm &d = dialog();
    // Controls on a tab page are placed relative to that page: StaticText2 at (8, 8) is in the
    // corner of TabSheet3, not of the dialog. Label12 is absent because its width depends on the
    // font.
    const Placement placements[] = {
        { "StxWizard1", d.StxWizard1, &d, QRect(0, 0, 433, 57) },
        { "Image1", d.Image1, &d, QRect(10, 10, 33, 33) },
        { "StaticText1", d.StaticText1, &d, QRect(64, 20, 361, 31) },
        { "PageControl", d.PageControl, &d, QRect(8, 64, 417, 241) },
        { "Label11", d.Label11, d.TabSheet1, QRect(8, 12, 95, 13) },
        { "BaseUrlEdit", d.BaseUrlEdit, d.TabSheet1, QRect(112, 8, 265, 21) },
        { "Label1", d.Label1, d.TabSheet1, QRect(8, 48, 329, 13) },
        { "TypeMemo", d.TypeMemo, d.TabSheet1, QRect(32, 72, 345, 65) },
        { "Label2", d.Label2, d.TabSheet1, QRect(8, 152, 236, 13) },
        { "TimerEdit", d.TimerEdit, d.TabSheet1, QRect(32, 176, 281, 21) },
        { "SecLabel", d.SecLabel, d.TabSheet1, QRect(320, 180, 55, 13) },
        { "StaticText2", d.StaticText2, d.TabSheet3, QRect(8, 8, 393, 29) },
        { "BlackMemo", d.BlackMemo, d.TabSheet3, QRect(32, 40, 337, 161) },
    };
    for (const Placement &placement : placements) {
        SCOPED_TRACE(placement.name);
        EXPECT_EQ(placement.widget->parentWidget(), placement.parent);
        EXPECT_EQ(placement.widget->geometry(), placement.geometry);
    }
    // Sized to its bold text, at its drawn height.
    const QFontMetrics title(d.Label12->font());
    EXPECT_EQ(d.Label12->parentWidget(), &d);
    EXPECT_EQ(d.Label12->pos(), QPoint(48, 4));
    EXPECT_EQ(d.Label12->height(), 13);
    // A lower bound only, since the text's width varies with the font the machine supplies.
    EXPECT_GE(d.Label12->width(), title.horizontalAdvance(d.Label12->text()));
}

struct Caption
{
    const char *name;
    QLabel *label;
    QString text;
    bool bold;
};

// Texts are compared character for character, so accents, spacing and the blank before a colon all
// count.
TEST_F(ConfigUnitTest, LabelsReadAsWritten)
{
    TConfigForm &d = dialog();
    const Caption captions[] = {
        { "Label12", d.Label12, QStringLiteral("Ternisk Flanoir..."), true },
        { "StaticText1", d.StaticText1, QStringLiteral("Configuration du module Flanoir"), false },
        { "Label11", d.Label11, QStringLiteral("U.R.L. de base :"), true },
        { "Label1", d.Label1,
          QStringLiteral("Autoriser la navigation vers des documents de ces types :"), true },
        { "Label2", d.Label2, QStringLiteral("Durée entre deux changements de page :"), true },
        { "SecLabel", d.SecLabel, QStringLiteral("seconde(s)."), false },
        { "StaticText2", d.StaticText2,
          QStringLiteral("Les U.R.L. commencant par les chaînes ci-dessous seront exclues de la "
                         "navigation automatique (Attention à la case [Majuscules - "
                         "minuscules]) :"),
          false },
    };
    for (const Caption &caption : captions) {
        SCOPED_TRACE(caption.name);
        EXPECT_EQ(caption.label->text(), caption.text);
        EXPECT_EQ(caption.label->font().bold(), caption.bold);
        // QFont::family() returns the family asked for, not the one found, so this holds on a
        // machine without that font.
        EXPECT_EQ(caption.label->font().family(), QStringLiteral("MS Sans Serif"));
        EXPECT_EQ(caption.label->font().pixelSize(), 11);
        EXPECT_EQ(caption.label->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_TRUE(d.StaticText2->wordWrap());
    // Qt paints a child's Window colour behind it only when autoFillBackground is on, so the
    // colour and the flag are checked together.
    EXPECT_EQ(d.Label12->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(d.Label12->autoFillBackground());
    EXPECT_EQ(d.StaticText1->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(d.StaticText1->autoFillBackground());

    // Fatal, because the lookups by index below mean nothing with another number of pages.
    ASSERT_EQ(d.PageControl->count(), 2);
    EXPECT_EQ(d.PageControl->widget(0), d.TabSheet1);
    EXPECT_EQ(d.PageControl->tabText(0), QStringLiteral("Navigation automatique"));
    EXPECT_EQ(d.PageControl->widget(1), d.TabSheet3);
    EXPECT_EQ(d.PageControl->tabText(1), QStringLiteral("Pages à ignorer"));
    EXPECT_TRUE(d.PageControl->tabIcon(1).isNull());
}

TEST_F(ConfigUnitTest, TheWindowIsAFixedDialog)
{
    TConfigForm &d = dialog();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Configuration"));
    EXPECT_EQ(d.size(), QSize(433, 314));
    // Equal minimum and maximum sizes are what stop the user from resizing the window.
    EXPECT_EQ(d.minimumSize(), QSize(433, 314));
    EXPECT_EQ(d.maximumSize(), QSize(433, 314));
    const Qt::WindowFlags flags = d.windowFlags();
    // The window type shares its bits with other flags, so it is masked out and compared whole;
    // the hints are single bits and can be tested one by one.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));
    EXPECT_FALSE(d.isSizeGripEnabled());

    EXPECT_EQ(d.font().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(d.font().pixelSize(), 11);
    EXPECT_EQ(d.palette().color(QPalette::Window), d.palette().color(QPalette::Button));
    // Naming the element type lets each field convert to QWidget *, whatever its own class.
    for (QWidget *field :
         std::initializer_list<QWidget *> { d.BaseUrlEdit, d.TimerEdit, d.TypeMemo, d.BlackMemo }) {
        EXPECT_EQ(field->palette().color(QPalette::Base), QColor(Qt::white));
    }

    EXPECT_TRUE(d.StxWizard1->Gradient());
    EXPECT_EQ(d.StxWizard1->GradientStart(), 11895058u);
    // The end colour and the height are compared with a default StxWizardLook, so they follow a
    // change of those defaults; the start colour is pinned to its own number.
    EXPECT_EQ(d.StxWizard1->GradientEnd(), StxWizardLook().gradientEnd);
    EXPECT_EQ(d.StxWizard1->GraduientHeight(), StxWizardLook().gradientHeight);

    // The program's icon at its own size, not stretched to the box.
    const QPixmap icon = d.Image1->pixmap();
    ASSERT_FALSE(icon.isNull());
    // The device-independent size divides out the screen's pixel ratio: a 64 by 64 pixmap at ratio
    // 2 still counts as 32 by 32.
    EXPECT_EQ(icon.deviceIndependentSize(), QSizeF(32, 32));
    // The box is 33 by 33, so scaled contents would stretch the 32 by 32 icon by a pixel each way.
    EXPECT_FALSE(d.Image1->hasScaledContents());
    EXPECT_EQ(d.Image1->alignment(), Qt::AlignLeft | Qt::AlignTop);
}

TEST_F(ConfigUnitTest, EveryTextFitsItsLabel)
{
    // Whatever font stands in for the dialog's own, no label clips its text.
    for (const QLabel *label : dialog().findChildren<QLabel *>()) {
        // Image1 is a QLabel too, but it holds a picture and has no text to measure.
        if (label == dialog().Image1) {
            continue;
        }
        SCOPED_TRACE(label->text().toStdString());
        // A wrapped label can run out of height, a single-line one out of width, so each is
        // measured in the direction that could clip.
        if (label->wordWrap()) {
            EXPECT_LE(label->heightForWidth(label->width()), label->height());
        } else {
            EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width());
        }
    }
}

// childAt() returns the topmost visible child, which makes it a test of stacking order. The point
// (50, 8) lies in both the banner and the title, and the title must win; (300, 8) is above
// StaticText1, which starts at y 20, so only the banner is left there.
TEST_F(ConfigUnitTest, TheBannerLiesBeneathTheTitleAndTheIcon)
{
    open();
    TConfigForm &d = dialog();
    EXPECT_EQ(d.childAt(50, 8), d.Label12);
    EXPECT_EQ(d.childAt(12, 12), d.Image1);
    EXPECT_EQ(d.childAt(70, 25), d.StaticText1);
    EXPECT_EQ(d.childAt(300, 8), d.StxWizard1);
}

TEST_F(ConfigUnitTest, TheFieldsStartWithTheDefaults)
{
    // A dialog that no settings file has reached yet.
    TConfigForm fresh(&mainForm(), &program.walk());
    EXPECT_EQ(fresh.delayText(), QStringLiteral("10"));
    EXPECT_EQ(fresh.typesText(), QStringLiteral(".htm\r\n.html\r\n.php\r\n.php3\r\n"));
    // The line break after .php3 ends the fourth entry and does not open an empty fifth one.
    EXPECT_EQ(ListEntries::count(fresh.typesText()), 4);
    EXPECT_EQ(fresh.excludedText(), QStringLiteral("http://www.ternisk.fr/inutile\r\n"));
    EXPECT_EQ(fresh.baseUrlText(), QStringLiteral("http://www.ternisk.fr/"));
    EXPECT_EQ(fresh.PageControl->currentWidget(), fresh.TabSheet1);
}

TEST_F(ConfigUnitTest, TabGoesThroughTheFieldsOfEachPage)
{
    open();
    dialog().activateWindow();
    // A widget has the focus only while its window is active, so the focus checks below depend on
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog()));
    dialog().BaseUrlEdit->setFocus();
    QTest::keyClick(dialog().BaseUrlEdit, Qt::Key_Tab);
    EXPECT_TRUE(dialog().TypeMemo->hasFocus());
    // A memo that took Tab as text would keep the focus here.
    QTest::keyClick(dialog().TypeMemo, Qt::Key_Tab);
    EXPECT_TRUE(dialog().TimerEdit->hasFocus());
}

TEST_F(ConfigUnitTest, TheBaseUrlHasNoLengthLimit)
{
    // The length is 100015 characters, well over the 32767 that a QLineEdit accepts by default.
    const QString longUrl = QStringLiteral("http://site.fr/") + QString(100000, u'a');
    dialog().setBaseUrlText(longUrl);
    EXPECT_EQ(dialog().baseUrlText(), longUrl);
}

TEST_F(ConfigUnitTest, TheOpenDialogHoldsTheWalkAndClosingResumesItFromTheBaseUrl)
{
    // Taken before the dialog opens, so the comparison below also proves that opening it caused no
    // navigation.
    const int navigationsBefore = browser->navigations.size();
    openModal([&] {
        EXPECT_TRUE(dialog().isVisible());
        EXPECT_FALSE(timer().isEnabled());
        // The main window is out of reach while the dialog is open.
        EXPECT_EQ(QGuiApplication::modalWindow(), dialog().windowHandle());
        dialog().close();
    });
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
    // Exactly one new navigation, made by the close.
    EXPECT_EQ(browser->navigations.mid(navigationsBefore), QStringList { baseUrl });
    EXPECT_TRUE(timer().isEnabled());
    EXPECT_EQ(timer().interval(), 10000);
    EXPECT_TRUE(program.errors.isEmpty());
}

// A way of closing, kept as a function so that one loop can put each through the same refusal and
// acceptance.
struct ClosingWay
{
    const char *name;
    std::function<void(TConfigForm &)> close;
};

TEST_F(ConfigUnitTest, EveryWayOfClosingGoesThroughTheCloseHandler)
{
    const ClosingWay ways[] = {
        { "close", [](TConfigForm &d) { d.close(); } },
        // The close button, the window menu and Alt+F4 all reach the window this way.
        { "windowSystem", [](TConfigForm &d) { d.windowHandle()->close(); } },
    };
    for (const ClosingWay &way : ways) {
        SCOPED_TRACE(way.name);
        // Both rounds share one harness, so the errors of the first are cleared before the second
        // counts its own.
        program.errors.clear();
        const qsizetype navigationsBefore = browser->navigations.size();
        openModal([&] {
            dialog().TimerEdit->setText(QStringLiteral("abc"));
            way.close(dialog());
            EXPECT_TRUE(dialog().isVisible());
            EXPECT_EQ(
                program.errors,
                QStringList { QStringLiteral("'abc' n'est pas une valeur entière correcte.") });
            // A refused close must not restart the walk, since the dialog is still open.
            EXPECT_FALSE(timer().isEnabled());
            dialog().TimerEdit->setText(QStringLiteral("3"));
            way.close(dialog());
        });
        EXPECT_FALSE(dialog().isVisible());
        // Two entries, because the refused attempt had already sent the browser off before the
        // delay was read.
        EXPECT_EQ(browser->navigations.mid(navigationsBefore), QStringList({ baseUrl, baseUrl }));
        EXPECT_EQ(timer().interval(), 3000);
        EXPECT_TRUE(timer().isEnabled());
        // Still the one error from "abc": the accepted close added none.
        EXPECT_EQ(program.errors.size(), 1);
    }
}

// QDialog rejects on Escape by default, which would hide the window; here the key must neither
// hide it, navigate nor restart the timer.
TEST_F(ConfigUnitTest, EscapeLeavesTheDialogOpen)
{
    openModal([&] {
        // Counted inside the check, once the dialog is open, so that only the key press is
        // measured.
        const qsizetype navigationsBefore = browser->navigations.size();
        QTest::keyClick(&dialog(), Qt::Key_Escape);
        EXPECT_TRUE(dialog().isVisible());
        EXPECT_EQ(browser->navigations.size(), navigationsBefore);
        EXPECT_FALSE(timer().isEnabled());
        dialog().close();
    });
    EXPECT_FALSE(dialog().isVisible());
}

struct DelayCase
{
    const char *text;
    bool accepted;
    // The timer's interval in milliseconds after the attempt; for a refused text it is the 10000
    // left from the set-up.
    int interval;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DelayCase. The quotes make an empty text or an outer blank visible in a failure.
void PrintTo(const DelayCase &delay, std::ostream *os)
{
    *os << '"' << delay.text << '"';
}

class ConfigDelayTest : public ConfigUnitTest, public ::testing::WithParamInterface<DelayCase>
{
};

TEST_P(ConfigDelayTest, ClosingTakesTheDelayOrStaysOpen)
{
    const DelayCase &delay = GetParam();
    const QString text = QString::fromUtf8(delay.text);
    open();
    dialog().TimerEdit->setText(text);
    // Created after the dialog is shown, so it records only what the close emits.
    QSignalSpy hidden(&dialog(), &QDialog::rejected);

    // close() returns false when the window ignores the close event, which is how a refusal shows
    // to the caller.
    EXPECT_EQ(dialog().close(), delay.accepted);

    // The browser was sent off before the delay was read, whatever the delay.
    EXPECT_EQ(browser->navigations.constLast(), baseUrl);
    EXPECT_EQ(dialog().isVisible(), !delay.accepted);
    EXPECT_EQ(hidden.count(), delay.accepted ? 1 : 0);
    EXPECT_EQ(timer().interval(), delay.interval);
    EXPECT_EQ(timer().isEnabled(), delay.accepted);
    // A delay of 0 is accepted and leaves the timer enabled, yet it does not count.
    EXPECT_EQ(timer().isCounting(), delay.accepted && delay.interval > 0);
    if (delay.accepted) {
        EXPECT_TRUE(program.errors.isEmpty());
    } else {
        EXPECT_EQ(program.errors,
                  QStringList {
                      QStringLiteral("'%1' n'est pas une valeur entière correcte.").arg(text) });
        // The refused text stays in the field for the user to correct.
        EXPECT_EQ(dialog().delayText(), text);
    }
}

// A leading blank, a plus sign and a hexadecimal "$A" are all read as 10, giving 10000 ms, while a
// trailing blank is refused, as are letters and an empty text.
INSTANTIATE_TEST_SUITE_P(
    Delays, ConfigDelayTest,
    ::testing::Values(DelayCase { " 10", true, 10000 }, DelayCase { "+10", true, 10000 },
                      DelayCase { "$A", true, 10000 }, DelayCase { "7", true, 7000 },
                      DelayCase { "0", true, 0 }, DelayCase { "10 ", false, 10000 },
                      DelayCase { "abc", false, 10000 }, DelayCase { "", false, 10000 }));

TEST_F(ConfigUnitTest, ARefusedCloseRunsWhollyAgainOnTheNextTry)
{
    open();
    dialog().TimerEdit->setText(QStringLiteral("abc"));
    EXPECT_FALSE(dialog().close());
    dialog().TimerEdit->setText(QStringLiteral("5"));
    EXPECT_TRUE(dialog().close());
    // Counts over the harness's whole run: one navigation for each close, and none to the base URL
    // during the set-up.
    EXPECT_EQ(browser->navigations.count(baseUrl), 2);
    EXPECT_EQ(timer().interval(), 5000);
    EXPECT_TRUE(timer().isEnabled());
}

struct CenteringCase
{
    const char *name;
    QPoint mainWindowAt;
};

// Only a first opening is centred, so each case needs a harness of its own and the shared fixture
// would not do.
TEST(ConfigUnitPlacementTest, TheFirstOpeningCentresOnTheMainWindow)
{
    const CenteringCase cases[] = {
        { "inside", QPoint(120, 90) },
        // Centred, the dialog would start off the screen's top-left edge.
        { "offEdge", QPoint(-2000, -1500) },
        { "offLeftEdge", QPoint(-2000, 40) },
    };
    for (const CenteringCase &centering : cases) {
        SCOPED_TRACE(centering.name);
        ProgramHarness other { new FakeBrowser };
        other.writeConfig(baseUrl, QStringLiteral("10"));
        other.mainForm().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&other.mainForm()));
        other.mainForm().move(centering.mainWindowAt);
        const QRect main = other.mainForm().frameGeometry();
        // Makes sure the window system really put the frame there; otherwise the expected position
        // would be worked out from the wrong place.
        ASSERT_EQ(main.topLeft(), centering.mainWindowAt);

        TConfigForm &dialog = other.configForm();
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const QRect outer = dialog.frameGeometry();
        // Integer halves, truncated toward zero.
        const int left = main.left() + (main.width() - outer.width()) / 2;
        // If the main window were 5 pixels lower than the dialog is tall, less than it by 5, the
        // offset would be -5 / 2 = -2, not -3.
        const int top = main.top() + (main.height() - outer.height()) / 2;
        // Each axis is clamped on its own: in offLeftEdge the left becomes 0 while the top keeps
        // its centred value.
        EXPECT_EQ(outer.topLeft(), QPoint(std::max(left, 0), std::max(top, 0)));
        // Checks the cases themselves: a centred position is negative just where the main window
        // was moved to a negative coordinate.
        EXPECT_EQ(left < 0, centering.mainWindowAt.x() < 0);
        EXPECT_EQ(top < 0, centering.mainWindowAt.y() < 0);
        EXPECT_TRUE(other.errors.isEmpty());
    }
}

// Leaves the dialog moved and on its second page, closes it, then reopens it through exec() to see
// that both were kept and that it was not centred again.
TEST_F(ConfigUnitTest, LaterOpeningsComeBackWhereAndAsTheDialogWasLeft)
{
    open();
    EXPECT_EQ(dialog().PageControl->currentWidget(), dialog().TabSheet1);
    dialog().move(37, 41);
    dialog().PageControl->setCurrentWidget(dialog().TabSheet3);
    ASSERT_TRUE(dialog().close());

    // The main window moving does not drag the dialog along.
    mainForm().move(300, 200);
    openModal([&] {
        // move() places the frame's corner, so the frame's position is compared, not the client
        // area's.
        EXPECT_EQ(dialog().frameGeometry().topLeft(), QPoint(37, 41));
        EXPECT_EQ(dialog().PageControl->currentWidget(), dialog().TabSheet3);
        dialog().close();
    });
}

struct ListCase
{
    const char *name;
    QString text;
    QStringList entries;
};

TEST_F(ConfigUnitTest, ListFieldsHoldOneEntryPerLine)
{
    // 415 characters with no break, far wider than the memo's 345 pixels, yet still a single
    // entry.
    const QString longLine = QStringLiteral("http://site.fr/") + QString(400, u'x');
    const ListCase cases[] = {
        { "twoLines", QStringLiteral("a\r\nb"), { "a", "b" } },
        { "finalBreak", QStringLiteral("a\r\nb\r\n"), { "a", "b" } },
        { "longLine", longLine, { longLine } },
    };
    open();
    for (const ListCase &list : cases) {
        SCOPED_TRACE(list.name);
        dialog().setTypesText(list.text);
        dialog().setExcludedText(list.text);
        EXPECT_EQ(ListEntries::all(dialog().typesText()), list.entries);
        EXPECT_EQ(ListEntries::all(dialog().excludedText()), list.entries);
    }
    // The long line is shown over several rows of the memo.
    QTextBlock block = dialog().TypeMemo->document()->firstBlock();
    // TypeMemo still holds the last case of the loop, so longLine has to stay last in the table.
    // The block is one line of text; lineCount() gives the rows it is wrapped into.
    EXPECT_GT(block.layout()->lineCount(), 1);
}

TEST_F(ConfigUnitTest, PastedLinesGoNeitherToTheWalkNorToTheSettingsFile)
{
    const QString address = QStringLiteral("http://site.fr/b.htm");
    openModal([&] {
        dialog().BaseUrlEdit->setFocus();
        dialog().BaseUrlEdit->selectAll();
        // Only the part before the break may stay in the field; the second address must not reach
        // the browser or the file.
        QGuiApplication::clipboard()->setText(address + QStringLiteral("\r\nhttp://autre.fr/"));
        QTest::keyClick(dialog().BaseUrlEdit, Qt::Key_V, Qt::ControlModifier);
        dialog().TimerEdit->setFocus();
        dialog().TimerEdit->selectAll();
        // Cut at the break this leaves "2", hence the 2000 ms below; with the "x" kept, the delay
        // would be refused.
        QGuiApplication::clipboard()->setText(QStringLiteral("2\nx"));
        QTest::keyClick(dialog().TimerEdit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_TRUE(dialog().close());
    });
    EXPECT_TRUE(program.errors.isEmpty());
    EXPECT_EQ(browser->navigations.constLast(), address);
    EXPECT_EQ(timer().interval(), 2000);

    // Closing the main window saves the settings, so the file is read only afterwards.
    ASSERT_TRUE(mainForm().close());
    QFile config(program.folder() + QStringLiteral("/Flanoir.cfg"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    // Compared byte for byte: a pasted second line that got through would show up here as an extra
    // line in the file.
    EXPECT_EQ(config.readAll(),
              QByteArray("[General]\r\nBaseUrl=http://site.fr/b.htm\r\nDelay=2\r\n"));
}

TEST(ConfigUnitEngineTest, ClosingSendsTheRealBrowserToTheBaseUrl)
{
    // Declared before the program and therefore destroyed after it, so the server outlives the
    // browser that loads from it.
    LocalHttpServer server { QStringLiteral(FLANOIR_FIXTURES_DIR "/site") };
    ProgramHarness program;
    TConfigForm &dialog = program.configForm();
    dialog.setBaseUrlText(server.url(QStringLiteral("a.htm")));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    ASSERT_TRUE(dialog.close());
    // The request shows that the navigation reached the server; the wait after it shows that the
    // browser also reports the page as its location.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return server.requests.contains(QStringLiteral("a.htm")); }, 15000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return program.browser().locationUrl() == server.url("a.htm"); }, 15000));
    EXPECT_TRUE(program.errors.isEmpty());
}

} // namespace
