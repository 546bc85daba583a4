/*
 * Measures the C++ cost of the link tests and of whole walk steps on generated addresses, without
 * a web engine. Each list is built for one outcome: all accepted, all refused by type, or all
 * refused by the last excluded prefix. Verdicts and step targets are checked once outside the
 * timing; a wrong one is reported on stderr and makes run() return false, but the measurements go
 * on and the table is still printed.
 */
#include "FilterBench.h"

#include "BenchSupport.h"
#include "core/ListEntries.h"
#include "core/RandomGenerator.h"
#include "support/FakeLinkSource.h"
#include "walk/LinkWalk.h"
#include "walk/WalkStep.h"
#include "widgets/MemoEdit.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>

using namespace BenchSupport;

namespace {

constexpr int addressCount = 100000;
constexpr int prefixCount = 1000;
const QString site = QStringLiteral("http://127.0.0.1:8080/");

QStringList addresses(const QString &folder, const QString &extension)
{
    QStringList list;
    list.reserve(addressCount);
    for (int i = 0; i < addressCount; ++i) {
        // Six digits with leading zeros give all addresses of a list the same length: folder p and
        // extension .htm make p/000042.htm under the site for i = 42.
        list.append(QStringLiteral("%1%2/%3%4")
                        .arg(site, folder)
                        .arg(i, 6, 10, QLatin1Char('0'))
                        .arg(extension));
    }
    return list;
}

// None of them starts a link of the site but the last, which starts every link under z/.
QStringList excludedPrefixes()
{
    QStringList prefixes;
    for (int i = 0; i < prefixCount - 1; ++i) {
        // These run from x/0000/ to x/0998/, 999 in all, so that the z/ added below brings the
        // list to prefixCount.
        prefixes.append(QStringLiteral("%1x/%2/").arg(site).arg(i, 4, 10, QLatin1Char('0')));
    }
    prefixes.append(site + QStringLiteral("z/"));
    return prefixes;
}

LinkWalk::Settings benchSettings()
{
    return { site, ListEntries::all(u".htm\r\n.html\r\n.php\r\n.php3\r\n"), excludedPrefixes() };
}

// Lives outside the functions because draw() is handed over as a plain function and has no place
// for a state of its own.
RandomGenerator generator;

int draw(int count)
{
    return generator.draw(count);
}

// Takes in the result of each timed run: a write to a volatile must be carried out, so the
// compiler cannot drop the work that produced the value.
volatile qsizetype sink = 0;

// The clock covers the run and the addition to sink, while storing the figure falls outside it.
// With repetitions at 0 nothing runs and the figures stay at 0.
template<typename Run> Figures timed(int repetitions, Run run)
{
    QList<double> values;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer clock;
        clock.start();
        sink = sink + run();
        values.append(ms(clock.nsecsElapsed()));
    }
    return figuresOf(values);
}

qsizetype acceptedCount(const LinkWalk::LinkFilter &filter, const QStringList &list)
{
    qsizetype accepted = 0;
    for (const QString &address : list) {
        accepted += filter.accepts(address) ? 1 : 0;
    }
    return accepted;
}

// One real step over links answered from memory on later turns of the event loop: the C++ share
// of a step, without the engine. On a page where nothing passes it makes all 2n + 1 draws.
QString stepTarget(const QStringList &links)
{
    FakeLinkSource source(links);
    WalkStep step(&source, benchSettings(), site + QStringLiteral("current.htm"), draw);
    QEventLoop loop;
    QString target;
    step.start([&](const QString &address) {
        target = address;
        loop.quit();
    });
    // The answer has to come from a later turn of the loop: a quit() called before exec() has no
    // effect, and the loop would then never end. Waiting here also keeps target and loop alive for
    // the callback, which holds them by reference.
    loop.exec();
    return target;
}

QStringList row(const QString &what, const Figures &figures)
{
    return { what, number(figures.median, 2), number(figures.min, 2) };
}

} // namespace

