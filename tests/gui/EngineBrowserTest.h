#pragma once

#include "support/BrowserContract.h"
#include "support/BrowserProbe.h"
#include "support/LocalHttpServer.h"
#include "support/PageScript.h"
#include "webengine/WebEngineBrowser.h"

#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <gtest/gtest.h>

// The browser on the real engine, shown, on a fresh off-the-record profile, held to the event
// contract, over pages served on 127.0.0.1: what the tests of the engine's classes share.
class EngineBrowserTest : public ::testing::Test
{
protected:
    // The load time limit, shortened for the tests that wait it out. Only stalled pages meet it: a
    // fresh renderer on a busy machine may take longer to show a plain page.
    static constexpr int shortLoadTimeLimitMs = 3000;
    // The link read timeout, shortened likewise: a plain page answers a read in milliseconds.
    static constexpr int shortLinkReadTimeoutMs = 3000;

    void SetUp() override
    {
        browser.setLinkReadTimeoutMs(shortLinkReadTimeoutMs);
        browser.widget()->resize(800, 600);
        browser.widget()->show();
    }

    bool waitForComplete(int timeoutMs = 15000) { return probe.waitForComplete(timeoutMs); }
    std::optional<int> linkCount() { return probe.linkCount(); }
    std::optional<QStringList> links(const QList<int> &indexes) { return probe.links(indexes); }
    std::optional<QStringList> allLinks() { return probe.allLinks(); }
    qint64 rendererPid() const { return browser.view()->page()->renderProcessPid(); }
    // The value of a script run in the page on screen; null when it gives none in time.
    QVariant evaluate(const QString &script)
    {
        return PageScript::evaluate(*browser.view()->page(), script).value_or(QVariant());
    }
    // Where a person touches the element of that id: its centre, in the view's coordinates.
    QPoint centreOf(const QString &id) { return PageScript::centreOf(*browser.view()->page(), id); }
    // Waits until the page has reported this to the server (report/<what>).
    bool waitForReport(const QString &what, int count = 1, int timeoutMs = 15000)
    {
        return QTest::qWaitFor(
            [&] { return server.requests.count(QStringLiteral("report/") + what) >= count; },
            timeoutMs);
    }
    QWidget *pageWidget() const { return browser.view()->focusProxy(); }
    // Clicks the element of that id until the page reports the click: a page that has just loaded
    // may not take input yet.
    bool clickUntilReported(const QString &id, const QString &report)
    {
        return QTest::qWaitFor(
            [&] {
                QTest::mouseClick(pageWidget(), Qt::LeftButton, {}, centreOf(id));
                return waitForReport(report, 1, 1000);
            },
            15000);
    }

    QWebEngineProfile profile;
    WebEngineBrowser browser { nullptr, &profile };
    BrowserProbe probe { browser };
    BrowserContract contract { browser };
    QStringList &events = probe.events;
    LocalHttpServer server { QStringLiteral(FLANOIR_FIXTURES_DIR "/site") };
};
