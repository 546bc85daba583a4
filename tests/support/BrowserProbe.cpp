/*
 * Turns a browser's signals into lists a test can compare, and its asynchronous reads into plain
 * return values. The constructor connects the signals, which fill the lists as they arrive; the
 * waiting methods run the event loop until a list has grown or an answer has come.
 */
#include "BrowserProbe.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Waits for the answer of an asynchronous read.
template<typename Value, typename Read> std::optional<Value> answerOf(Read read)
{
    bool answered = false;
    std::optional<Value> result;
    read([&](std::optional<Value> value) {
        result = std::move(value);
        answered = true;
    });
    // Only a missing answer fails the test here. A read that answers with nothing returns the same
    // empty optional, left for the caller to judge.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 15000)) << "the read got no answer";
    return result;
}

} // namespace

BrowserProbe::BrowserProbe(BrowserControl &browser)
    : m_browser(browser)
{
    QObject::connect(&browser, &BrowserControl::navigationStarted, [this](NavigationCause cause) {
        events.append(cause == NavigationCause::Requested ? "start" : "page start");
    });
    QObject::connect(&browser, &BrowserControl::documentComplete, [this](const PageLoad &load) {
        // The load is stored before its event, so whoever sees "complete" finds the facts there.
        loads.append(load);
        events.append("complete");
    });
    QObject::connect(&browser, &BrowserControl::requestRefused, [this](const Refusal &refusal) {
        refusals.append(refusal);
        // A download alone among refusals also enters the event list, where its order against
        // starts and completions can be checked.
        if (refusal.kind == RefusalKind::Download) {
            events.append("download refused");
        }
    });
    QObject::connect(&browser, &BrowserControl::scriptErrorReported,
                     [this](const ScriptError &error) { scriptErrors.append(error); });
    QObject::connect(
        &browser, &BrowserControl::rendererTerminated,
        [this](const RendererTermination &termination) { terminations.append(termination); });
}

bool BrowserProbe::waitForComplete(int timeoutMs)
{
    return waitForEvent(QStringLiteral("complete"), timeoutMs);
}

bool BrowserProbe::waitForEvent(const QString &event, int timeoutMs)
{
    // Events already listed do not count: with two completions there, the wait ends at the third.
    // Call it after the action, before the event loop runs again.
    const auto before = events.count(event);
    return QTest::qWaitFor([&] { return events.count(event) > before; }, timeoutMs);
}

std::optional<int> BrowserProbe::linkCount()
{
    return answerOf<int>([&](auto handler) { m_browser.readLinkCount(handler); });
}

std::optional<QStringList> BrowserProbe::links(const QList<int> &indexes)
{
    return answerOf<QStringList>([&](auto handler) { m_browser.readLinks(indexes, handler); });
}

std::optional<QStringList> BrowserProbe::allLinks()
{
    return answerOf<QStringList>([&](auto handler) { m_browser.readAllLinks(handler); });
}
