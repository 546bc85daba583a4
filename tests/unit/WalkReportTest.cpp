#include "report/JsonLinesReport.h"
#include "report/PageRecord.h"
#include "report/RunTally.h"
#include "walk/WalkEvents.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

PageShown page(const QString &url, PageOutcome outcome = PageOutcome::Loaded, int status = 0,
               const QString &referrer = {})
{
    PageShown shown;
    shown.load.requestedUrl = url;
    shown.load.reachedUrl = url;
    shown.load.outcome = outcome;
    shown.load.httpStatus = status;
    shown.cause = PageCause::Step;
    shown.referrerUrl = referrer;
    return shown;
}

class PageRecorderTest : public ::testing::Test
{
protected:
    PageRecorderTest()
    {
        QObject::connect(&recorder, &PageRecorder::pageRecorded,
                         [this](const PageRecord &record) { records.push_back(record); });
    }

    WalkEvents events;
    PageRecorder recorder { &events };
    std::vector<PageRecord> records;
};

TEST_F(PageRecorderTest, WhatHappensFromAStartToTheNextBelongsToThatPage)
{
    emit events.pageStarted(PageCause::Step);
    // An inline script throws while the page loads, before its completion.
    emit events.scriptErrorReported({ "Uncaught Error: early", "http://s/a.js", 1 });
    emit events.pageShown(page("http://s/a.htm"));
    emit events.scriptErrorReported({ "late", "http://s/a.js", 9 });
    emit events.requestRefused({ RefusalKind::Dialog, "http://s/a.htm", "alert" });
    emit events.stepTaken({ 1, "http://s/a.htm", "http://s/b.htm", 12, 3, {} });
    EXPECT_TRUE(records.empty()) << "a page is whole only when the next navigation starts";
    emit events.pageStarted(PageCause::Step);
    ASSERT_EQ(records.size(), 1u);
    const PageRecord &a = records.front();
    EXPECT_EQ(a.shown.load.reachedUrl, "http://s/a.htm");
    EXPECT_EQ(a.scriptErrorCount, 2);
    EXPECT_EQ(a.scriptErrors.at(0).message, "Uncaught Error: early");
    ASSERT_EQ(a.refusals.size(), 1);
    EXPECT_EQ(a.linkCount, 12);
    EXPECT_EQ(a.draws, 3);

    emit events.pageShown(page("http://s/b.htm"));
    recorder.finish();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records.back().linkCount, std::nullopt);
}

TEST_F(PageRecorderTest, KeepsTheFirstTenScriptErrorsAndCountsThemAll)
{
    emit events.pageStarted(PageCause::Step);
    emit events.pageShown(page("http://s/a.htm"));
    for (int i = 0; i < 25; ++i) {
        emit events.scriptErrorReported({ QString::number(i), "http://s/a.js", i });
    }
    recorder.finish();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.front().scriptErrorCount, 25);
    EXPECT_EQ(records.front().scriptErrors.size(), PageRecord::maxScriptErrors);
}

TEST_F(PageRecorderTest, ANavigationThatNeverCompletedLeavesNoRecord)
{
    emit events.pageStarted(PageCause::Step);
    // Stopped: no completion.
    emit events.pageStarted(PageCause::Visitor);
    recorder.finish();
    EXPECT_TRUE(records.empty());
}

struct Breakage
{
    const char *name;
    const char *failOn;
    PageOutcome outcome;
    int scriptErrors;
    bool broken;
};

class FailOnTest : public ::testing::TestWithParam<Breakage>
{
};

