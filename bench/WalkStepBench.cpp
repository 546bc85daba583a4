// How long one walk step takes on the real engine, from the timer's tick to the navigation it
// asks for, on generated pages of 1,000 to 100,000 links with 1,000 excluded prefixes; next to
// it, what the engine needs to read the links at all. With --pure, the link tests alone.

#include "BenchOptions.h"
#include "BenchSupport.h"
#include "FilterBench.h"
#include "TracingBrowser.h"
#include "config/ConfigUnit.h"
#include "main/MainUnit.h"
#include "support/LocalHttpServer.h"
#include "support/ProgramHarness.h"
#include "walk/WalkTimer.h"
#include "webengine/WebEngineBrowser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <algorithm>
#include <map>
#include <random>

using namespace BenchSupport;

namespace {

// This counts the prefix that covers z/ too: excludedText() writes 999 numbered ones that match no
// link, then that one.
constexpr int excludedCount = 1000;

// The values index the names in pageName(), so both must keep the same order.
enum class PageCase { half, none, lastPrefix };

QString caseName(PageCase pageCase)
{
    switch (pageCase) {
    case PageCase::half:
        return QStringLiteral("half pass");
    case PageCase::none:
        return QStringLiteral("none pass");
    case PageCase::lastPrefix:
        return QStringLiteral("none, excl.");
    }
    return {};
}

// Both the files written by prepare() and the addresses asked by url() take their name from here,
// so the two agree: 10000 links with PageCase::none give links-10000-none.htm.
QString pageName(int links, PageCase pageCase)
{
    static const char *const names[] = { "half", "none", "excluded" };
    return QStringLiteral("links-%1-%2.htm").arg(links).arg(names[int(pageCase)]);
}

// Passing links lie under p/ as .htm, failing ones under f/ as .jpg (a type the walk does not
// take), and the links of the last case under z/, which only the last excluded prefix covers.
QByteArray pageHtml(int links, PageCase pageCase, std::mt19937 &random)
{
    std::vector<bool> passes(std::size_t(links), false);
    // Half the flags are set and then shuffled, so the number of passing links is exact (links /
    // 2, rounded down) while their places on the page are random. The other two cases leave every
    // flag false.
    if (pageCase == PageCase::half) {
        std::fill(passes.begin(), passes.begin() + links / 2, true);
        std::shuffle(passes.begin(), passes.end(), random);
    }
    QByteArray html;
    // A link's line takes 34 bytes while its number has at most six digits, so 40 each plus 200
    // for the head and the tail holds the page without growing the buffer.
    html.reserve(qsizetype(links) * 40 + 200);
    html += "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + QByteArray::number(links)
        + " liens</title></head><body>\n";
    for (int i = 0; i < links; ++i) {
        // Padding keeps every address the same length up to 999999, so the cases differ in what
        // passes and not in how much text the engine hands over. Longer numbers are not cut.
        const QByteArray number = QByteArray::number(i).rightJustified(6, '0');
        QByteArray href;
        if (pageCase == PageCase::lastPrefix) {
            href = "z/" + number + ".htm";
        } else if (passes[std::size_t(i)]) {
            href = "p/" + number + ".htm";
        } else {
            href = "f/" + number + ".jpg";
        }
        html += "<a href=\"" + href + "\">" + number + "</a>\n";
    }
    html += "</body></html>\n";
    return html;
}

// The site's address must end in a slash, as the prefixes are glued straight to it: <site>x/0000/
// to <site>x/0998/, then <site>z/. With the matching prefix last, a filter that goes through the
// list in order has to try all the others first.
QString excludedText(const QString &site)
{
    QStringList prefixes;
    for (int i = 0; i < excludedCount - 1; ++i) {
        prefixes.append(QStringLiteral("%1x/%2/").arg(site).arg(i, 4, 10, QLatin1Char('0')));
    }
    prefixes.append(site + QStringLiteral("z/"));
    return prefixes.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Runs the event loop until finish() is called or the time runs out.
class Wait
{
public:
    // The flag is set as well as the loop quit, because quitting a loop that does not run yet has
    // no effect: an answer that comes before run() would otherwise be waited for until the
    // timeout.
    void finish()
    {
        m_done = true;
        m_loop.quit();
    }
    // Returns false when the time ran out first. The flag is not reset, so each wait needs an
    // object of its own. The loop is the timer's context, so a timer still pending when the object
    // goes away never fires.
    bool run(int timeoutMs = 120000)
    {
        if (!m_done) {
            QTimer::singleShot(timeoutMs, &m_loop, &QEventLoop::quit);
            m_loop.exec();
        }
        return m_done;
    }

private:
    QEventLoop m_loop;
    bool m_done = false;
};

// The program as app/main.cpp wires it, from the test support's harness, on a fresh
// off-the-record profile and with a browser that logs its link reads; and the waits the bench
// makes on its pages.
class BenchProgram
{
public:
    explicit BenchProgram(const QString &baseUrl)
    {
        // A delay of 0 never ticks: the bench ticks by hand.
        m_harness.writeConfig(baseUrl, QStringLiteral("0"));
        // Connected before show(), so the welcome page's own load is counted in m_starts. A start
        // opens the load and a completed document closes it; the waits below read both.
        QObject::connect(m_browser, &BrowserControl::navigationStarted, [this] {
            ++m_starts;
            m_loadOpen = true;
        });
        QObject::connect(m_browser, &BrowserControl::documentComplete,
                         [this] { m_loadOpen = false; });
    }

    bool show()
    {
        // Waiting for a first start as well keeps a welcome page that has not begun to load from
        // passing for one that is done.
        form().show();
        return waitUntil([this] { return m_starts > 0 && !m_harness.walk().welcomeLoading(); });
    }

    TMainForm &form() { return m_harness.mainForm(); }
    WalkController &walk() { return m_harness.walk(); }
    TConfigForm &config() { return m_harness.configForm(); }
    TracingBrowser &browser() { return *m_browser; }
    int starts() const { return m_starts; }
    const QStringList &errors() const { return m_harness.errors; }

    // Waits for the load that the last navigation started, after `before` starts, to complete.
    bool waitForLoad(int before)
    {
        // The count is compared because m_loadOpen is still false from the load before until the
        // new one starts. For the same reason the caller must take starts() before it asks for the
        // navigation: taken after, the start may already be counted and the wait would run out.
        return waitUntil([this, before] { return m_starts > before && !m_loadOpen; });
    }

    // Loads url anew and lets the engine finish the page's work, as the walk delay would.
    bool open(const QString &url, int settleMs)
    {
        const int before = m_starts;
        m_browser->navigate(url);
        // The address must be exactly the one asked for, so a load that ended elsewhere fails here
        // instead of being measured. An enabled timer is asked for too, since a step is only
        // ticked on a page the walk goes on from.
        if (!waitForLoad(before) || m_browser->locationUrl() != url
            || !walk().timer()->isEnabled()) {
            return false;
        }
        pause(settleMs);
        // A script's round trip: the page's renderer has caught up with the load.
        Wait wait;
        // The callback alone proves nothing: a script that could not run hands over an invalid
        // value. The script's 0 is a valid one, so only a real run sets this to true, and a
        // timeout leaves it false.
        bool answered = false;
        m_browser->view()->page()->runJavaScript(
            QStringLiteral("0"), QWebEngineScript::ApplicationWorld, [&](const QVariant &value) {
                answered = value.isValid();
                wait.finish();
            });
        wait.run();
        return answered;
    }

private:
    // Declared first, so that it outlives the window whose page lives in it.
    QWebEngineProfile m_profile;
    // Must stay between the profile and the harness: members are initialised in this order, the
    // browser is built on the profile, and the harness is given the browser.
    TracingBrowser *m_browser = new TracingBrowser(&m_profile);
    ProgramHarness m_harness { m_browser };
    int m_starts = 0;
    bool m_loadOpen = false;
};

// Where the time of one step went, in ms.
struct StepTrace
{
    // The total is the sum of beforeFirstRead, count, batches, readAll, betweenReads and
    // afterLastRead; betweenReads is what remains once the others are taken off.
    double total = 0;
    double beforeFirstRead = 0;
    double count = 0;
    double batches = 0;
    int batchCount = 0;
    // Links asked for over all the batches of the step, as opposed to batchCount, the number of
    // round trips.
    qsizetype batchLinks = 0;
    double readAll = 0;
    int readAllCount = 0;
    double afterLastRead = 0;
    double betweenReads = 0;
};

// Expects totalNs on the same clock as the reads, counted from startTrace(), and every read
// answered: an open one still has answeredNs at -1 and would count as negative time.
StepTrace traceOf(const QList<TracingBrowser::Read> &reads, qint64 totalNs)
{
    StepTrace trace;
    trace.total = ms(totalNs);
    if (reads.isEmpty()) {
        return trace;
    }
    // The trace starts at the tick, so the moment of the first question is itself the time spent
    // before it.
    trace.beforeFirstRead = ms(reads.constFirst().askedNs);
    qint64 readsNs = 0;
    for (const TracingBrowser::Read &read : reads) {
        const qint64 took = read.answeredNs - read.askedNs;
        readsNs += took;
        switch (read.kind) {
        case TracingBrowser::ReadKind::count:
            trace.count += ms(took);
            break;
        case TracingBrowser::ReadKind::some:
            trace.batches += ms(took);
            ++trace.batchCount;
            trace.batchLinks += read.size;
            break;
        case TracingBrowser::ReadKind::all:
            trace.readAll += ms(took);
            ++trace.readAllCount;
            break;
        }
    }
    trace.afterLastRead = ms(totalNs - reads.constLast().answeredNs);
    trace.betweenReads = trace.total - trace.beforeFirstRead - ms(readsNs) - trace.afterLastRead;
    return trace;
}

struct Options
{
    int repetitions = 15;
    int settleMs = 500;
    QList<int> sizes { 1000, 10000, 100000 };
    bool lastPrefixCase = true;
};

class WalkStepBench
{
public:
    explicit WalkStepBench(const Options &options)
        : m_options(options)
        , m_server(m_pages.path())
        , m_program(m_server.url())
    { }

    bool run();

private:
    bool prepare();
    bool measureStep(int links, PageCase pageCase);
    bool measureReads(int links);
    void printTables() const;
    QString url(int links, PageCase pageCase) const
    {
        return m_server.url(pageName(links, pageCase));
    }
    // The pages written, the steps measured and the rows printed all go through this list. They
    // must agree, since printTables() looks its figures up with at(), which throws for a case that
    // was not measured.
    QList<PageCase> cases() const
    {
        QList<PageCase> list { PageCase::half, PageCase::none };
        if (m_options.lastPrefixCase) {
            list.append(PageCase::lastPrefix);
        }
        return list;
    }
    void fail(const QString &message)
    {
        QTextStream(stderr) << "bench_walk_step: " << message << "\n";
    }

    Options m_options;
    // The order of these three matters: the server is built on the directory's path and the
    // program on the server's address, and they are torn down the other way round. The pages
    // themselves are written later, by prepare().
    QTemporaryDir m_pages;
    LocalHttpServer m_server;
    BenchProgram m_program;
    // One figure in ms per round, in the order of the rounds; pairedRatio() relies on that order
    // to match a step with the read of its own round.
    std::map<std::pair<int, PageCase>, QList<double>> m_steps;
    std::map<std::pair<int, PageCase>, QList<StepTrace>> m_traces;
    // The text is the label given to timeRead(), and printTables() asks for it by the same words.
    // A label misspelt in readFigures() shows up as default figures and not as an error.
    std::map<std::pair<int, QString>, QList<double>> m_reads;
};

bool WalkStepBench::prepare()
{
    // A fixed seed gives the same pages on every run with the same options and library. One
    // generator serves all the pages in turn, so another list of sizes also changes how the later
    // pages are shuffled.
    std::mt19937 random(20240501);
    for (const int links : m_options.sizes) {
        for (const PageCase pageCase : cases()) {
            QFile file(m_pages.filePath(pageName(links, pageCase)));
            if (!file.open(QIODevice::WriteOnly)) {
                fail(QStringLiteral("cannot write %1").arg(file.fileName()));
                return false;
            }
            file.write(pageHtml(links, pageCase, random));
        }
    }
    if (!m_program.show()) {
        fail(QStringLiteral("the welcome page did not load"));
        return false;
    }
    // With the server's root as base URL, a step that finds no link to take falls back to
    // m_server.url(), the target measureStep() expects of the two cases where none passes.
    m_program.config().setBaseUrlText(m_server.url());
    // The types listed leave out .jpg, and that is what makes the links under f/ fail. Those under
    // z/ pass this test and are stopped by the excluded prefixes alone.
    m_program.config().setTypesText(QStringLiteral(".htm\r\n.html\r\n.php\r\n.php3\r\n"));
    m_program.config().setExcludedText(excludedText(m_server.url()));
    // Checked once the settings are in: a timer with a real delay could take a step during a pause
    // or a read and spoil the figures.
    if (m_program.walk().timer()->interval() != 0) {
        fail(QStringLiteral("the walk timer would tick by itself"));
        return false;
    }
    return true;
}

bool WalkStepBench::measureStep(int links, PageCase pageCase)
{
    TracingBrowser &browser = m_program.browser();
    const QString page = url(links, pageCase);
    if (!m_program.open(page, m_options.settleMs)) {
        fail(QStringLiteral("%1 did not load").arg(page));
        return false;
    }
    // The timer must be enabled yet not counting, with no step under way: otherwise the tick below
    // could be ignored or the navigation seen could belong to another step.
    if (!m_program.walk().timer()->isEnabled() || m_program.walk().timer()->isCounting()
        || m_program.walk().isStepPending()) {
        fail(QStringLiteral("the walk is not idle on %1").arg(page));
        return false;
    }
    Wait wait;
    qint64 navigatedNs = -1;
    QString target;
    // The slot writes to locals of this method, so it is disconnected right after the wait, before
    // any return, or a later step would write to variables that are gone.
    const auto connection = QObject::connect(&m_program.walk(), &WalkController::stepNavigated,
                                             [&](const QString &address) {
                                                 // Read first, so that the copy of the address and
                                                 // the end of the wait are not counted in the step.
                                                 navigatedNs = browser.elapsedNs();
                                                 target = address;
                                                 wait.finish();
                                             });
    // Taken before the tick, as the navigation may already have started by the time the step is
    // reported.
    const int startsBefore = m_program.starts();
    // Sets the zero for both the logged reads and navigatedNs, so it comes right before the tick
    // with nothing in between.
    browser.startTrace();
    m_program.walk().TimerTimer();
    const bool navigated = wait.run();
    QObject::disconnect(connection);
    if (!navigated) {
        fail(QStringLiteral("no step on %1").arg(page));
        return false;
    }
    // A step that went to the wrong place did other work than the one to be timed, so its figure
    // is not kept. On the half page any link under p/ will do, as the draw is random; in the other
    // cases nothing passes and the target must be the base URL itself.
    const bool expected = pageCase == PageCase::half
        ? target.startsWith(m_server.url(QStringLiteral("p/")))
        : target == m_server.url();
    if (!expected) {
        fail(QStringLiteral("unexpected target %1 on %2").arg(target, page));
        return false;
    }
    m_steps[{ links, pageCase }].append(ms(navigatedNs));
    m_traces[{ links, pageCase }].append(traceOf(browser.reads(), navigatedNs));
    // The step's own page loads before the next repetition opens ours again.
    if (!m_program.waitForLoad(startsBefore)) {
        fail(QStringLiteral("the step's page did not load"));
        return false;
    }
    return true;
}

// Measures only the half page, whatever the case: its full read on a fresh page is the yardstick
// for the steps of all cases. Failing or timed out reads end the bench.
bool WalkStepBench::measureReads(int links)
{
    // The engine's own reads, called past the trace.
    TracingBrowser &engine = m_program.browser();
    const QString page = url(links, PageCase::half);
    // Made anew at each call with the same seed, so every round asks for the same indexes on a
    // page of a given size.
    std::mt19937 random(7);
    // Times one read from the question to its answer and files it under the label. The result is
    // the number of links answered, or -1 on a timeout; a failed read also answers -1, so
    // comparing with the expected size covers every failure.
    const auto timeRead = [&](const QString &what, auto ask) {
        Wait wait;
        QElapsedTimer clock;
        qint64 took = -1;
        qsizetype size = -1;
        clock.start();
        ask([&](qsizetype answered) {
            took = clock.nsecsElapsed();
            size = answered;
            wait.finish();
        });
        if (!wait.run()) {
            return qsizetype(-1);
        }
        m_reads[{ links, what }].append(ms(took));
        return size;
    };
    const auto readAll = [&](auto answer) {
        // The qualified name bypasses the virtual call, so the override that logs the read in
        // TracingBrowser does not run and adds nothing to the time.
        engine.WebEngineBrowser::readAllLinks([answer](std::optional<QStringList> addresses) {
            answer(addresses ? addresses->size() : -1);
        });
    };
    const auto readCount = [&](auto answer) {
        engine.WebEngineBrowser::readLinkCount(
            [answer](std::optional<int> count) { answer(count.value_or(-1)); });
    };
    // The size is copied because the inner function is called after this one has returned.
    const auto readSome = [&](int size) {
        return [&, size](auto answer) {
            QList<int> indexes;
            // Indexes are drawn with repetition, so 2048 can be asked of a page of 1000 links. The
            // answer is expected to hold one address per index asked, duplicates included.
            std::uniform_int_distribution<int> draw(0, links - 1);
            for (int i = 0; i < size; ++i) {
                indexes.append(draw(random));
            }
            engine.WebEngineBrowser::readLinks(indexes,
                                               [answer](std::optional<QStringList> addresses) {
                                                   answer(addresses ? addresses->size() : -1);
                                               });
        };
    };
    if (!m_program.open(page, m_options.settleMs)) {
        return false;
    }
    // The order is part of the measurement, and || keeps it from left to right: the first full
    // read meets a page nobody has read, the count and the second full read come after it. A wrong
    // size stops the chain.
    if (timeRead(QStringLiteral("all cold"), readAll) != links
        || timeRead(QStringLiteral("count warm"), readCount) != links
        || timeRead(QStringLiteral("all warm"), readAll) != links) {
        fail(QStringLiteral("reading all links of %1 failed").arg(page));
        return false;
    }
    // Loaded again because the full reads above have warmed the page, and the count below must be
    // the first read after a load.
    if (!m_program.open(page, m_options.settleMs)) {
        return false;
    }
    if (timeRead(QStringLiteral("count cold"), readCount) != links
        || timeRead(QStringLiteral("32 links"), readSome(32)) != 32
        || timeRead(QStringLiteral("256 links"), readSome(256)) != 256
        || timeRead(QStringLiteral("2048 links"), readSome(2048)) != 2048) {
        fail(QStringLiteral("reading some links of %1 failed").arg(page));
        return false;
    }
    // What the call that ends every step costs by itself: asking the engine for another page.
    const int startsBefore = m_program.starts();
    // Only the call is timed, not the load it sets off; the wait below merely leaves the browser
    // idle for the next round.
    QElapsedTimer clock;
    clock.start();
    m_program.browser().navigate(m_server.url(QStringLiteral("p/000000.htm")));
    m_reads[{ links, QStringLiteral("navigate") }].append(ms(clock.nsecsElapsed()));
    if (!m_program.waitForLoad(startsBefore)) {
        fail(QStringLiteral("the page after the reads did not load"));
        return false;
    }
    return true;
}

bool WalkStepBench::run()
{
    if (!prepare()) {
        return false;
    }
    // Every measurement once per round, so that a slow spell of the machine spreads over all.
    for (const int links : m_options.sizes) {
        QTextStream(stderr) << "measuring " << links << " links...\n";
        for (int round = 0; round < m_options.repetitions; ++round) {
            for (const PageCase pageCase : cases()) {
                if (!measureStep(links, pageCase)) {
                    return false;
                }
            }
            if (!measureReads(links)) {
                return false;
            }
        }
    }
    // The tables come out even when the program reported errors during the run; the result is then
    // false all the same, and with it the exit code 1.
    printTables();
    for (const QString &error : m_program.errors()) {
        QTextStream(stderr) << "error reported: " << error << "\n";
    }
    return m_program.errors().isEmpty();
}

// The median of the ratios taken round by round: each step over the full read of its own round.
double pairedRatio(const QList<double> &steps, const QList<double> &readAlls)
{
    // Steps of 12, 36 and 20 ms over reads of 10, 30 and 10 ms give 1.2, 1.2 and 2.0, so 1.2,
    // where the medians alone would give 20 / 10 = 2.0. A slow round weighs on both sides of its
    // own ratio and cancels out.
    QList<double> ratios;
    for (qsizetype i = 0; i < qMin(steps.size(), readAlls.size()); ++i) {
        ratios.append(steps.at(i) / readAlls.at(i));
    }
    return figuresOf(ratios).median;
}

// Called once every round has succeeded, so each size and case has its figures and at() finds
// them. With no size to measure the tables have headings only.
void WalkStepBench::printTables() const
{
    const auto readFigures = [this](int links, const QString &what) {
        const auto found = m_reads.find({ links, what });
        return found == m_reads.end() ? Figures {} : figuresOf(found->second);
    };

    Table steps({ QStringLiteral("links"), QStringLiteral("case"), QStringLiteral("median ms"),
                  QStringLiteral("min ms"), QStringLiteral("read-all median ms"),
                  QStringLiteral("ratio"), QStringLiteral("paired ratio"), QStringLiteral("target"),
                  QStringLiteral("met") });
    for (const int links : m_options.sizes) {
        // Every case is set against this same figure, read on the half page, even where the step
        // ran on another page of that size.
        const Figures readAll = readFigures(links, QStringLiteral("all cold"));
        for (const PageCase pageCase : cases()) {
            const Figures step = figuresOf(m_steps.at({ links, pageCase }));
            const double ratio = step.median / readAll.median;
            QString target = QStringLiteral("-");
            QString met = QStringLiteral("-");
            // The half case has a limit in ms at two sizes only, and a dash elsewhere. The others
            // are judged by ratio at every size: 23 ms over a read of 20 is 1.15 and meets it, 26
            // ms is 1.3 and does not. The paired ratio is shown but decides nothing.
            if (pageCase == PageCase::half && (links == 1000 || links == 100000)) {
                const double limit = links == 1000 ? 10 : 50;
                target = QStringLiteral("<= %1 ms").arg(limit);
                met = step.median <= limit ? QStringLiteral("yes") : QStringLiteral("NO");
            } else if (pageCase != PageCase::half) {
                target = QStringLiteral("ratio <= 1.2");
                met = ratio <= 1.2 ? QStringLiteral("yes") : QStringLiteral("NO");
            }
            steps.add({ QString::number(links), caseName(pageCase), number(step.median),
                        number(step.min), number(readAll.median), number(ratio, 2),
                        number(pairedRatio(m_steps.at({ links, pageCase }),
                                           m_reads.at({ links, QStringLiteral("all cold") })),
                               2),
                        target, met });
        }
    }
    steps.print(QStringLiteral("Walk step, tick to navigation (%1 runs each; read-all = "
                               "readAllLinks on a freshly loaded page; ratio = step median / "
                               "read-all median; paired ratio = median of the ratios round by "
                               "round)")
                    .arg(m_options.repetitions));

    Table traces({ QStringLiteral("links"), QStringLiteral("case"), QStringLiteral("total"),
                   QStringLiteral("tick C++"), QStringLiteral("count"), QStringLiteral("batches"),
                   QStringLiteral("batch ms"), QStringLiteral("read-all"),
                   QStringLiteral("C++ between"), QStringLiteral("C++ after last read") });
    for (const int links : m_options.sizes) {
        for (const PageCase pageCase : cases()) {
            const QList<StepTrace> &list = m_traces.at({ links, pageCase });
            // Each column takes its own median over the runs, so the columns of a row need not add
            // up to its total. The conversion to double lets one helper serve times and counts
            // alike.
            const auto median = [&](auto field) {
                QList<double> values;
                for (const StepTrace &trace : list) {
                    values.append(double(field(trace)));
                }
                return figuresOf(values).median;
            };
            const int batches = int(median([](const StepTrace &t) { return t.batchCount; }));
            const qsizetype batchLinks
                = qsizetype(median([](const StepTrace &t) { return t.batchLinks; }));
            // When the median run made no full read, the column shows a dash instead of a time of
            // zero.
            const int fullReads = int(median([](const StepTrace &t) { return t.readAllCount; }));
            traces.add({ QString::number(links), caseName(pageCase),
                         number(median([](const StepTrace &t) { return t.total; })),
                         number(median([](const StepTrace &t) { return t.beforeFirstRead; })),
                         number(median([](const StepTrace &t) { return t.count; })),
                         QStringLiteral("%1 (%2 links)").arg(batches).arg(batchLinks),
                         number(median([](const StepTrace &t) { return t.batches; })),
                         fullReads > 0
                             ? number(median([](const StepTrace &t) { return t.readAll; }))
                             : QStringLiteral("-"),
                         number(median([](const StepTrace &t) { return t.betweenReads; })),
                         number(median([](const StepTrace &t) { return t.afterLastRead; })) });
        }
    }
    traces.print(QStringLiteral("Where a step's time goes (medians in ms; tick C++ = settings and "
                                "filter before the count is asked; after last read = tests of "
                                "the last answer and the navigation call)"));

    Table reads({ QStringLiteral("links"), QStringLiteral("count cold"),
                  QStringLiteral("count warm"), QStringLiteral("32 links"),
                  QStringLiteral("256 links"), QStringLiteral("2048 links"),
                  QStringLiteral("all cold"), QStringLiteral("all cold min"),
                  QStringLiteral("all warm"), QStringLiteral("navigate call") });
    for (const int links : m_options.sizes) {
        QStringList row { QString::number(links) };
        // The labels must follow the order of the headings above, and the three columns after them
        // are appended by hand.
        for (const QString &what : { QStringLiteral("count cold"), QStringLiteral("count warm"),
                                     QStringLiteral("32 links"), QStringLiteral("256 links"),
                                     QStringLiteral("2048 links"), QStringLiteral("all cold") }) {
            row.append(number(readFigures(links, what).median));
        }
        row.append(number(readFigures(links, QStringLiteral("all cold")).min));
        row.append(number(readFigures(links, QStringLiteral("all warm")).median));
        row.append(number(readFigures(links, QStringLiteral("navigate")).median, 2));
        reads.add(row);
    }
    reads.print(QStringLiteral("WebEngineBrowser reads alone (medians in ms; cold = first read "
                               "after the page loaded, warm = the engine has walked the links "
                               "once already)"));
}

} // namespace

int main(int argc, char *argv[])
{
    // The offscreen platform says so for every window shown: nothing the bench needs to know.
    static const QtMessageHandler previousHandler = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            // A message handler is a plain function pointer, so the lambda can capture nothing; it
            // reaches the previous handler because that one is static.
            if (!message.contains(QStringLiteral("propagateSizeHints"))) {
                previousHandler(type, context, message);
            }
        });
    // Set before the application is built, as the platform is chosen there. A platform named in
    // the environment is kept, so the bench can also run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Qt WebEngine needs its OpenGL contexts shared, and the attribute only counts when set before
    // the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("bench_walk_step"));

    BenchOptions parser(
        "Times the walk step on generated pages of many links.",
        {
            { "pure", "Time the link tests alone, without the engine." },
            { "repetitions", "Runs of each measurement.", "n", "15" },
            { "sizes", "Link counts, comma-separated.", "list", "1000,10000,100000" },
            { "settle", "Pause after each load, in ms.", "ms", "500" },
            { "two-cases", "Leave out the all-excluded pages." },
        });
    parser.process(application);

    Options options;
    // At least one run, so that the tables have a figure for each size and case.
    options.repetitions = qMax(1, parser.number("repetitions"));
    options.settleMs = qMax(0, parser.number("settle"));
    // The option has its own default list, so the sizes of the struct are dropped rather than
    // added to. Zero and negative sizes are skipped; a size given twice is measured twice, its
    // figures are pooled under one key and its row is printed twice.
    options.sizes.clear();
    for (const int size : parser.numbers("sizes")) {
        if (size > 0) {
            options.sizes.append(size);
        }
    }
    options.lastPrefixCase = !parser.isSet("two-cases");

    QTextStream(stdout) << "Machine: " << QSysInfo::prettyProductName() << ", "
                        << QSysInfo::currentCpuArchitecture() << ", " << QThread::idealThreadCount()
                        << " logical cores, Qt " << qVersion() << "\n";
    // Leaves before WalkStepBench is built, so this mode starts no server and opens no window.
    if (parser.isSet("pure")) {
        return FilterBench::run(options.repetitions) ? 0 : 1;
    }
    WalkStepBench bench(options);
    return bench.run() ? 0 : 1;
}
