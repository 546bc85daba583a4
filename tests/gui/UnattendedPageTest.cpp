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

// The engine's tests of what a page asks of a screen that nobody attends.
class UnattendedPageTest : public EngineBrowserTest
{
};

// Collects the lines written to the journal while it lives.
class JournalCapture
{
public:
    JournalCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &context, const QString &message) {
                s_lines.append(QString::fromLatin1(context.category) + u' ' + message);
            });
    }
    ~JournalCapture() { qInstallMessageHandler(m_previous); }

    static inline QStringList s_lines;

private:
    QtMessageHandler m_previous;
};

TEST_F(UnattendedPageTest, PageDialogsNeitherBlockNorKeepTheWalkOnThePage)
{
    // The page reports each answer: its alert at load, then a confirm() and a prompt() that a
    // person's click asks. The click also lets its "leave this page?" handler ask.
    browser.navigate(server.url("dialogs.htm"));
    ASSERT_TRUE(waitForComplete());
    ASSERT_TRUE(waitForReport("alert-closed"));
    ASSERT_TRUE(clickUntilReported("questions", "confirm-true/prompt-null"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(linkCount(), 1);
    browser.navigate(server.url("b.html"));
    ASSERT_TRUE(waitForComplete());
    EXPECT_EQ(browser.locationUrl(), server.url("b.html"));
}

TEST_F(UnattendedPageTest, ALinkToAnotherProgramThatAPersonTouchesStartsNothing)
{
    // The engine would hand such a link to QDesktopServices, at once, before it reports the load
    // failed; the desktop (xdg-open) would open a mail or telephone program. The stand-in takes
    // the links in its place.
    const WebAddressCatcher desktop({ "mailto", "tel", "sms", "visio-flanoir" });
    browser.navigate(server.url("outside-links.htm"));
    ASSERT_TRUE(waitForComplete());
    for (const char *link : { "courriel", "telephone", "sms", "application" }) {
        events.clear();
        QTest::mouseClick(pageWidget(), Qt::LeftButton, {}, centreOf(link));
        ASSERT_TRUE(waitForReport(QStringLiteral("clicked-") + link)) << link;
        // The engine reports the link as a load that starts and fails (error -3).
        ASSERT_TRUE(waitForComplete()) << link;
        EXPECT_EQ(desktop.opened, QStringList {}) << link;
        EXPECT_EQ(events, (QStringList { "start", "complete" })) << link;
        EXPECT_EQ(browser.locationUrl(), server.url("outside-links.htm")) << link;
        EXPECT_EQ(linkCount(), 4) << link;
    }
}

TEST_F(UnattendedPageTest, AFileFieldThatAPersonTouchesOpensNoDialog)
{
    // A dialog would hold this test in its own loop: closed if it comes.
    browser.navigate(server.url("file-input.htm"));
    ASSERT_TRUE(waitForComplete());
    bool dialogShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            dialogShown = true;
            modal->close();
        }
    });
    watch.start(100);
    ASSERT_TRUE(clickUntilReported("fichier", "file-clicked"));
    // The engine would open its dialog once the page has handled the click.
    EXPECT_FALSE(QTest::qWaitFor([&] { return dialogShown; }, 1000));
    EXPECT_EQ(events, (QStringList { "start", "complete" }));
}

TEST_F(UnattendedPageTest, WindowsThatAScriptOpensByItselfAreRefused)
{
    // The page reports what window.open() gave its script.
    browser.navigate(server.url("popup-at-load.htm"));
    ASSERT_TRUE(waitForComplete());
    ASSERT_TRUE(waitForReport("popup-refused-true")) << server.requests.join(' ').toStdString();
    EXPECT_EQ(events, (QStringList { "start", "complete" }));
    EXPECT_EQ(browser.locationUrl(), server.url("popup-at-load.htm"));
    EXPECT_FALSE(server.requests.contains("b.html"));
}

TEST_F(UnattendedPageTest, ALoginIsCancelledAndThePageShowsTheRefusal)
{
    browser.navigate(server.url("login/members.htm"));
    ASSERT_TRUE(waitForComplete());
    QTest::qWait(1000);
    EXPECT_LE(server.requests.count("login/members.htm"), 2);
    EXPECT_EQ(events, (QStringList { "start", "complete" }));
    EXPECT_EQ(allLinks(), QStringList { server.url("a.htm") });
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(UnattendedPageTest, PermissionRequestsAreRefusedAtOnce)
{
    // The page reports each answer to the server.
    browser.navigate(server.url("permissions.htm"));
    ASSERT_TRUE(waitForComplete());
    for (const char *answer :
         { "report/position-refused", "report/notifications-denied", "report/camera-refused" }) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.requests.contains(answer); }, 10000))
            << answer;
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(UnattendedPageTest, WhatAPageWritesToItsConsoleStaysOutOfTheJournal)
{
    const struct
    {
        const char *rules;
        bool written;
    } cases[] = {
        { "flanoir.page.debug=true", true },
        { "", false },
    };
    for (const auto &rules : cases) {
        QLoggingCategory::setFilterRules(rules.rules);
        const JournalCapture journal;
        const int reports = server.requests.count("report/console-written");
        browser.navigate(server.url("console-error.htm"));
        ASSERT_TRUE(waitForReport("console-written", reports + 1)) << rules.rules;
        const auto written = [&] {
            return journal.s_lines.filter("erreur-de-la-page").size() == 1
                && journal.s_lines.filter("avertissement-de-la-page").size() == 1
                && journal.s_lines.filter("note-de-la-page").size() == 1;
        };
        EXPECT_EQ(QTest::qWaitFor(written, 1000), rules.written) << rules.rules;
        QLoggingCategory::setFilterRules({});
        if (rules.written) {
            EXPECT_EQ(journal.s_lines.filter("flanoir.page ").size(), 3);
        } else {
            EXPECT_TRUE(journal.s_lines.filter("de-la-page").isEmpty()) << rules.rules;
        }
    }
}

TEST_F(UnattendedPageTest, ThePagesScriptErrorsAreReported)
{
    // What it writes at error level and the exception it does not catch; not its warnings.
    browser.navigate(server.url("script-errors.htm"));
    ASSERT_TRUE(waitForReport("errors-made"));
    const QString page = server.url("script-errors.htm");
    const auto reported = [&](const QString &message, int line) {
        return std::any_of(
            probe.scriptErrors.cbegin(), probe.scriptErrors.cend(), [&](const ScriptError &error) {
                return error.message == message && error.source == page && error.line == line;
            });
    };
    const auto seen = [&] {
        QStringList errors;
        for (const ScriptError &error : std::as_const(probe.scriptErrors)) {
            errors.append(
                QStringLiteral("%1 (%2:%3)").arg(error.message, error.source).arg(error.line));
        }
        return errors.join(u'\n').toStdString();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return reported("erreur-écrite", 6); }, 5000)) << seen();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return reported("Uncaught Error: exception-non-attrapée", 10); }, 5000))
        << seen();
    for (const ScriptError &error : std::as_const(probe.scriptErrors)) {
        EXPECT_NE(error.message, "avertissement-non-compté");
    }
}

} // namespace
