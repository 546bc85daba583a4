// The report's own work per page, measured from inside: the walk's events of one page (its start,
// two script errors, a refusal, its completion and the step that leaves it) through the page
// records, the tally and the JSON Lines report, into a file. Also the resident memory after
// 1,000 and after 10,000 pages, on as many distinct addresses and on 50 addresses in turn: the
// report keeps nothing per page, the tally one entry per distinct address.
//   bench_report [PAGES]
#include "report/JsonLinesReport.h"
#include "report/PageRecord.h"
#include "report/RunTally.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

namespace {

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}

void runPages(int pages, int distinct, const QString &path)
{
    WalkEvents events;
    PageRecorder recorder(&events);
    RunTally tally(&recorder, FailOn {});
    JsonLinesReport report(path, &recorder);
    QElapsedTimer clock;
    clock.start();
    const long before = residentKiB();
    for (int i = 0; i < pages; ++i) {
        const QString url
            = QStringLiteral("http://127.0.0.1:8080/section/page-%1.htm").arg(i % distinct);
        emit events.pageStarted(PageCause::Step);
        emit events.scriptErrorReported({ QStringLiteral("Uncaught TypeError: x is undefined"),
                                          QStringLiteral("http://127.0.0.1:8080/app.js"), 12 });
        PageShown shown;
        shown.load
            = { url, url, QStringLiteral("Une page du site"), PageOutcome::Loaded, 0, {}, 120 };
        shown.cause = PageCause::Step;
        shown.step = i;
        shown.referrerUrl = QStringLiteral("http://127.0.0.1:8080/");
        emit events.pageShown(shown);
        emit events.requestRefused({ RefusalKind::Dialog, url, QStringLiteral("alert") });
        emit events.stepTaken({ i + 1, url, url, 1000, 3, {} });
    }
    recorder.finish();
    const double perPageUs = clock.nsecsElapsed() / 1000.0 / pages;
    QTextStream(stdout) << QStringLiteral("%1 pages, %2 distinct addresses: %3 us per page, "
                                          "resident memory %4 KiB -> %5 KiB\n")
                               .arg(pages)
                               .arg(tally.distinctAddresses())
                               .arg(perPageUs, 0, 'f', 1)
                               .arg(before)
                               .arg(residentKiB());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int pages = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    QTemporaryDir folder;
    for (const int count : { pages / 10, pages }) {
        runPages(count, 50, folder.filePath(QStringLiteral("few.jsonl")));
        runPages(count, count, folder.filePath(QStringLiteral("all.jsonl")));
    }
    return 0;
}
