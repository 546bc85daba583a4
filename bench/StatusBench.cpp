// What the status server asks of the program, measured from inside:
// - the walk's figures on the window's thread: a WalkFigures fed the events of one step after
//   another, each event followed by the snapshot it publishes; per step, alone and with a thread
//   beside it that answers /status and /health without a pause, taking a snapshot out of the box
//   at every answer, the most a client can contend for the box;
// - the server's own threads: each answer made once the real program runs its engine, so that
//   the process figures of /metrics read a program's tree of processes;
// - the picture: the real program's main window, full screen with a page of 1,000 links, grabbed
//   on the window's thread when another thread asks ScreenPicture for a PNG, once a second.
//   bench_status [--steps n] [--answers n] [--grabs n]
// Under xvfb-run the grab is the one a kiosk's X screen costs; the offscreen platform, taken
// when there is no display, paints far less.

#include "BenchOptions.h"
#include "BenchSupport.h"
#include "core/ProcessTree.h"
#include "main/MainUnit.h"
#include "status/ProcessFigures.h"
#include "status/ScreenPicture.h"
#include "status/StatusAnswers.h"
#include "status/StatusSettings.h"
#include "status/WalkFigures.h"
#include "support/LocalHttpServer.h"
#include "support/ProgramHarness.h"
#include "walk/WalkEvents.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QScreen>
#include <QTextStream>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace BenchSupport;

