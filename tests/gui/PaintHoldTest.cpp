/*
 * Drives a PaintHold over a real window and counts Paint events to show when held widgets repaint.
 * The fixture builds the window, waits until its first paints are over, then puts a PaintCounter
 * on the progress bar and another on the status bar. Each test makes its own hold of 50 ms, calls
 * hold() before changing a widget, then lets the event loop run so that the hold can end.
 */
#include "widgets/PaintHold.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

constexpr int holdMs = 50;

class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    // Returning false passes the event on, so the widget still paints normally after being
    // counted.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

// A window like the main one: a progress bar, and a status bar whose panel stretches.
class PaintHoldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        progressBar = new QProgressBar;
        progressBar->setRange(0, 100);
        statusBar = new QStatusBar;
        statusPanel = new QLabel;
        statusPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        statusBar->addWidget(statusPanel, 1);
        layout->addWidget(progressBar);
        layout->addWidget(statusBar);
        window.resize(400, 120);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Paints caused by showing the window must be over before the filters go in, or they would
        // be added to the counts.
        QTest::qWait(2 * holdMs);
        progressBar->installEventFilter(&progressPaints);
        statusBar->installEventFilter(&statusPaints);
    }

    QWidget window;
    QProgressBar *progressBar = nullptr;
    QStatusBar *statusBar = nullptr;
    QLabel *statusPanel = nullptr;
    PaintCounter progressPaints;
    PaintCounter statusPaints;
};

TEST_F(PaintHoldTest, BurstOfProgressPaintsOnceWhenTheHoldEnds)
{
    PaintHold hold({ statusBar, progressBar }, holdMs);

    // Unheld, a progress bar repaints from inside setValue.
    progressBar->setValue(5);
    EXPECT_EQ(progressPaints.paints, 1);

    progressPaints.paints = 0;
    for (const int value : { 10, 40, 90 }) {
        hold.hold();
        progressBar->setValue(value);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(progressBar->value(), 90);
    EXPECT_EQ(progressPaints.paints, 0);

    EXPECT_TRUE(QTest::qWaitFor([&] { return progressPaints.paints > 0; }, 20 * holdMs));
    // The wait above returns at the first paint; another 50 ms gives a second one time to show up.
    QTest::qWait(holdMs);
    EXPECT_EQ(progressPaints.paints, 1);
}

// A new text lays the status bar out again, which repaints the whole bar, not just the panel.
TEST_F(PaintHoldTest, StatusTextRepaintsNothingUntilTheHoldEnds)
{
    PaintHold hold({ statusBar, progressBar }, holdMs);

    hold.hold();
    statusPanel->setText(QStringLiteral("Ouverture de la page http://127.0.0.1/..."));
    QTest::qWait(holdMs / 2);
    EXPECT_EQ(statusPanel->text(), QStringLiteral("Ouverture de la page http://127.0.0.1/..."));
    EXPECT_EQ(statusPaints.paints, 0);

    EXPECT_TRUE(QTest::qWaitFor([&] { return statusPaints.paints > 0; }, 20 * holdMs));
    EXPECT_TRUE(statusBar->updatesEnabled());
}

TEST_F(PaintHoldTest, WidgetGoneDuringTheHoldIsLeftAlone)
{
    PaintHold hold({ statusBar, progressBar }, holdMs);
    hold.hold();
    // The widget's destructor takes it out of the window, so the window doesn't delete it again.
    // The wait then runs past the end of the hold, with one of its two widgets gone.
    delete progressBar;
    QTest::qWait(2 * holdMs);
    EXPECT_TRUE(statusBar->updatesEnabled());
}

} // namespace
