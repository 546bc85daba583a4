/*
 * Tests the FlatHint tooltips in two ways: its static functions for drawing, font, size and
 * placement are called directly with plain values, and a live instance is driven by pointer moves
 * over a small window. The live tests share a fixture whose hint runs on a ManualClock, so a test
 * moves the pointer, advances the clock and then reads what is shown. The two kinds of time stay
 * apart: hint delays pass only through advance(), while events that Qt or the window system
 * delivers are waited for in real time.
 */
#include "widgets/FlatHint.h"

#include "support/ManualClock.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Flat areas such as border, strip and arrow are compared with these colours exactly; text is
// compared by distance only.
const QColor hintBlue(0x12, 0x81, 0xB5);
const QColor hintCream(0xF7, 0xF6, 0xEE);

// Adds up the differences of the three channels and ignores alpha, giving 0 to 765. The two hint
// colours are 229 + 117 + 57 = 403 apart.
int colorDistance(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}

QImage renderHint(const QString &text, FlatHint::ArrowSide side)
{
    const QSize size = FlatHint::hintSize(text);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Magenta is neither hint colour, so a sampled pixel that paintHint left unpainted fails its
    // comparison.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    FlatHint::paintHint(painter, image.rect(), text, side);
    painter.end();
    return image;
}

// The two flags restate the side in the terms of the pixel checks: which vertical edge holds the
// strip, and which end of the strip holds the arrow.
struct RenderCase
{
    FlatHint::ArrowSide side;
    bool stripOnLeft;
    bool arrowAtTop;
};

class FlatHintRenderTest : public ::testing::TestWithParam<RenderCase>
{
};

TEST_P(FlatHintRenderTest, DrawsBorderStripArrowAndTextInTheHintColours)
{
    const RenderCase &c = GetParam();
    const QImage image = renderHint(QStringLiteral("Ouvrir une page"), c.side);
    // Pixels count from 0, so the last column is the width less one.
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;

    for (const QPoint &corner :
         { QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom) }) {
        EXPECT_EQ(image.pixelColor(corner), hintBlue) << corner.x() << "," << corner.y();
    }

    // Just inside the border: the strip on its side, the background on the other.
    const int stripX = c.stripOnLeft ? 2 : right - 2;
    const int plainX = c.stripOnLeft ? right - 2 : 2;
    // Samples the strip at the end away from the arrow, since the arrow's end holds background
    // colour. For TopLeft that is two pixels above the bottom row.
    const int farEndY = c.arrowAtTop ? bottom - 2 : 2;
    EXPECT_EQ(image.pixelColor(stripX, farEndY), hintBlue);
    EXPECT_EQ(image.pixelColor(plainX, farEndY), hintCream);

    // The arrow fills the strip's corner nearest the pointer.
    const int arrowX = c.stripOnLeft ? 4 : right - 4;
    const int arrowY = c.arrowAtTop ? 4 : bottom - 4;
    // The strip is otherwise blue, so the background colour here can only come from the arrow.
    EXPECT_EQ(image.pixelColor(arrowX, arrowY), hintCream);

    // The text: somewhere beside the strip, a pixel of (nearly) the hint blue.
    const int textLeft = c.stripOnLeft ? 1 + FlatHint::arrowStripWidth : 1;
    // The searched columns leave out the border and the strip, whose own blue would satisfy the
    // search even with no text drawn.
    const int textRight = c.stripOnLeft ? right - 1 : right - 1 - FlatHint::arrowStripWidth;
    // Starts at the greatest possible distance, so a search that visits no pixel fails.
    int closest = 3 * 255;
    for (int y = 1; y < bottom; ++y) {
        for (int x = textLeft; x <= textRight; ++x) {
            closest = qMin(closest, colorDistance(image.pixelColor(x, y), hintBlue));
        }
    }
    // Smoothed glyph strokes may blend with the background and never reach the exact blue. The
    // background itself is 403 away, so a limit of 40 still needs real text.
    EXPECT_LE(closest, 40);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, FlatHintRenderTest,
    ::testing::Values(RenderCase { FlatHint::ArrowSide::TopLeft, true, true },
                      RenderCase { FlatHint::ArrowSide::TopRight, false, true },
                      RenderCase { FlatHint::ArrowSide::BottomLeft, true, false },
                      RenderCase { FlatHint::ArrowSide::BottomRight, false, false }));

