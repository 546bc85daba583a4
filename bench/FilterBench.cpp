#include "FilterBench.h"

#include "BenchSupport.h"
#include "FastLinkFilter.h"
#include "core/ListEntries.h"
#include "core/RandomGenerator.h"
#include "main/LinkWalk.h"
#include "widgets/MemoEdit.h"

#include <QElapsedTimer>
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
        prefixes.append(QStringLiteral("%1x/%2/").arg(site).arg(i, 4, 10, QLatin1Char('0')));
    }
    prefixes.append(site + QStringLiteral("z/"));
    return prefixes;
}

LinkWalk::Settings benchSettings()
{
    return { site, ListEntries::all(u".htm\r\n.html\r\n.php\r\n.php3\r\n"), excludedPrefixes() };
}

volatile qsizetype sink = 0;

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

template<typename Filter> qsizetype acceptedCount(const Filter &filter, const QStringList &list)
{
    qsizetype accepted = 0;
    for (const QString &address : list) {
        accepted += filter.accepts(address) ? 1 : 0;
    }
    return accepted;
}

// The step's draws over a page where nothing passes, as WalkStep::testAll makes them once every
// link is at hand: 2n + 1 draws, each drawn link tested again.
qsizetype drawsAsToday(const LinkWalk::LinkFilter &filter, const QStringList &links)
{
    LinkWalk::DrawSequence draws(int(links.size()),
                                 [](int count) { return RandomGenerator::instance().draw(count); });
    qsizetype accepted = 0;
    while (draws.drawsLeft() > 0) {
        if (filter.accepts(links.at(draws.next(1).constFirst()))) {
            ++accepted;
        }
    }
    return accepted;
}

// The same draws without a list for each, each link tested once at most.
qsizetype drawsWithCache(const FastLinkFilter &filter, const QStringList &links)
{
    const LinkWalk::DrawSequence::Draw draw
        = [](int count) { return RandomGenerator::instance().draw(count); };
    const int count = int(links.size());
    VerdictCache verdicts(links.size());
    qsizetype accepted = 0;
    for (int left = LinkWalk::DrawSequence(count, draw).drawsLeft(); left > 0; --left) {
        const int index = draw(count);
        if (verdicts.accepts(index, [&] { return filter.accepts(links.at(index)); })) {
            ++accepted;
        }
    }
    return accepted;
}

