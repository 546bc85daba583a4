/*
 * Plays a walk's events into WalkFigures by hand and checks what comes out: the snapshot, the
 * health verdict, the JSON and metrics texts, and the answers to status requests. Signals emitted
 * on the fixture's events object update the figures, whose box hands out the snapshot; health is
 * judged from that snapshot and a clock held in a plain variable, so hours of waiting cost
 * nothing. Order matters within a test, since figures and verdicts build on the events emitted
 * before them. One test also runs the external promtool program on the metrics text.
 */
#include "status/WalkFigures.h"

#include "status/MetricsText.h"
#include "status/ProcessFigures.h"
#include "status/StatusAnswers.h"
#include "status/WalkHealth.h"
#include "walk/WalkEvents.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Requested and reached address are the same, so no redirect is played. The default load time of
// 300 ms matters to the histogram checks, which count on it lying above 0.1 s and within 0.5 s.
PageShown shown(PageOutcome outcome, const char *url, int status = 0, int loadMs = 300)
{
    PageShown page;
    page.load.requestedUrl = QString::fromLatin1(url);
    page.load.reachedUrl = QString::fromLatin1(url);
    // The control character is there to be stripped: the status JSON must give the title back
    // without it. The space after \x07 also ends the hex escape, which would otherwise take in any
    // hex digits that follow.
    page.load.title = QStringLiteral("Titre\x07 de la page");
    page.load.outcome = outcome;
    page.load.httpStatus = status;
    page.load.loadMs = loadMs;
    page.cause = PageCause::Step;
    return page;
}

// Without a reason the step counts towards the steps but towards no fallback, which is how the
// first test gets three steps and a single walk_start.
StepTaken step(int number, std::optional<FallbackReason> fallback = std::nullopt)
{
    StepTaken taken;
    taken.number = number;
    taken.fallback = fallback;
    return taken;
}

// The figures as the window's thread keeps them, fed by the walk's events, on a clock the test
// moves.
class WalkFiguresTest : public ::testing::Test
{
protected:
    // The delay and the time go in as callbacks on this fixture's members, so a test that changes
    // delayMs or nowMs changes what the figures read next, with no setter to call.
    WalkFiguresTest()
        : figures(&events,
                  { QStringLiteral("1.2.3.4"), QStringLiteral("kiosk"), [this] { return delayMs; },
                    [] { return 60000; }, [this] { return nowMs; } })
    { }

    const StatusSnapshot &snapshot() const { return *figures.box().take(); }
    // Judged afresh at the current nowMs, so moving the clock alone can change the verdict, with
    // no event in between.
    WalkHealth health() const { return WalkHealth::judge(snapshot(), nowMs); }

    // The declaration order counts: members are built from top to bottom, and figures takes the
    // address of events and reads delayMs and nowMs through its callbacks. Being last, it is also
    // destroyed first, while what it refers to still exists.
    WalkEvents events;
    int delayMs = 10000;
    qint64 nowMs = 1000;
    WalkFigures figures;
};