TEST(FlatHintFont, AsksForMsSansSerifElevenPixelsWithASansSerifFallback)
{
    // QFont reports the family asked for, not the one found, so this passes on a machine without
    // that font; the style hint guides the choice of a substitute there.
    const QFont font = FlatHint::hintFont();
    EXPECT_EQ(font.family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(font.pixelSize(), 11);
    EXPECT_EQ(font.styleHint(), QFont::SansSerif);
    EXPECT_FALSE(font.bold());
    EXPECT_FALSE(font.italic());
}

TEST(FlatHintSize, LongHintsWrapWithinTheMaximumWidthAndGrowDownwards)
{
    // The one-line hint is the yardstick for the heights below.
    const QSize shortHint = FlatHint::hintSize(QStringLiteral("Arrêter"));
    const QString sentence = QStringLiteral("Parcourt les pages du site en suivant au hasard "
                                            "les liens qui passent les filtres, une page après "
                                            "l'autre, jusqu'à ce que l'on arrête la promenade.");
    const QString twoLines = QStringLiteral("Première ligne\nSeconde ligne");
    // With no space to break at, this word has to be broken inside to keep within the maximum
    // width.
    const QString oneLongWord = QString(60, QLatin1Char('m'));

    EXPECT_LT(shortHint.width(), FlatHint::maxHintWidth);
    for (const QString &text : { sentence, oneLongWord }) {
        const QSize size = FlatHint::hintSize(text);
        EXPECT_LE(size.width(), FlatHint::maxHintWidth) << text.toStdString();
        // A lower bound too: text that wraps must use most of the allowed width instead of
        // breaking early into a narrow column.
        EXPECT_GT(size.width(), FlatHint::maxHintWidth * 3 / 4) << text.toStdString();
        // With margins counted once per hint, more than twice the one-line height takes at least
        // three lines.
        EXPECT_GT(size.height(), 2 * shortHint.height()) << text.toStdString();
    }
    // A line break in the text counts even though both lines are far from the maximum width.
    EXPECT_GT(FlatHint::hintSize(twoLines).height(), shortHint.height());
    EXPECT_LT(FlatHint::hintSize(twoLines).width(), FlatHint::maxHintWidth);
}

struct PlacementCase
{
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char *name;
    QPoint pointer;
    FlatHint::ArrowSide side;
};

class FlatHintPlacementTest : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P(FlatHintPlacementTest, StaysOnScreenBesideThePointerWithTheArrowTowardsIt)
{
    const PlacementCase &c = GetParam();
    // Starts at x = 1000, like a second monitor, so a placement that takes the screen's left edge
    // for 0 fails. It covers x 1000 to 1799 and y 0 to 599.
    const QRect screen(1000, 0, 800, 600);
    // This size forces the flips: from pointer x 1750, 150 more pixels pass 1799, so the hint goes
    // to the left; from y 580, 40 more pass 599, so it goes above.
    const QSize size(150, 40);
    const FlatHint::Placement placement = FlatHint::placeHint(c.pointer, size, screen);

    EXPECT_EQ(placement.side, c.side);
    EXPECT_EQ(placement.rect.size(), size);
    EXPECT_TRUE(screen.contains(placement.rect));
    EXPECT_FALSE(placement.rect.contains(c.pointer));
    const bool onLeft
        = c.side == FlatHint::ArrowSide::TopLeft || c.side == FlatHint::ArrowSide::BottomLeft;
    const bool atTop
        = c.side == FlatHint::ArrowSide::TopLeft || c.side == FlatHint::ArrowSide::TopRight;
    // The arrow's corner lies next to the pointer.
    const QPoint corner(onLeft ? placement.rect.left() : placement.rect.right(),
                        atTop ? placement.rect.top() : placement.rect.bottom());
    EXPECT_LE(qAbs(corner.x() - c.pointer.x()), 4);
    // The vertical allowance is wider, so the hint may stand clear of the pointer above or below
    // while its corner stays nearly in line with it.
    EXPECT_LE(qAbs(corner.y() - c.pointer.y()), 24);
    // As y grows downwards, an arrow at the top means a hint below the pointer. Comparing the two
    // booleans checks both directions.
    EXPECT_EQ(corner.y() > c.pointer.y(), atTop);
}

INSTANTIATE_TEST_SUITE_P(
    Pointers, FlatHintPlacementTest,
    ::testing::Values(
        PlacementCase { "middle", QPoint(1300, 200), FlatHint::ArrowSide::TopLeft },
        PlacementCase { "rightEdge", QPoint(1750, 200), FlatHint::ArrowSide::TopRight },
        PlacementCase { "bottomEdge", QPoint(1300, 580), FlatHint::ArrowSide::BottomLeft },
        PlacementCase { "bottomRightCorner", QPoint(1790, 590), FlatHint::ArrowSide::BottomRight }),
    [](const ::testing::TestParamInfo<PlacementCase> &info) { return info.param.name; });

// A window with two hinted buttons, a label without hint between them and a toolbar whose
// button takes its hint from the action. The hints count their delays on a clock that moves only
// when the test says; the pointer's moves are real events.
class FlatHintBehaviourTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Parks the pointer outside the window, which opens at (100, 100), so that no widget is
        // hovered before the test moves there.
        QCursor::setPos(QPoint(2, 2));
        // The window ends up owning the layouts and the widgets added to them, so the raw pointers
        // below are never deleted by hand.
        auto *layout = new QVBoxLayout(&window);
        auto *row = new QHBoxLayout;
        layout->addLayout(row);
        first = new QPushButton(QStringLiteral("Aller"));
        first->setToolTip(QStringLiteral("Ouvrir une page"));
        gap = new QLabel(QStringLiteral("sans bulle"));
        second = new QPushButton(QStringLiteral("Arrêter"));
        second->setToolTip(QStringLiteral("Arrêter la promenade"));
        row->addWidget(first);
        row->addWidget(gap);
        row->addWidget(second);
        auto *toolBar = new QToolBar;
        action = toolBar->addAction(QStringLiteral("Précédente"));
        action->setToolTip(QStringLiteral("Page précédente"));
        layout->addWidget(toolBar);
        window.setGeometry(100, 100, 420, 120);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The toolbar makes the button itself; this is how to reach it from the action.
        toolButton = toolBar->widgetForAction(action);
        ASSERT_NE(toolButton, nullptr);
    }

    void TearDown() override { QCursor::setPos(QPoint(2, 2)); }

    // The hint on screen after exactly this long, and none a millisecond before.
    ::testing::AssertionResult showsAfter(const QString &text, int milliseconds)
    {
        // Call this right after the pointer move, since the delay is counted from the clock's
        // present time. The clock stops one millisecond short, then takes the last step. The first
        // check also fails if an earlier hint is still showing, so the move must have hidden it.
        clock.advance(milliseconds - 1);
        if (hint->isHintVisible()) {
            return ::testing::AssertionFailure()
                << "shown before " << milliseconds << " ms: " << hint->shownText().toStdString();
        }
        clock.advance(1);
        if (hint->shownText() != text) {
            return ::testing::AssertionFailure() << "after " << milliseconds << " ms, shown: \""
                                                 << hint->shownText().toStdString() << "\"";
        }
        return ::testing::AssertionSuccess();
    }

    // Declared before the hint, which is built from it, and so destroyed after it.
    ManualClock clock;
    // Held by pointer so that a test can destroy it while the window lives on.
    std::unique_ptr<FlatHint> hint = std::make_unique<FlatHint>(clock);
    QWidget window;
    QPushButton *first = nullptr;
    QLabel *gap = nullptr;
    QPushButton *second = nullptr;
    QAction *action = nullptr;
    QWidget *toolButton = nullptr;
};

