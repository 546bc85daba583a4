#include "EngineBrowserTest.h"
#include "support/ErrorMessage.h"
#include "support/WebAddressCatcher.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <csignal>

namespace {

// The engine's tests of the colour dialog kept off the screen.
class ColorDialogRefusalTest : public EngineBrowserTest
{
};

// Watches every colour dialog of the application: whether the engine made one, and whether one
// ever reached the screen.
class ColorDialogWatch : public QObject
{
public:
    ColorDialogWatch() { qApp->installEventFilter(this); }

    bool made = false;
    bool shownOnScreen = false;

protected:
    bool eventFilter(QObject *watched, QEvent *) override
    {
        if (const auto *dialog = qobject_cast<const QColorDialog *>(watched)) {
            made = true;
            shownOnScreen
                = shownOnScreen || (dialog->windowHandle() && dialog->windowHandle()->isVisible());
        }
        return false;
    }
};

bool aColorDialogIsLeft()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget *window) {
        return qobject_cast<const QColorDialog *>(window) != nullptr;
    });
}

TEST_F(ColorDialogRefusalTest, AColourFieldThatAPersonTouchesOpensNoDialog)
{
    browser.navigate(server.url("color-input.htm"));
    ASSERT_TRUE(waitForComplete());
    events.clear();
    // A page that has just loaded may not take input yet; a touch beside the field is harmless.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QTest::mouseClick(pageWidget(), Qt::LeftButton, {}, QPoint(20, 20));
            return waitForReport("page-touched", 1, 500);
        },
        15000));
    ColorDialogWatch watch;
    QTest::mouseClick(pageWidget(), Qt::LeftButton, {}, centreOf("couleur"));
    ASSERT_TRUE(waitForReport("color-clicked"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.made && !aColorDialogIsLeft(); }, 10000));
    EXPECT_FALSE(watch.shownOnScreen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(evaluate("document.getElementById('couleur').value"), "#336699");
    EXPECT_TRUE(events.isEmpty());
}

} // namespace