TEST_F(WalkFiguresTest, countsWhatTheWalkDidAndKeepsTheLatestProblemsNewestFirst)
{
    emit events.stateChanged(WalkState::Stopped, WalkState::Counting);
    emit events.stepTaken(step(1, FallbackReason::WalkStart));
    emit events.pageShown(shown(PageOutcome::Loaded, "http://user:pw@shop.example/a.htm"));
    emit events.stepTaken(step(2));
    emit events.pageShown(shown(PageOutcome::HttpError, "http://shop.example/gone.htm", 404, 80));
    emit events.stepTaken(step(3));
    emit events.pageShown(shown(PageOutcome::HttpError, "http://shop.example/boom.htm", 503));
    // The refusal and the script error have counters of their own but are not problems: the list
    // below holds only the two HTTP errors and the lost renderer.
    emit events.requestRefused({ RefusalKind::Download, QStringLiteral("f.zip"), {} });
    emit events.scriptErrorReported({});
    emit events.rendererTerminated({ QStringLiteral("crashed"), 11, QStringLiteral("x"), 0 });

    const StatusSnapshot &facts = snapshot();
    EXPECT_EQ(facts.steps, 3);
    EXPECT_EQ(facts.pagesShown, 3);
    EXPECT_EQ(facts.pagesByOutcome.value(QStringLiteral("loaded")), 1u);
    EXPECT_EQ(facts.pagesByOutcome.value(QStringLiteral("http_error")), 2u);
    EXPECT_EQ(facts.httpErrorsByClass.value(QStringLiteral("4xx")), 1u);
    EXPECT_EQ(facts.httpErrorsByClass.value(QStringLiteral("5xx")), 1u);
    EXPECT_EQ(facts.fallbacksByReason.value(QStringLiteral("walk_start")), 1u);
    EXPECT_EQ(facts.refusalsByKind.value(QStringLiteral("download")), 1u);
    EXPECT_EQ(facts.terminationsByReason.value(QStringLiteral("crashed")), 1u);
    EXPECT_EQ(facts.scriptErrors, 1u);
    // An assertion that stops the test, because the at() calls below need three entries.
    ASSERT_EQ(facts.latestProblems.size(), 3);
    EXPECT_TRUE(facts.latestProblems.at(0).message.contains(QStringLiteral("crashed")));
    EXPECT_EQ(facts.latestProblems.at(1).url, QStringLiteral("http://shop.example/boom.htm"));
    EXPECT_EQ(facts.latestProblems.at(2).message, QStringLiteral("Erreur HTTP 404"));
    EXPECT_EQ(facts.loadCount, 3u);
    // Buckets are cumulative: with loads of 300, 80 and 300 ms, the first holds only the 80 ms
    // page, while the third holds that one again plus the two others.
    EXPECT_EQ(facts.loadBucketCounts.at(0), 1u); // 80 ms <= 0.1 s
    EXPECT_EQ(facts.loadBucketCounts.at(2), 3u); // all <= 0.5 s

    const QJsonObject status
        = QJsonDocument::fromJson(StatusJson::status(facts, health())).object();
    EXPECT_EQ(status.value("state").toString(), QStringLiteral("failing"));
    EXPECT_EQ(status.value("health_reason").toString(), QStringLiteral("renderer_lost"));
    // Two HTTP errors and one renderer termination make 3.
    EXPECT_EQ(status.value("errors").toInt(), 3);
    EXPECT_EQ(status.value("mode").toString(), QStringLiteral("kiosk"));
    EXPECT_EQ(status.value("last_errors").toArray().size(), 3);
    const QJsonObject page = status.value("page").toObject();
    // The page described is the last one shown, so the 503 and not the earlier 404.
    EXPECT_EQ(page.value("http_status").toInt(), 503);
    EXPECT_EQ(page.value("title").toString(), QStringLiteral("Titre de la page"));
}

TEST_F(WalkFiguresTest, addressesLoseTheirUserInfo)
{
    emit events.pageShown(shown(PageOutcome::Loaded, "http://user:pw@shop.example/a.htm"));
    const QByteArray json = StatusJson::status(snapshot(), health());
    EXPECT_FALSE(json.contains("pw@")) << json.toStdString();
    // The address with its user info would not contain this text, so the check also proves that
    // host and path survive the removal.
    EXPECT_TRUE(json.contains("http://shop.example/a.htm"));
}

TEST_F(WalkFiguresTest, fivePagesInARowThatFailMakeItFailingUntilOneLoads)
{
    emit events.stateChanged(WalkState::Stopped, WalkState::Counting);
    for (int i = 1; i <= 4; ++i) {
        emit events.pageShown(shown(PageOutcome::Failed, "http://shop.example/"));
        // An interrupted page neither breaks nor mends the run.
        emit events.pageShown(shown(PageOutcome::Interrupted, "http://shop.example/"));
    }
    // Four failures are still tolerated, and the four interrupted pages between them are not
    // counted; the fifth failure tips the verdict.
    EXPECT_TRUE(health().healthy);
    emit events.pageShown(shown(PageOutcome::Failed, "http://shop.example/"));
    EXPECT_EQ(health().reason, QStringLiteral("pages_failing"));
    emit events.pageShown(shown(PageOutcome::Loaded, "http://shop.example/"));
    EXPECT_EQ(health().reason, QStringLiteral("walking"));
}