// Counts the system's own hint requests, which Qt sends on a timer of its own; installed after the
// FlatHint, it sees each one before the FlatHint takes it.
class ToolTipRequests : public QObject
{
public:
    ToolTipRequests() { QCoreApplication::instance()->installEventFilter(this); }
    ~ToolTipRequests() override { QCoreApplication::instance()->removeEventFilter(this); }

    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ToolTip) {
            ++count;
        }
        // The base class returns false, so the request travels on; returning true would keep it
        // from the FlatHint and make the test prove nothing.
        return QObject::eventFilter(watched, event);
    }
};

TEST_F(FlatHintBehaviourTest, RestingOnAWidgetShowsItsHintAfterTheInitialDelayInsteadOfTheSystemTip)
{
    ToolTipRequests systemRequests;
    QTest::mouseMove(first);
    ASSERT_TRUE(showsAfter(QStringLiteral("Ouvrir une page"), FlatHint::initialDelay));
    EXPECT_TRUE(hint->hintWindow()->isVisible());
    EXPECT_TRUE(hint->hintWindow()->windowFlags().testFlag(Qt::ToolTip));
    // QTest::mouseMove without a position aims at the widget's centre, so this is where the
    // pointer rests.
    const QPoint pointer = first->mapToGlobal(first->rect().center());
    const QRect box = hint->hintWindow()->geometry();
    EXPECT_FALSE(box.contains(pointer));
    EXPECT_LE((box.topLeft() - pointer).manhattanLength(), 40);

    // Qt asks for the system's tooltip once its own wake-up delay has passed: it stays away.
    ASSERT_TRUE(QTest::qWaitFor([&] { return systemRequests.count > 0; }, 5000));
    // Checked only after a request has really come. The manual clock stands still during that
    // wait, so the flat hint cannot reach its hide delay meanwhile.
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_TRUE(hint->isHintVisible());
}