namespace {

const QByteArray listenText = "127.0.0.1:8470";

struct Spread
{
    double median = 0;
    double p99 = 0;
    double max = 0;
    double mean = 0;
};

Spread spreadOf(QList<double> values)
{
    Spread spread;
    if (values.isEmpty()) {
        return spread;
    }
    std::sort(values.begin(), values.end());
    spread.median = figuresOf(values).median;
    spread.p99 = values.at(std::min(values.size() - 1, qsizetype(values.size() * 0.99)));
    spread.max = values.constLast();
    double sum = 0;
    for (const double value : values) {
        sum += value;
    }
    spread.mean = sum / double(values.size());
    return spread;
}

QStringList spreadRow(const QString &name, const Spread &spread, int decimals)
{
    return { name, number(spread.median, decimals), number(spread.p99, decimals),
             number(spread.max, decimals), number(spread.mean, decimals) };
}

// Milliseconds on the steady clock that the figures and the answers share.
qint64 steadyMs()
{
    static const QElapsedTimer steady = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return steady.elapsed();
}

WalkFigures::Setup figuresSetup()
{
    return { QStringLiteral("bench"), QStringLiteral("kiosk"), [] { return 60000; },
             [] { return 60000; }, &steadyMs };
}

StatusAnswers answersOn(const SnapshotBox &box, ScreenPicture *picture)
{
    StatusServerSetup setup;
    setup.listen = std::get<ListenAddress>(ListenAddress::parse(QString::fromLatin1(listenText)));
    return StatusAnswers(setup, { &box, picture, &steadyMs });
}

StatusAnswers::Request request(const QByteArray &path)
{
    return { "GET", path, {}, listenText, {} };
}

QString shopPage(int number)
{
    return QStringLiteral(
               "https://boutique.example.fr/catalogue/rayon-%1/article-%2.html?ref=accueil")
        .arg(number % 40)
        .arg(number);
}

// The events of one step as the walk sends them: the tick reads the links, the step asks for its
// page, the page's scripts complain three times while it loads, the page completes. One page in
// ten answers 404 (each one a problem in the snapshot's list of ten), one step in twenty falls
// back to the base URL.
void walkOneStep(WalkEvents &events, int number)
{
    const QString from = shopPage(number - 1);
    const QString to = shopPage(number);
    const std::optional<FallbackReason> fallback
        = number % 20 == 0 ? std::optional(FallbackReason::NoLinkPassed) : std::nullopt;
    emit events.stateChanged(WalkState::Counting, WalkState::Reading);
    emit events.stateChanged(WalkState::Reading, WalkState::Loading);
    emit events.stepTaken({ number, from, to, 1000, 1, fallback });
    for (int line : { 12, 40, 41 }) {
        emit events.scriptErrorReported({ QStringLiteral("Uncaught TypeError: panier is undefined"),
                                          QStringLiteral("https://boutique.example.fr/js/app.js"),
                                          line });
    }
    emit events.stateChanged(WalkState::Loading, WalkState::Counting);
    PageShown shown;
    const bool missing = number % 10 == 0;
    shown.load = { to,
                   to,
                   QStringLiteral("Article %1 — Boutique").arg(number),
                   missing ? PageOutcome::HttpError : PageOutcome::Loaded,
                   missing ? 404 : 0,
                   {},
                   150 + number % 300 };
    shown.cause = fallback ? PageCause::Fallback : PageCause::Step;
    shown.fallback = fallback;
    shown.step = number;
    shown.referrerUrl = from;
    emit events.pageShown(shown);
}

// Microseconds per step, one figure per step.
QList<double> timeSteps(WalkEvents &events, int steps)
{
    QList<double> perStep;
    perStep.reserve(steps);
    QElapsedTimer clock;
    for (int number = 1; number <= steps; ++number) {
        clock.start();
        walkOneStep(events, number);
        perStep.append(double(clock.nsecsElapsed()) / 1000.0);
    }
    return perStep;
}

void benchPublishing(int steps)
{
    Table table({ "us per step (8 events, 8 snapshots)", "median", "p99", "max", "mean" });
    {
        WalkEvents events;
        WalkFigures figures(&events, figuresSetup());
        // The first steps fill the list of problems and the maps to their usual size.
        timeSteps(events, 1000);
        table.add(spreadRow(QStringLiteral("alone"), spreadOf(timeSteps(events, steps)), 2));
    }
    {
        WalkEvents events;
        WalkFigures figures(&events, figuresSetup());
        timeSteps(events, 1000);
        const StatusAnswers answers = answersOn(figures.box(), nullptr);
        std::atomic<bool> stop { false };
        std::atomic<int> answered { 0 };
        std::thread client([&] {
            while (!stop.load()) {
                answers.answer(request("/status"));
                answers.answer(request("/health"));
                answered += 2;
            }
        });
        const Spread spread = spreadOf(timeSteps(events, steps));
        stop = true;
        client.join();
        table.add(spreadRow(
            QStringLiteral("a thread answering without a pause (%1 answers)").arg(answered.load()),
            spread, 2));
    }
    table.print(QStringLiteral("The walk's figures on the window's thread, %1 steps").arg(steps));
}

double msOf(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e6;
}

QList<double> repeated(int count, const std::function<void()> &work)
{
    QList<double> times;
    for (int i = 0; i < count; ++i) {
        times.append(msOf(work));
    }
    return times;
}

volatile qsizetype sink = 0;

// What /metrics reads of /proc, piece by piece, over the program's tree as it stands.
void benchAnswers(const SnapshotBox &box, int count)
{
    const StatusAnswers answers = answersOn(box, nullptr);
    const qint64 pid = QCoreApplication::applicationPid();
    const QList<qint64> tree = ProcessTree::members(pid);
    const auto readEach = [&tree](const char *name) {
        return [&tree, name] {
            for (const qint64 member : tree) {
                QFile file(QStringLiteral("/proc/%1/%2").arg(member).arg(QLatin1StringView(name)));
                if (file.open(QIODevice::ReadOnly)) {
                    sink = sink + file.readAll().size();
                }
            }
        };
    };
    Table table({ "ms per answer", "median", "p99", "max", "mean" });
    for (const QByteArray path : { "/health", "/status", "/metrics" }) {
        table.add(
            spreadRow(QString::fromLatin1(path),
                      spreadOf(repeated(
                          count, [&] { sink = sink + answers.answer(request(path)).body.size(); })),
                      3));
    }
    table.add(spreadRow(
        QStringLiteral("  ProcessFigures::read"),
        spreadOf(repeated(count, [] { sink = sink + ProcessFigures::read().residentBytes; })), 3));
    table.add(spreadRow(
        QStringLiteral("  ProcessTree::sample"),
        spreadOf(repeated(count, [pid] { sink = sink + ProcessTree::sample(pid).rssBytes; })), 3));
    table.add(spreadRow(
        QStringLiteral("    ProcessTree::members (the kernel's lists of children)"),
        spreadOf(repeated(count, [pid] { sink = sink + ProcessTree::members(pid).size(); })), 3));
    table.add(spreadRow(QStringLiteral("    smaps_rollup of each member"),
                        spreadOf(repeated(count, readEach("smaps_rollup"))), 3));
    table.add(spreadRow(QStringLiteral("    statm of each member"),
                        spreadOf(repeated(count, readEach("statm"))), 3));
    QFile loadAverage(QStringLiteral("/proc/loadavg"));
    loadAverage.open(QIODevice::ReadOnly);
    table.print(
        QStringLiteral("The server's threads: %1 answers each, made on this thread while the "
                       "engine runs; the tree holds %2 processes, /proc %3 (load average %4)")
            .arg(count)
            .arg(tree.size())
            .arg(QDir(QStringLiteral("/proc"))
                     .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                     .filter(QRegularExpression(QStringLiteral("^\\d+$")))
                     .size())
            .arg(QString::fromLatin1(loadAverage.readAll()).section(u' ', 0, 2)));
}

QByteArray linksPage(int links)
{
    QByteArray html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>1000 liens</title>"
                      "</head><body>\n";
    for (int i = 0; i < links; ++i) {
        const QByteArray index = QByteArray::number(i);
        html += "<a href=\"/p/" + index + ".htm\">Article " + index + "</a>\n";
    }
    return html + "</body></html>\n";
}

// Asked from another thread, as the server asks: each PNG after a second, so that each one takes
// a new picture on the window's thread.
void benchPicture(ScreenPicture &picture, int grabs)
{
    QList<double> grabMs;
    QList<double> askedMs;
    qsizetype pngBytes = 0;
    std::atomic<bool> done { false };
    std::thread asker([&] {
        for (int i = 0; i < grabs; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ScreenPicture::freshForMs + 100));
            QElapsedTimer clock;
            clock.start();
            pngBytes = picture.png(0).size();
            askedMs.append(double(clock.nsecsElapsed()) / 1e6);
            grabMs.append(picture.lastGrabMs());
        }
        done = true;
    });
    waitUntil([&] { return done.load(); }, 120000);
    asker.join();
    Table table({ "ms per picture", "median", "p99", "max", "mean" });
    table.add(spreadRow(QStringLiteral("the grab, on the window's thread"), spreadOf(grabMs), 1));
    table.add(spreadRow(QStringLiteral("asked to PNG in hand (the grab and its encoding)"),
                        spreadOf(askedMs), 1));
    const QSize size = QGuiApplication::primaryScreen()->size();
    table.print(
        QStringLiteral("The picture: %1 grabs of the main window, full screen on %2x%3 (%4), "
                       "a page of 1,000 links; PNG of %5 KiB")
            .arg(grabs)
            .arg(size.width())
            .arg(size.height())
            .arg(QGuiApplication::platformName())
            .arg(pngBytes / 1024));
}

