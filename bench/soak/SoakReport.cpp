/*
 * Formats the result of a finished run as text, from the settings and page gaps through CPU time
 * to memory. The memory figures come from two lists: marks, which markAfter searches by page count
 * for the single lines, and samples, which writeSpans groups by page count for the statistics.
 * format writes the sections in order and leaves the result unchanged, so the helpers can hand out
 * pointers into its lists.
 */
#include "SoakReport.h"

#include "SoakRun.h"

#include <QMap>
#include <QTextStream>
#include <algorithm>

namespace SoakReport {
namespace {

constexpr int gapsShown = 8;
// Serves as the interval between the memory lines, the width of the sample spans and the point the
// end is compared with. The titles that say "50 pages" are plain text and have to follow it.
constexpr int markStep = 50;

struct Gap
{
    qint64 lengthMs = 0;
    qint64 fromMs = 0;
    QString pageBefore;
};

double megabytes(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

// Between two page requests, and from the last one to the end of the run.
QList<Gap> gapsOf(const SoakResult &result)
{
    // Each page opens one gap, so there are as many gaps as pages, and none without pages. Pages
    // at 1000 and 2500 ms in a run ending at 9000 ms give 1500 and 6500.
    QList<Gap> gaps;
    const QList<PageRequest> &pages = result.pages;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const qint64 next = i + 1 < pages.size() ? pages.at(i + 1).atMs : result.endMs;
        gaps.append({ next - pages.at(i).atMs, pages.at(i).atMs, pages.at(i).path });
    }
    // Longest first, so that format can take the top of the list.
    std::sort(gaps.begin(), gaps.end(),
              [](const Gap &a, const Gap &b) { return a.lengthMs > b.lengthMs; });
    return gaps;
}

// The walker's own process: what the page on screen sways least.
ProcessTree::Process walkerOf(const MemoryMark &mark)
{
    for (const ProcessTree::Process &process : mark.sample.processes) {
        if (process.kind == QStringLiteral("walker")) {
            return process;
        }
    }
    // A sample may lack the walker if its figures could not be read; the zeros then show as 0.0
    // MB.
    return {};
}

// The widths must match those of the heading line in format, or the columns no longer line up. A
// negative width aligns to the left.
QString memoryLine(const QString &title, const MemoryMark &mark)
{
    const ProcessTree::Process walker = walkerOf(mark);
    return QStringLiteral("  %1 %2 %3 %4 %5 %6 %7 %8\n")
        .arg(title, -22)
        .arg(mark.pages, 6)
        .arg(double(mark.atMs) / 1000.0, 8, 'f', 1)
        .arg(megabytes(mark.sample.rssBytes), 9, 'f', 1)
        .arg(megabytes(mark.sample.pssBytes), 9, 'f', 1)
        .arg(mark.sample.cpuSeconds, 8, 'f', 1)
        .arg(megabytes(walker.rssBytes), 10, 'f', 1)
        .arg(megabytes(walker.pssBytes), 10, 'f', 1);
}

// Takes the list by value, as it has to sort it. With an even count the upper of the two middle
// values is returned: 1, 2, 3, 4 gives 3.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

// A single sample mostly tells how large the page on screen is; the low and the median of all
// samples over a span of pages show whether the memory creeps up underneath.
void writeSpans(QTextStream &out, const SoakResult &result)
{
    QMap<int, QList<const MemoryMark *>> spans;
    for (const MemoryMark &sample : result.samples) {
        // Integer division picks the span: 49 pages fall in 0, 50 in 1 and 120 in 2, shown as
        // 100-149. The map keeps the spans in page order.
        spans[sample.pages / markStep].append(&sample);
    }
    out << "all samples by span of " << markStep
        << " pages (MB): PSS min / median / max, RSS min / median, walker PSS median\n";
    // A span exists only once a sample was put in it, so the minimum and maximum below have an
    // element to point to.
    for (auto it = spans.cbegin(); it != spans.cend(); ++it) {
        QList<double> pss;
        QList<double> rss;
        QList<double> walkerPss;
        for (const MemoryMark *sample : *it) {
            pss.append(megabytes(sample->sample.pssBytes));
            rss.append(megabytes(sample->sample.rssBytes));
            walkerPss.append(megabytes(walkerOf(*sample).pssBytes));
        }
        out << QStringLiteral("  pages %1-%2 %3 samples: %4 %5 %6 | %7 %8 | %9\n")
                   .arg(it.key() * markStep, 4)
                   .arg(it.key() * markStep + markStep - 1, -4)
                   .arg(pss.size(), 4)
                   .arg(*std::min_element(pss.cbegin(), pss.cend()), 7, 'f', 1)
                   .arg(median(pss), 7, 'f', 1)
                   .arg(*std::max_element(pss.cbegin(), pss.cend()), 7, 'f', 1)
                   .arg(*std::min_element(rss.cbegin(), rss.cend()), 7, 'f', 1)
                   .arg(median(rss), 7, 'f', 1)
                   .arg(median(walkerPss), 7, 'f', 1);
    }
}

// The first mark taken after that many pages were shown.
const MemoryMark *markAfter(const SoakResult &result, int pages)
{
    // Takes the first match in list order, so the marks must be in order of rising page count. A
    // mark at 52 pages answers for 50; a count the run did not reach gives null.
    for (const MemoryMark &mark : result.marks) {
        if (mark.pages >= pages) {
            return &mark;
        }
    }
    return nullptr;
}

} // namespace

// The result must hold at least one mark, because the last one is taken as the state at the end of
// the run.
QString format(const SoakResult &result)
{
    QString text;
    QTextStream out(&text);
    const SoakOptions &options = result.options;
    out << "== soak: " << options.label << " ==\n"
        << "walker:   " << options.walkerPath
        << (options.runsProgram ? " (program)" : " (bare walker)") << '\n'
        << "site:     " << options.siteRoot << ", start " << options.startPath << ", base "
        << result.baseUrl << '\n'
        << "delay:    " << options.delaySeconds << " s, run " << double(result.endMs) / 1000.0
        << " s" << (result.walkerEndedEarly ? " (THE WALKER ENDED BEFORE THE TIME WAS UP)" : "")
        << '\n'
        << "pages:    " << result.pages.size() << " page requests (" << result.requests
        << " requests in all)\n";

    const QList<Gap> gaps = gapsOf(result);
    // Strictly longer: a gap of exactly 60000 ms is not a give-up. The last gap, up to the end of
    // the run, is counted like the others.
    const auto giveUps = std::count_if(gaps.begin(), gaps.end(),
                                       [](const Gap &gap) { return gap.lengthMs > giveUpMs; });
    out << "give-ups: " << giveUps << " gaps over " << giveUpMs / 1000 << " s\n"
        << "longest gaps between page requests (s, at s, page before):\n";
    for (qsizetype i = 0; i < std::min<qsizetype>(gapsShown, gaps.size()); ++i) {
        const Gap &gap = gaps.at(i);
        out << QStringLiteral("  %1 %2  %3\n")
                   .arg(double(gap.lengthMs) / 1000.0, 7, 'f', 1)
                   .arg(double(gap.fromMs) / 1000.0, 7, 'f', 1)
                   .arg(gap.pageBefore);
    }

    const MemoryMark &end = result.marks.constLast();
    // The share is CPU time over run time: 30 s of CPU in a run of 60000 ms is 50 %. It can pass
    // 100, since the processes may run on several cores at once.
    out << "cpu:      " << QString::number(end.sample.cpuSeconds, 'f', 1)
        << " s (utime+stime of the walker and its children, "
        << QString::number(100.0 * end.sample.cpuSeconds / (double(result.endMs) / 1000.0), 'f', 0)
        << " % of one core)\n";

    out << "memory (MB, summed over the walker's processes):\n"
        << QStringLiteral("  %1 %2 %3 %4 %5 %6 %7 %8\n")
               .arg(QString(), -22)
               .arg(QStringLiteral("pages"), 6)
               .arg(QStringLiteral("at s"), 8)
               .arg(QStringLiteral("RSS"), 9)
               .arg(QStringLiteral("PSS"), 9)
               .arg(QStringLiteral("cpu s"), 8)
               .arg(QStringLiteral("walker RSS"), 10)
               .arg(QStringLiteral("walker PSS"), 10);
    // A run that ended before 50 pages has no such mark and goes without this line.
    if (const MemoryMark *fifty = markAfter(result, markStep)) {
        out << memoryLine(QStringLiteral("after 50 pages"), *fifty);
    }
    out << memoryLine(QStringLiteral("end"), end)
        << memoryLine(QStringLiteral("peak RSS"), result.peakRss)
        << memoryLine(QStringLiteral("peak PSS"), result.peakPss);
    // Shows growth as a ratio: 300 MB at the end against 200 MB after 50 pages gives 1.50. The
    // test of the RSS keeps an empty sample from being the divisor.
    if (const MemoryMark *fifty = markAfter(result, markStep);
        fifty && fifty->sample.rssBytes > 0) {
        out << "  end / after 50 pages: RSS "
            << QString::number(double(end.sample.rssBytes) / double(fifty->sample.rssBytes), 'f', 2)
            << ", PSS "
            << QString::number(double(end.sample.pssBytes) / double(fifty->sample.pssBytes), 'f', 2)
            << '\n';
    }

    out << "every " << markStep << " pages:\n";
    // Ends when no mark has that many pages, or at the end mark, which already has its line above.
    // Comparing addresses works because both point into the same list. If marks lie more than a
    // step apart, one mark can appear under several titles.
    for (int pages = markStep; const MemoryMark *mark = markAfter(result, pages);
         pages += markStep) {
        if (mark == &end) {
            break;
        }
        out << memoryLine(QStringLiteral("after %1 pages").arg(pages), *mark);
    }
    // Counts asked for beyond the pages walked are left out. Here the end mark may appear again.
    for (const int pages : options.reportedPageCounts) {
        if (const MemoryMark *mark = markAfter(result, pages)) {
            out << memoryLine(QStringLiteral("asked: after %1 pages").arg(pages), *mark);
        }
    }

    writeSpans(out, result);

    out << "at the end, by process kind (count, RSS MB, PSS MB):\n";
    QMap<QString, ProcessTree::Process> kinds;
    QMap<QString, int> counts;
    for (const ProcessTree::Process &process : end.sample.processes) {
        // A kind seen for the first time starts from a Process of zeros. Only the sums and the
        // kind, as the key, are used; the pid in it stays 0.
        ProcessTree::Process &sum = kinds[process.kind];
        sum.rssBytes += process.rssBytes;
        sum.pssBytes += process.pssBytes;
        ++counts[process.kind];
    }
    // Both maps were filled with the same keys, so the count is there for each kind; the rows come
    // out sorted by kind name.
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it) {
        out << QStringLiteral("  %1 %2 %3 %4\n")
                   .arg(it.key(), -14)
                   .arg(counts.value(it.key()), 3)
                   .arg(megabytes(it->rssBytes), 9, 'f', 1)
                   .arg(megabytes(it->pssBytes), 9, 'f', 1);
    }
    return text;
}

} // namespace SoakReport