TEST_F(FlatHintBehaviourTest, ToolbarButtonsShowTheirActionHint)
{
    QTest::mouseMove(toolButton);
    EXPECT_TRUE(showsAfter(QStringLiteral("Page précédente"), FlatHint::initialDelay));
    EXPECT_FALSE(QToolTip::isVisible());
}

TEST_F(FlatHintBehaviourTest, HidesAfterTheHideDelayAndStaysHiddenOverTheSameWidget)
{
    QTest::mouseMove(first);
    ASSERT_TRUE(showsAfter(QStringLiteral("Ouvrir une page"), FlatHint::initialDelay));

    // showsAfter stopped the clock at the moment the hint appeared, so the hide delay counts from
    // here.
    clock.advance(FlatHint::hideDelay - 1);
    EXPECT_TRUE(hint->isHintVisible());
    clock.advance(1);
    EXPECT_FALSE(hint->isHintVisible());

    // A small move inside the same button must not start a new delay, however long the clock then
    // runs.
    QTest::mouseMove(first, first->rect().center() + QPoint(3, 1));
    clock.advance(10 * FlatHint::initialDelay);
    EXPECT_FALSE(hint->isHintVisible());
}

struct MoveOnCase
{
    const char *name;
    // On the way to the next widget, the pointer crosses a widget without hint.
    bool throughAGap;
};

class FlatHintMoveOnTest : public FlatHintBehaviourTest,
                           public ::testing::WithParamInterface<MoveOnCase>
{
};

TEST_P(FlatHintMoveOnTest, TheNextWidgetShowsItsHintAfterTheShortDelay)
{
    QTest::mouseMove(first);
    ASSERT_TRUE(showsAfter(QStringLiteral("Ouvrir une page"), FlatHint::initialDelay));

    if (GetParam().throughAGap) {
        // The gap hides the hint at once but keeps the short delay for the next.
        QTest::mouseMove(gap);
        EXPECT_FALSE(hint->isHintVisible());
    }

    QTest::mouseMove(second);
    EXPECT_TRUE(showsAfter(QStringLiteral("Arrêter la promenade"), FlatHint::reshowDelay));
}