bool benchWithTheEngine(int answers, int grabs)
{
    LocalHttpServer site(QString {});
    site.addRoute(QStringLiteral("links.htm"), [](const LocalHttpServer::Request &) {
        return LocalHttpServer::Reply { 200, "text/html; charset=utf-8", linksPage(1000), {} };
    });
    ProgramHarness harness;
    harness.writeConfig(site.url(QStringLiteral("links.htm")), QStringLiteral("0"));
    WalkFigures figures(harness.walk().events(), figuresSetup());
    bool shown = false;
    QObject::connect(harness.walk().events(), &WalkEvents::pageShown, &figures,
                     [&](const PageShown &page) {
                         shown = shown || page.load.reachedUrl.endsWith(u"links.htm");
                     });
    if (!harness.showUntilWelcomed()) {
        std::fprintf(stderr, "the welcome page did not come\n");
        return false;
    }
    harness.mainForm().showFullScreen();
    harness.walk().openBaseUrl();
    if (!waitUntil([&] { return shown; }, 30000)) {
        std::fprintf(stderr, "the page of links did not come\n");
        return false;
    }
    // The engine paints its frame a moment after the load ends.
    pause(1000);
    benchAnswers(figures.box(), answers);
    ScreenPicture picture([&harness] { return harness.mainForm().grab().toImage(); });
    benchPicture(picture, grabs);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("bench_status"));
    BenchOptions parser("What the status server costs the window's thread, and its answers.",
                        {
                            { "steps", "Walk steps fed to the figures.", "n", "20000" },
                            { "answers", "Answers of each kind timed.", "n", "200" },
                            { "grabs", "Pictures taken, one a second.", "n", "15" },
                        });
    parser.process(application);
    benchPublishing(qMax(1, parser.number("steps")));
    return benchWithTheEngine(qMax(1, parser.number("answers")), qMax(1, parser.number("grabs")))
        ? 0
        : 1;
}
