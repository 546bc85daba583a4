/*
 * Checks how reported errors reach the screen, as a modal box that waits for an answer or as an
 * unattended one that closes by itself. The modal tests pass the reporting call to a helper that
 * reads and accepts the box from inside the box's own event loop. The unattended tests get control
 * back at once and watch the visible boxes while events run. Each fixture installs its kind of box
 * first and clears the ErrorReport sink afterwards, as the sink is shared by the whole process.
 */
#include "widgets/ErrorBox.h"

#include "core/ErrorReport.h"
#include "core/OperationError.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// What the error box showed, read while it is open.
struct ShownBox
{
    // Stays false when no message box was in front. The other fields then hold only their
    // defaults, so the tests assert this one first.
    bool shown = false;
    QWidget *owner = nullptr;
    QString text;
    // The default differs from the expected plain text, so a label that is not found fails the
    // test.
    Qt::TextFormat labelFormat = Qt::AutoText;
};

// Runs raise, which is to show an error box, and answers the box from inside its own event loop.
ShownBox boxShownBy(const std::function<void()> &raise)
{
    ShownBox seen;
    // Must be queued before raise(), which does not return while the box is open: the box's event
    // loop is what runs this timer.
    QTimer::singleShot(0, [&seen] {
        QWidget *front = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(front)) {
            seen.shown = true;
            seen.owner = box->parentWidget();
            seen.text = box->text();
            // The format is read from the label Qt uses for the message, found by its object name,
            // since that is what gets drawn.
            if (const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
                seen.labelFormat = label->textFormat();
            }
            // Ends the box's event loop, which lets raise() return.
            box->accept();
        }
    });
    raise();
    return seen;
}

class ErrorBoxTest : public ::testing::Test
{
protected:
    void SetUp() override { ErrorBox::install(); }
    void TearDown() override { ErrorReport::setSink({}); }
};

TEST_F(ErrorBoxTest, ShowsEveryMessageAsPlainText)
{
    QMainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // As rich text, the first two would lose their tags and the third would read "a & b".
    for (const QString &message : { QStringLiteral("<h1>10</h1> n'est pas un entier correct"),
                                    QStringLiteral("<b>gras</b>"), QStringLiteral("a &amp; b") }) {
        SCOPED_TRACE(message.toStdString());
        const ShownBox box = boxShownBy([&] { ErrorReport::show(message); });
        ASSERT_TRUE(box.shown);
        EXPECT_EQ(box.text, ErrorReport::withFullStop(message));
        EXPECT_EQ(box.labelFormat, Qt::PlainText);
    }
}

// A main window whose show handler fails, as the program's does on a bad delay.
class FailingShowWindow : public QMainWindow
{
public:
    ShownBox box;

protected:
    // Runs inside show(), so the box opens and is answered before show() returns to the test.
    void showEvent(QShowEvent *event) override
    {
        QMainWindow::showEvent(event);
        box = boxShownBy([] { ErrorReport::show(QStringLiteral("Erreur du gestionnaire")); });
    }
};

TEST_F(ErrorBoxTest, BelongsToTheMainWindowEvenWhileItIsBeingShown)
{
    FailingShowWindow window;
    window.show();
    ASSERT_TRUE(window.box.shown);
    EXPECT_EQ(window.box.owner, &window);

    // Once the window is fully shown, the owner must still be the same.
    const ShownBox later = boxShownBy([] { ErrorReport::show(QStringLiteral("Plus tard")); });
    ASSERT_TRUE(later.shown);
    EXPECT_EQ(later.owner, &window);
}

TEST_F(ErrorBoxTest, BelongsToTheDialogInFront)
{
    QMainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QDialog dialog(&window);
    // Set before show() to take effect. Unlike exec(), show() returns, so the test can go on with
    // the dialog open.
    dialog.setModal(true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    const ShownBox box = boxShownBy([] { ErrorReport::show(QStringLiteral("Dans le dialogue")); });
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.owner, &dialog);
}

// A kiosk's box: nobody is there to press OK.
class UnattendedErrorBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 300 ms is far below the 5000 ms limit of the waits, so a box that never closes is told
        // apart from a slow one.
        ErrorBox::installUnattended(std::chrono::milliseconds(300));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override { ErrorReport::setSink({}); }

    QList<QMessageBox *> openBoxes() const
    {
        QList<QMessageBox *> boxes;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            // The list of top-level widgets also holds hidden ones, so a box that is closed but
            // not yet deleted must not count.
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible()) {
                boxes.append(box);
            }
        }
        return boxes;
    }

    QMainWindow window;
};

TEST_F(UnattendedErrorBoxTest, HoldsNothingUpAndClosesByItself)
{
    // Back from the handler before the box is even on screen.
    ErrorReport::guarded([] { throw OperationError(QStringLiteral("Délai illisible")); });
    // Had guarded() waited for the box, it would have closed by now and this count would never
    // reach 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return openBoxes().size() == 1; }, 5000));
    EXPECT_EQ(openBoxes().first()->text(), "Délai illisible.");
    EXPECT_EQ(openBoxes().first()->parentWidget(), &window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return openBoxes().isEmpty(); }, 5000));
}

TEST_F(UnattendedErrorBoxTest, ShowsOneBoxAtATime)
{
    ErrorReport::show(QStringLiteral("premier"));
    ErrorReport::show(QStringLiteral("second"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !openBoxes().isEmpty(); }, 5000));
    // Gives a second box, if one were pending, the chance to appear before the count.
    QCoreApplication::processEvents();
    ASSERT_EQ(openBoxes().size(), 1);
    EXPECT_EQ(openBoxes().first()->text(), "premier.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return openBoxes().isEmpty(); }, 5000));
    // With the first box gone, a new report opens a box again, and it carries its own text, not
    // the "second" reported meanwhile.
    ErrorReport::show(QStringLiteral("troisième"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return openBoxes().size() == 1; }, 5000));
    EXPECT_EQ(openBoxes().first()->text(), "troisième.");
}

} // namespace