TEST_F(WalkFiguresTest, theStallCountsFromTheLastStepOrFromWhenTheWalkBecameDue)
{
    emit events.stateChanged(WalkState::Stopped, WalkState::Counting);
    // The walk became due at 1000, so this is 101000: exactly 100000 ms of waiting is still
    // healthy, and the next millisecond is a stall.
    nowMs += 100000;
    EXPECT_TRUE(health().healthy);
    nowMs += 1;
    EXPECT_EQ(health().reason, QStringLiteral("walk_stalled"));
    emit events.stepTaken(step(1));
    EXPECT_TRUE(health().healthy);
    // A visitor's hold rests the walk; the countdown starts again at its release.
    emit events.stateChanged(WalkState::Counting, WalkState::Held);
    // Ten times the wait that counted as a stall above, so the hold has to take precedence over
    // it.
    nowMs += 1000000;
    EXPECT_EQ(health().reason, QStringLiteral("held_by_visitor"));
    emit events.stateChanged(WalkState::Held, WalkState::Loading);
    EXPECT_TRUE(health().healthy);
    // The delay is read as it stands.
    delayMs = 0;
    emit events.stateChanged(WalkState::Loading, WalkState::Counting);
    EXPECT_EQ(health().reason, QStringLiteral("delay_zero"));
}

TEST_F(WalkFiguresTest, theFiguresPassPromtoolAndMoveAsTheWalkDid)
{
    emit events.stateChanged(WalkState::Stopped, WalkState::Counting);
    emit events.stepTaken(step(1, FallbackReason::NoLinks));
    emit events.pageShown(shown(PageOutcome::HttpError, "http://shop.example/gone.htm", 404));
    emit events.requestRefused({ RefusalKind::Window, {}, {} });
    const QByteArray text = MetricsText::write(snapshot(), health(), ProcessFigures::read());

    QProcess promtool;
    promtool.start(QStringLiteral("promtool"),
                   { QStringLiteral("check"), QStringLiteral("metrics") });
    ASSERT_TRUE(promtool.waitForStarted()) << "promtool (Debian's prometheus) is needed";
    promtool.write(text);
    // promtool reads the metrics from its standard input until it ends; with the channel left open
    // it would keep waiting and waitForFinished would time out.
    promtool.closeWriteChannel();
    ASSERT_TRUE(promtool.waitForFinished());
    EXPECT_EQ(promtool.exitCode(), 0) << promtool.readAllStandardOutput().toStdString()
                                      << promtool.readAllStandardError().toStdString();

    // Finds the value of one sample by its full name and labels. The name is escaped because
    // braces are special in a pattern, and the multiline option lets ^ and $ match at each line. A
    // missing sample gives -1, which tells it apart from one written as 0.
    const auto value = [&text](const char *sample) {
        const QRegularExpression line(
            QStringLiteral("^%1 (\\S+)$").arg(QRegularExpression::escape(QLatin1String(sample))),
            QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(text));
        return match.hasMatch() ? match.captured(1).toDouble() : -1.0;
    };
    EXPECT_EQ(value("flanoir_steps_total"), 1);
    EXPECT_EQ(value("flanoir_pages_total{outcome=\"http_error\",status_class=\"4xx\"}"), 1);
    // No page loaded, yet the sample must be present with the value 0.
    EXPECT_EQ(value("flanoir_pages_total{outcome=\"loaded\"}"), 0);
    EXPECT_EQ(value("flanoir_fallbacks_total{reason=\"no_links\"}"), 1);
    EXPECT_EQ(value("flanoir_refusals_total{kind=\"window\"}"), 1);
    EXPECT_EQ(value("flanoir_walk_state{state=\"walking\"}"), 1);
    EXPECT_EQ(value("flanoir_walk_state{state=\"closed\"}"), 0);
    // The delay is held in milliseconds and exported in seconds: 10000 becomes 10.
    EXPECT_EQ(value("flanoir_delay_seconds"), 10);
    EXPECT_EQ(value("flanoir_page_load_seconds_count"), 1);
    EXPECT_GT(value("process_resident_memory_bytes"), 0);
    EXPECT_GT(value("process_start_time_seconds"), 1.7e9);
    EXPECT_GT(value("process_open_fds"), 0);
    // The test's clock stands at 1000 ms, so a value this large has to come from real time.
    EXPECT_GT(value("flanoir_last_step_timestamp_seconds"), 1.7e9);
}