TEST_P(FailOnTest, SaysWhichPagesBreakTheRun)
{
    const auto failOn = FailOn::parse(GetParam().failOn);
    ASSERT_TRUE(failOn);
    PageRecord record;
    record.shown.load.outcome = GetParam().outcome;
    record.scriptErrorCount = GetParam().scriptErrors;
    EXPECT_EQ(failOn->breaks(record), GetParam().broken);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailOnTest,
    ::testing::Values(
        Breakage { "HttpErrorByDefault", "http,load,renderer", PageOutcome::HttpError, 0, true },
        Breakage { "FailedLoad", "http,load,renderer", PageOutcome::Failed, 0, true },
        Breakage { "GivenUp", "http,load,renderer", PageOutcome::GivenUp, 0, true },
        Breakage { "RendererLost", "http,load,renderer", PageOutcome::RendererLost, 0, true },
        // A navigation that a newer one replaced is no fault of the page.
        Breakage { "Interrupted", "http,load,renderer", PageOutcome::Interrupted, 0, false },
        Breakage { "ScriptErrorsByDefault", "http,load,renderer", PageOutcome::Loaded, 3, false },
        Breakage { "ScriptErrorsWithJs", "http,js", PageOutcome::Loaded, 1, true },
        Breakage { "HttpLeftOut", "load", PageOutcome::HttpError, 0, false },
        Breakage { "Nothing", "", PageOutcome::Failed, 2, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FailOn, RefusesAnUnknownWord)
{
    EXPECT_FALSE(FailOn::parse("http,css"));
    EXPECT_TRUE(FailOn::parse(" js , http "));
}

TEST(RunTally, CountsAddressesOnceAndNamesWhoLinkedToABrokenOne)
{
    WalkEvents events;
    PageRecorder recorder(&events);
    RunTally tally(&recorder, FailOn {});
    const auto show = [&](const PageShown &shown) {
        emit events.pageStarted(shown.cause);
        emit events.pageShown(shown);
    };
    PageShown welcome = page("file:///welcome.htm");
    welcome.cause = PageCause::Welcome;
    show(welcome);
    show(page("http://s:8080/a.htm"));
    show(page("http://s:8080/gone.htm", PageOutcome::HttpError, 404, "http://s:8080/a.htm"));
    show(page("http://s:8080/a.htm"));
    show(page("http://s:8080/gone.htm", PageOutcome::HttpError, 404, "http://u:p@s:8080/b.htm"));
    recorder.finish();

    EXPECT_EQ(tally.pagesShown(), 4);
    EXPECT_EQ(tally.distinctAddresses(), 2);
    EXPECT_EQ(tally.brokenPages(), 2);
    EXPECT_TRUE(tally.siteAnswered());
    const auto addresses = tally.addresses();
    ASSERT_EQ(addresses.size(), 2);
    const RunTally::Address &gone = addresses.at(1);
    EXPECT_EQ(gone.site, "http://s:8080");
    EXPECT_TRUE(gone.broken);
    EXPECT_EQ(gone.httpStatus, 404);
    // Without the password the referrer's address held.
    EXPECT_EQ(gone.referrers, QStringList({ "http://s:8080/a.htm", "http://s:8080/b.htm" }));
}

TEST(RunTally, ASiteThatNeverAnsweredIsNoRun)
{
    WalkEvents events;
    PageRecorder recorder(&events);
    RunTally tally(&recorder, FailOn {});
    emit events.pageStarted(PageCause::Step);
    emit events.pageShown(page("http://nowhere/", PageOutcome::Failed));
    recorder.finish();
    EXPECT_EQ(tally.pagesShown(), 1);
    EXPECT_FALSE(tally.siteAnswered());
}

TEST(JsonLinesReport, WritesLinesThatAReaderCanFollowAndHoldNoSecretOrControlCharacter)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("report.jsonl");
    {
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("{\"type\":\"end\"}\n");
    }
    WalkEvents events;
    PageRecorder recorder(&events);
    JsonLinesReport report(path, &recorder);
    report.writeRun({ "1.0",
                      QDateTime::currentDateTime(),
                      "bounded",
                      7,
                      "http://u:secret@s/",
                      "3",
                      { ".htm" },
                      {} });
    PageShown shown = page("http://u:secret@s/a.htm", PageOutcome::HttpError, 500);
    shown.load.title = QStringLiteral("Titre\u0007 avec\ncontrôle");
    emit events.pageStarted(PageCause::Step);
    emit events.pageShown(shown);
    // Written as soon as the page is whole, before the run ends.
    emit events.pageStarted(PageCause::Step);
    emit events.pageShown(page("http://s/b.htm"));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 4) << "the earlier run's line, the run, one page, and the end of the "
                                  "last line";
    EXPECT_EQ(lines.at(0), "{\"type\":\"end\"}") << "appended, never overwritten";
    const QJsonObject run = QJsonDocument::fromJson(lines.at(1)).object();
    EXPECT_EQ(run.value("type").toString(), "run");
    EXPECT_EQ(run.value("seed").toInt(), 7);
    EXPECT_EQ(run.value("base_url").toString(), "http://s/");
    const QJsonObject line = QJsonDocument::fromJson(lines.at(2)).object();
    EXPECT_EQ(line.value("type").toString(), "page");
    EXPECT_EQ(line.value("url").toString(), "http://s/a.htm");
    EXPECT_EQ(line.value("outcome").toString(), "http_error");
    EXPECT_EQ(line.value("status").toInt(), 500);
    EXPECT_EQ(line.value("title").toString(), QStringLiteral("Titre aveccontrôle"));
    EXPECT_FALSE(lines.at(1).contains("secret"));
    EXPECT_FALSE(lines.at(2).contains("secret"));

    PageRecord loadedRecord;
    loadedRecord.shown = page("http://s/b.htm");
    const QJsonObject loaded = JsonLinesReport::pageLine(loadedRecord);
    EXPECT_FALSE(loaded.contains("status")) << "no guessed 200 for a page that loaded";
}

} // namespace
