#include "widgets/OneLineEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A bare edit, shown and focused as a field the user works in.
class OneLineEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        edit.show();
        edit.activateWindow();
        edit.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    }

    OneLineEdit edit;
};

struct LineCase
{
    const char *name;
    QString text;
    QString kept;
};

const LineCase lineCases[] = {
    { "crLf", QStringLiteral("http://site.fr/b.htm\r\nsecond line"),
      QStringLiteral("http://site.fr/b.htm") },
    { "lf", QStringLiteral("2\nx"), QStringLiteral("2") },
    { "cr", QStringLiteral("2\rx"), QStringLiteral("2") },
    { "finalBreak", QStringLiteral("http://site.fr/\r\n"), QStringLiteral("http://site.fr/") },
    { "severalLines", QStringLiteral("a\n\nb\r\nc\rd"), QStringLiteral("a") },
    // The first line may be empty: nothing of the later ones comes in.
    { "breakFirst", QStringLiteral("\r\nhttp://site.fr/"), QString() },
    // Blanks, tabs and other control characters stay: only line breaks end the line.
    { "noBreak", QStringLiteral(" http://site.fr/\t\u0001a "),
      QStringLiteral(" http://site.fr/\t\u0001a ") },
};

struct EntryWay
{
    const char *name;
    std::function<void(OneLineEdit &, const QString &)> enter;
};

void dropOn(OneLineEdit &edit, const QString &text)
{
    QMimeData data;
    data.setText(text);
    const QPoint at(edit.width() - 2, edit.height() / 2);
    // The application hands a drop only to the widget the drag entered.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&edit, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&edit, &drop);
}

// Every way text reaches a one-line edit without being typed.
const EntryWay entryWays[] = {
    { "paste",
      [](OneLineEdit &edit, const QString &text) {
          QGuiApplication::clipboard()->setText(text);
          edit.paste();
      } },
    { "ctrlV",
      [](OneLineEdit &edit, const QString &text) {
          QGuiApplication::clipboard()->setText(text);
          QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
      } },
    { "shiftInsert",
      [](OneLineEdit &edit, const QString &text) {
          QGuiApplication::clipboard()->setText(text);
          QTest::keyClick(&edit, Qt::Key_Insert, Qt::ShiftModifier);
      } },
    { "drop", dropOn },
    { "insert", [](OneLineEdit &edit, const QString &text) { edit.insert(text); } },
    { "setText", [](OneLineEdit &edit, const QString &text) { edit.setText(text); } },
};

TEST_F(OneLineEditTest, KeepsTheFirstLineOfWhatComesIn)
{
    for (const EntryWay &way : entryWays) {
        for (const LineCase &line : lineCases) {
            SCOPED_TRACE(testing::Message() << way.name << " " << line.name);
            edit.clear();
            way.enter(edit, line.text);
            EXPECT_EQ(edit.text(), line.kept);
            EXPECT_EQ(edit.cursorPosition(), line.kept.size());
        }
    }
}

TEST_F(OneLineEditTest, PastingInsideTheTextKeepsWhatSurroundsIt)
{
    edit.setText(QStringLiteral("http://site.fr/a.htm"));
    // "a" selected: the first line of the clipboard replaces it.
    edit.setSelection(15, 1);
    QGuiApplication::clipboard()->setText(QStringLiteral("page\r\nsecond\r\n"));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), QStringLiteral("http://site.fr/page.htm"));
    EXPECT_EQ(edit.cursorPosition(), 19);
    // Typing goes on where the pasted line ends.
    QTest::keyClicks(&edit, QStringLiteral("-2"));
    EXPECT_EQ(edit.text(), QStringLiteral("http://site.fr/page-2.htm"));
}

} // namespace