// The two filters must agree on every address, under settings chosen to reach every branch.
bool sameVerdicts()
{
    const QStringList tricky {
        QStringLiteral("http://127.0.0.1:8080/a.HTM"),
        QStringLiteral("http://127.0.0.1:8080/a.htm#x.jpg"),
        QStringLiteral("http://127.0.0.1:8080/a.php?x=1.jpg"),
        QStringLiteral("http://127.0.0.1:8080/a.php&b"),
        QStringLiteral("http://127.0.0.1:8080/dir.d/page"),
        QStringLiteral("http://127.0.0.1:8080/a\\b.htm"),
        QStringLiteral("HTTP://127.0.0.1:8080/caps.htm"),
        QStringLiteral("https://127.0.0.1:8080/s.htm"),
        QStringLiteral("ftp://x/?http://127.0.0.1:8080/a.htm"),
        QStringLiteral("file:///tmp/site/a.htm"),
        QStringLiteral("mailto:someone@127.0.0.1:8080/a.htm"),
        QStringLiteral("javascript:go('http://127.0.0.1:8080/a.htm')"),
        QStringLiteral("http://127.0.0.1:8080/x/0005/a.htm"),
        QStringLiteral("http://127.0.0.1:8080/x/0005"),
        QStringLiteral("http://127.0.0.1:8080/x/000/a.htm"),
        QStringLiteral("http://127.0.0.1:8080/x/0998/deep/a.htm"),
        QStringLiteral("http://127.0.0.1:8080/y/a.htm"),
        QStringLiteral("http://127.0.0.1:8080/z/a.htm"),
        QStringLiteral("http://127.0.0.1:8080/za.htm"),
        QStringLiteral("http://127.0.0.1:8080/private/a.htm"),
        QStringLiteral("http://127.0.0.1:8080/privatex.htm"),
        QStringLiteral("http://127.0.0.1:8080/current.htm"),
        QStringLiteral("http://127.0.0.1:8080/\u00e9t\u00e9.htm"),
        QStringLiteral("http://127.0.0.1:8080/a.\u212Atm"),
        QStringLiteral("/tmp/site/a.htm"),
        QStringLiteral("C:\\site\\a.htm"),
        QStringLiteral(""),
        QStringLiteral("."),
        QStringLiteral(":"),
        QStringLiteral("1http://127.0.0.1:8080/a.htm"),
    };
    QList<LinkWalk::Settings> variants;
    LinkWalk::Settings withLists = benchSettings();
    withLists.allowedTypes << QStringLiteral(".HTM") << QString() << QStringLiteral("d/page");
    withLists.excludedPrefixes << QStringLiteral("  http://127.0.0.1:8080/private")
                               << QStringLiteral("http://127.0.0.1:8080/private/deeper")
                               << QStringLiteral("\t") << QString()
                               << QStringLiteral("http://127.0.0.1:8080/z/again");
    variants << benchSettings() << withLists;
    variants << LinkWalk::Settings { QStringLiteral("/tmp/site/"), withLists.allowedTypes,
                                     withLists.excludedPrefixes };
    variants << LinkWalk::Settings { QStringLiteral("C:\\site\\"), withLists.allowedTypes, {} };
    variants << LinkWalk::Settings { QString(), withLists.allowedTypes, {} };

    QStringList all = tricky;
    for (const QString &prefix : excludedPrefixes()) {
        all << prefix << prefix + QStringLiteral("a.htm") << prefix.chopped(1);
    }
    all << addresses(QStringLiteral("p"), QStringLiteral(".htm")).mid(0, 2000);
    bool same = true;
    for (const LinkWalk::Settings &settings : variants) {
        const QString current = site + QStringLiteral("current.htm");
        const LinkWalk::LinkFilter today(settings, current);
        const FastLinkFilter trial(settings, current);
        for (const QString &address : all) {
            if (today.accepts(address) != trial.accepts(address)) {
                QTextStream(stderr) << "Different verdicts for " << address << " under base "
                                    << settings.baseUrl << "\n";
                same = false;
            }
        }
    }
    return same;
}

QStringList row(const QString &what, const Figures &today, const Figures &trial)
{
    return { what,
             number(today.median, 2),
             number(today.min, 2),
             number(trial.median, 2),
             number(trial.min, 2),
             number(today.median / qMax(trial.median, 1e-6), 0) };
}

} // namespace