namespace FilterBench {

bool run(int repetitions)
{
    const LinkWalk::Settings settings = benchSettings();
    const QString current = site + QStringLiteral("current.htm");
    const LinkWalk::LinkFilter filter(settings, current);

    const QStringList passing = addresses(QStringLiteral("p"), QStringLiteral(".htm"));
    const QStringList wrongType = addresses(QStringLiteral("f"), QStringLiteral(".jpg"));
    const QStringList lastExcluded = addresses(QStringLiteral("z"), QStringLiteral(".htm"));
    bool expected = true;
    const auto expect = [&expected](bool holds, const QString &what) {
        if (!holds) {
            QTextStream(stderr) << "bench_walk_step: unexpected " << what << "\n";
            expected = false;
        }
    };

    Table table({ QStringLiteral("100,000 addresses, 1,000 excluded prefixes"),
                  QStringLiteral("median ms"), QStringLiteral("min ms") });
    const auto accepts = [&](const QString &what, const QStringList &list, qsizetype passes) {
        // The verdicts are counted in a pass of their own, so the check adds nothing to the timed
        // runs.
        expect(acceptedCount(filter, list) == passes, QStringLiteral("verdicts: ") + what);
        table.add(row(what, timed(repetitions, [&] { return acceptedCount(filter, list); })));
    };
    accepts(QStringLiteral("accepts: all pass (none excluded)"), passing, addressCount);
    accepts(QStringLiteral("accepts: wrong type"), wrongType, 0);
    accepts(QStringLiteral("accepts: excluded by the last prefix"), lastExcluded, 0);

    // Runs one test at a time over the list that accepts() lets through whole, so the rows can be
    // compared with the first one. The hits only give the loop a result to hand to sink.
    const auto single = [&](const QString &what, auto test) {
        table.add(row(what, timed(repetitions, [&] {
                          qsizetype hits = 0;
                          for (const QString &address : passing) {
                              hits += test(address) ? 1 : 0;
                          }
                          return hits;
                      })));
    };
    single(QStringLiteral("  typeAllowed alone"),
           [&](QStringView address) { return filter.typeAllowed(address); });
    single(QStringLiteral("  excluded alone"),
           [&](QStringView address) { return filter.excluded(address); });
    single(QStringLiteral("  schemeAllowed alone"),
           [&](QStringView address) { return filter.schemeAllowed(address); });

    // Seeded once and not for each repetition: the repetitions, and the steps measured after them,
    // go on along one sequence.
    generator.seed(12345);
    table.add(
        row(QStringLiteral("  2n+1 draws alone (DrawSequence::next(1))"), timed(repetitions, [] {
                qsizetype sum = 0;
                // A sequence is used up by the loop, so each repetition builds its own. With
                // 100,000 links, 2n + 1 makes 200,001 draws.
                LinkWalk::DrawSequence draws(addressCount, draw);
                while (draws.drawsLeft() > 0) {
                    sum += draws.next(1).constFirst();
                }
                return sum;
            })));
    const auto step = [&](const QString &what, const QStringList &links) {
        // Neither list holds a link that passes, and the step then falls back on the base URL, so
        // site is the right answer for both.
        expect(stepTarget(links) == site, QStringLiteral("step target: ") + what);
        // Each timed run calls benchSettings() again, so these rows include building the 1,000
        // prefixes and the turns of the event loop.
        table.add(row(what, timed(repetitions, [&] { return stepTarget(links).size(); })));
    };
    step(QStringLiteral("WalkStep, links in memory: wrong type"), wrongType);
    step(QStringLiteral("WalkStep, links in memory: last prefix"), lastExcluded);

    // What each tick does before its first read: the settings out of the dialog, the filter.
    MemoEdit memo;
    // The memo is filled once, outside the timing; each run then reads its text back, splits it
    // into entries and builds a filter from them.
    memo.setText(settings.excludedPrefixes.join(QStringLiteral("\r\n")));
    table.add(
        row(QStringLiteral("tick: prefixes from the memo + filter built"), timed(repetitions, [&] {
                const LinkWalk::Settings read { site, settings.allowedTypes,
                                                ListEntries::all(memo.text()) };
                // One short question puts the new filter to use, and its answer is the result that
                // goes to sink.
                return LinkWalk::LinkFilter(read, current).excluded(u"x") ? 1 : 0;
            })));

    table.print(QStringLiteral("Link tests alone (%1 runs each)").arg(repetitions));
    return expected;
}

} // namespace FilterBench