TEST_F(WalkFiguresTest, answersEachPathAndRefusesWhatItDoesNotServe)
{
    StatusServerSetup setup;
    // std::get throws if parsing did not yield an address, which fails the test at once.
    setup.listen = std::get<ListenAddress>(ListenAddress::parse(QStringLiteral("127.0.0.1:8470")));
    // The answers hold a pointer to the box and a clock callback, so requests made later in the
    // test see the events and time that came after this line.
    const StatusAnswers answers(setup, { &figures.box(), nullptr, [this] { return nowMs; } });
    const auto ask
        = [&answers](const char *method, const char *path, const char *host = "127.0.0.1:8470") {
              return answers.answer({ method, path, {}, host, {} });
          };
    EXPECT_EQ(ask("GET", "/").status, 200);
    EXPECT_TRUE(ask("GET", "/").body.contains("lang=\"fr\""));
    EXPECT_EQ(ask("HEAD", "/status").status, 200);
    EXPECT_EQ(ask("GET", "/status").contentType, "application/json");
    EXPECT_EQ(ask("GET", "/health").status, 200);
    EXPECT_EQ(ask("GET", "/metrics").status, 200);
    // No window to take a picture of.
    EXPECT_EQ(ask("GET", "/screenshot.png").status, 503);
    EXPECT_EQ(ask("GET", "/nothing").status, 404);
    EXPECT_EQ(ask("POST", "/status").status, 405);
    EXPECT_EQ(ask("DELETE", "/").status, 405);
    // The port is right and only the host name differs from the listening address, which is enough
    // for a 421.
    EXPECT_EQ(ask("GET", "/status", "attacker.example:8470").status, 421);

    emit events.stateChanged(WalkState::Stopped, WalkState::Counting);
    // Twice the wait that is still healthy, so the same path that answered 200 above now answers
    // 503.
    nowMs += 200000;
    const StatusAnswers::Answer stalled = ask("GET", "/health");
    EXPECT_EQ(stalled.status, 503);
    EXPECT_EQ(stalled.body, "{\"healthy\":false,\"reason\":\"walk_stalled\"}\n");

    // The page lets in its own style only, and nothing from elsewhere.
    const StatusAnswers::Answer page = ask("GET", "/");
    ASSERT_EQ(page.headers.size(), 1);
    EXPECT_EQ(page.headers.at(0).first, "Content-Security-Policy");
    EXPECT_TRUE(page.headers.at(0).second.startsWith("default-src 'none'"));
    EXPECT_FALSE(page.body.contains("http://") && page.body.contains("<script"));
}

TEST_F(WalkFiguresTest, thePageEscapesWhatPagesWrite)
{
    PageShown hostile = shown(PageOutcome::HttpError, "http://shop.example/<b>x</b>", 404);
    hostile.load.title = QStringLiteral("<script>alert(1)</script>");
    emit events.pageShown(hostile);
    StatusServerSetup setup;
    setup.listen = std::get<ListenAddress>(ListenAddress::parse(QStringLiteral("127.0.0.1:8470")));
    const StatusAnswers answers(setup, { &figures.box(), nullptr, [this] { return nowMs; } });
    const QByteArray body = answers.answer({ "GET", "/", {}, "127.0.0.1:8470", {} }).body;
    EXPECT_FALSE(body.contains("<script>")) << body.toStdString();
    // The title must appear in escaped form, so dropping it altogether would not pass.
    EXPECT_TRUE(body.contains("&lt;script&gt;"));
    EXPECT_FALSE(body.contains("<b>x"));
}

} // namespace