namespace FilterBench {

bool run(int repetitions)
{
    const bool same = sameVerdicts();
    const LinkWalk::Settings settings = benchSettings();
    const QString current = site + QStringLiteral("current.htm");
    const LinkWalk::LinkFilter today(settings, current);
    const FastLinkFilter trial(settings, current);

    const QStringList passing = addresses(QStringLiteral("p"), QStringLiteral(".htm"));
    const QStringList wrongType = addresses(QStringLiteral("f"), QStringLiteral(".jpg"));
    const QStringList lastExcluded = addresses(QStringLiteral("z"), QStringLiteral(".htm"));

    Table table({ QStringLiteral("100,000 addresses, 1,000 excluded prefixes"),
                  QStringLiteral("today med ms"), QStringLiteral("today min"),
                  QStringLiteral("trial med ms"), QStringLiteral("trial min"),
                  QStringLiteral("gain x") });
    const auto compare = [&](const QString &what, const QStringList &list) {
        table.add(row(what, timed(repetitions, [&] { return acceptedCount(today, list); }),
                      timed(repetitions, [&] { return acceptedCount(trial, list); })));
    };
    compare(QStringLiteral("accepts: all pass (every prefix tried)"), passing);
    compare(QStringLiteral("accepts: wrong type"), wrongType);
    compare(QStringLiteral("accepts: excluded by the last prefix"), lastExcluded);

    const auto single = [&](const QString &what, auto todayTest, auto trialTest) {
        table.add(row(what,
                      timed(repetitions,
                            [&] {
                                qsizetype hits = 0;
                                for (const QString &address : passing) {
                                    hits += todayTest(address) ? 1 : 0;
                                }
                                return hits;
                            }),
                      timed(repetitions, [&] {
                          qsizetype hits = 0;
                          for (const QString &address : passing) {
                              hits += trialTest(address) ? 1 : 0;
                          }
                          return hits;
                      })));
    };
    single(
        QStringLiteral("  typeAllowed alone"), [&](QStringView a) { return today.typeAllowed(a); },
        [&](QStringView a) { return trial.typeAllowed(a); });
    single(
        QStringLiteral("  excluded alone"), [&](QStringView a) { return today.excluded(a); },
        [&](QStringView a) { return trial.excluded(a); });
    single(
        QStringLiteral("  schemeAllowed alone"),
        [&](QStringView a) { return today.schemeAllowed(a); },
        [&](QStringView a) { return trial.schemeAllowed(a); });

    RandomGenerator::instance().seed(12345);
    const LinkWalk::DrawSequence::Draw draw
        = [](int count) { return RandomGenerator::instance().draw(count); };
    table.add(row(QStringLiteral("  2n+1 draws alone: next(1) / draw directly"),
                  timed(repetitions,
                        [&] {
                            qsizetype sum = 0;
                            LinkWalk::DrawSequence draws(addressCount, draw);
                            while (draws.drawsLeft() > 0) {
                                sum += draws.next(1).constFirst();
                            }
                            return sum;
                        }),
                  timed(repetitions, [&] {
                      qsizetype sum = 0;
                      for (int left = 2 * addressCount + 1; left > 0; --left) {
                          sum += draw(addressCount);
                      }
                      return sum;
                  })));
    table.add(row(QStringLiteral("step draws 2n+1, wrong type (cache on trial)"),
                  timed(repetitions, [&] { return drawsAsToday(today, wrongType); }),
                  timed(repetitions, [&] { return drawsWithCache(trial, wrongType); })));
    table.add(row(QStringLiteral("step draws 2n+1, last prefix (cache on trial)"),
                  timed(repetitions, [&] { return drawsAsToday(today, lastExcluded); }),
                  timed(repetitions, [&] { return drawsWithCache(trial, lastExcluded); })));

    // What each tick does before its first read: the settings out of the dialog, the filter.
    MemoEdit memo;
    memo.setText(settings.excludedPrefixes.join(QStringLiteral("\r\n")));
    table.add(row(QStringLiteral("tick: prefixes from the memo + filter built"),
                  timed(repetitions,
                        [&] {
                            const LinkWalk::Settings read { site, settings.allowedTypes,
                                                            ListEntries::all(memo.text()) };
                            return LinkWalk::LinkFilter(read, current).excluded(u"x") ? 1 : 0;
                        }),
                  timed(repetitions, [&] {
                      const LinkWalk::Settings read { site, settings.allowedTypes,
                                                      ListEntries::all(memo.text()) };
                      return FastLinkFilter(read, current).prefixCount();
                  })));

    table.print(QStringLiteral("Link tests alone (%1 runs each; trial = bench/FastLinkFilter)")
                    .arg(repetitions));
    QTextStream(stdout) << (same ? "Verdicts of the trial filter: identical on the check set.\n"
                                 : "Verdicts of the trial filter: DIFFERENT (see above).\n");
    return same;
}

} // namespace FilterBench