INSTANTIATE_TEST_SUITE_P(Ways, FlatHintMoveOnTest,
                         ::testing::Values(MoveOnCase { "Straight", false },
                                           MoveOnCase { "ThroughAGapWithoutHint", true }),
                         [](const ::testing::TestParamInfo<MoveOnCase> &info) {
                             return info.param.name;
                         });

TEST_F(FlatHintBehaviourTest, TheShortDelayLastsTheReshowWindowAfterAHintIsLeft)
{
    const struct
    {
        const char *why;
        // Milliseconds on the manual clock spent over the label before the pointer reaches the
        // second button.
        int inTheGap;
        int delay;
    } cases[] = {
        { "straight on", 0, FlatHint::reshowDelay },
        { "just inside the window", FlatHint::reshowWindow - 1, FlatHint::reshowDelay },
        { "once the window is over", FlatHint::reshowWindow, FlatHint::initialDelay },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        QTest::mouseMove(first);
        ASSERT_TRUE(showsAfter(QStringLiteral("Ouvrir une page"), FlatHint::initialDelay));
        QTest::mouseMove(gap);
        clock.advance(c.inTheGap);
        QTest::mouseMove(second);
        EXPECT_TRUE(showsAfter(QStringLiteral("Arrêter la promenade"), c.delay));
        // Out of the window and long enough for the short delay to be over.
        QCursor::setPos(QPoint(2, 2));
        // The leave event arrives in real time after the cursor moves. Advancing the clock before
        // it would count as time still spent on the button.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !second->underMouse(); }));
        // Each pass begins by expecting the initial delay, so the short delay of the previous pass
        // must have run out.
        clock.advance(FlatHint::hideDelay + FlatHint::reshowWindow);
    }
}

TEST_F(FlatHintBehaviourTest, LeavingTheWindowBeforeTheDelayShowsNothing)
{
    QTest::mouseMove(first);
    // One millisecond short of showing, so the delay is still pending when the pointer leaves.
    clock.advance(FlatHint::initialDelay - 1);
    QCursor::setPos(QPoint(2, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first->underMouse(); }));
    clock.advance(10 * FlatHint::initialDelay);
    EXPECT_FALSE(hint->isHintVisible());
}

TEST_F(FlatHintBehaviourTest, AClickHidesTheHintUntilThePointerMovesToAnotherWidget)
{
    QTest::mouseMove(first);
    ASSERT_TRUE(showsAfter(QStringLiteral("Ouvrir une page"), FlatHint::initialDelay));
    QTest::mouseMove(second);
    ASSERT_TRUE(showsAfter(QStringLiteral("Arrêter la promenade"), FlatHint::reshowDelay));

    QTest::mousePress(second, Qt::LeftButton);
    EXPECT_FALSE(hint->isHintVisible());
    QTest::mouseRelease(second, Qt::LeftButton);
    // Within the window of the short delay, which began as the pointer left the first button.
    QTest::mouseMove(second, second->rect().center() + QPoint(2, 2));
    clock.advance(FlatHint::initialDelay);
    EXPECT_FALSE(hint->isHintVisible());

    // The click also ended the short delay.
    QTest::mouseMove(first);
    EXPECT_TRUE(showsAfter(QStringLiteral("Ouvrir une page"), FlatHint::initialDelay));
}

TEST_F(FlatHintBehaviourTest, TheSystemTooltipComesBackOnlyOnceTheFlatHintIsGone)
{
    const QPoint center = first->rect().center();
    // Sending the request by hand spares the wait for Qt's timer; sendEvent still runs the
    // application's event filters.
    QHelpEvent whileInstalled(QEvent::ToolTip, center, first->mapToGlobal(center));
    QApplication::sendEvent(first, &whileInstalled);
    EXPECT_FALSE(QToolTip::isVisible());

    // From here on nothing takes the request, and the button shows its own tooltip text.
    hint.reset();
    QHelpEvent afterwards(QEvent::ToolTip, center, first->mapToGlobal(center));
    QApplication::sendEvent(first, &afterwards);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Ouvrir une page"));
    // Qt's tooltip is shared by the whole application and would otherwise remain visible into
    // later tests.
    QToolTip::hideText();
}

} // namespace
