/*
 * Builds one Prometheus text document from a snapshot, a health judgement and a reading of the
 * process figures. A Writer gathers the text: family() writes a metric's HELP and TYPE lines and
 * sample() its values, so a family must be opened before its samples and finished before the next
 * begins, because the format wants a metric's lines in one group. The name is passed to both calls
 * separately and has to match. Nothing is kept from one call of write() to the next.
 */
#include "MetricsText.h"

#include "ProcessFigures.h"
#include "StatusSnapshot.h"
#include "WalkHealth.h"
#include "browser/BrowserEvents.h"

#include <QStringList>

namespace {

// Label values are escaped as the format asks: backslash, double quote and line feed.
QByteArray labelValue(const QString &value)
{
    QByteArray escaped;
    // The escaping can go byte by byte: in UTF-8 the bytes of a non-ASCII character are 0x80 or
    // above, so none can be mistaken for one of the three characters below. The text a"b\c becomes
    // a\"b\\c.
    for (const char c : value.toUtf8()) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '"':
            escaped += "\\\"";
            break;
        case '\n':
            escaped += "\\n";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QByteArray number(double value)
{
    // Fifteen significant digits keep a Unix time with milliseconds whole: 1700000000.123 is
    // written as such, where the default six digits would give 1.7e+09. They also keep 0.1 from
    // showing its binary rounding.
    return QByteArray::number(value, 'g', 15);
}

class Writer
{
public:
    void family(const char *name, const char *type, const char *help)
    {
        m_text += QByteArray("# HELP ") + name + ' ' + help + '\n';
        m_text += QByteArray("# TYPE ") + name + ' ' + type + '\n';
    }
    // The labels come without braces but otherwise finished, as in reason="x". They are written as
    // given, so the caller must already have passed the values through labelValue().
    void sample(const QByteArray &name, double value, const QByteArray &labels = {})
    {
        m_text += name;
        if (!labels.isEmpty()) {
            m_text += '{' + labels + '}';
        }
        m_text += ' ' + number(value) + '\n';
    }
    // One sample per name, every name of the list shown, 0 for those not counted yet.
    void counted(const char *name, const char *label, const QStringList &names,
                 const QMap<QString, quint64> &counts)
    {
        // The known names come first in their own order, then the counted keys that are not among
        // them, so an unforeseen key still gets a sample. With names a, b and counts b=2, c=1 the
        // output is a 0, b 2, c 1.
        QStringList all = names;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (!all.contains(it.key())) {
                all.append(it.key());
            }
        }
        for (const QString &key : std::as_const(all)) {
            // value() gives 0 for a key the map lacks, which is where the zeros of uncounted names
            // come from. A series that starts at 0 lets a rate or increase see its first event.
            sample(name, double(counts.value(key)),
                   QByteArray(label) + "=\"" + labelValue(key) + '"');
        }
    }
    QByteArray text() const { return m_text; }

private:
    QByteArray m_text;
};

// An outcome has to be listed here to be exported at all: writePages() goes through this list and,
// unlike counted(), does not add further keys from the snapshot.
QStringList outcomeNames()
{
    return { outcomeName(PageOutcome::Loaded),       outcomeName(PageOutcome::HttpError),
             outcomeName(PageOutcome::Failed),       outcomeName(PageOutcome::GivenUp),
             outcomeName(PageOutcome::RendererLost), outcomeName(PageOutcome::Interrupted) };
}

// This list fixes the order and the zeros only. A reason left out would still appear through
// counted(), but not before its first count.
QStringList fallbackNames()
{
    return { fallbackReasonName(FallbackReason::NoLinks),
             fallbackReasonName(FallbackReason::NoLinkPassed),
             fallbackReasonName(FallbackReason::LinksUnreadable),
             fallbackReasonName(FallbackReason::AfterDownload),
             fallbackReasonName(FallbackReason::WalkStart) };
}

QStringList refusalNames()
{
    return { refusalKindName(RefusalKind::Download), refusalKindName(RefusalKind::Window),
             refusalKindName(RefusalKind::Dialog), refusalKindName(RefusalKind::Login),
             refusalKindName(RefusalKind::Permission) };
}

// HTTP errors are written only split by status class, with no sample for their total. Summing the
// metric over its labels therefore does not count those pages twice.
void writePages(Writer &out, const StatusSnapshot &snapshot)
{
    out.family("flanoir_pages_total", "counter",
               "Pages shown, by how their load ended (HTTP errors also by status class).");
    const QString httpError = outcomeName(PageOutcome::HttpError);
    for (const QString &outcome : outcomeNames()) {
        if (outcome != httpError) {
            out.sample("flanoir_pages_total", double(snapshot.pagesByOutcome.value(outcome)),
                       "outcome=\"" + labelValue(outcome) + '"');
            continue;
        }
        // This is a copy because the two classes below are inserted into it, and the snapshot is
        // const and may be read by other threads.
        QMap<QString, quint64> classes = snapshot.httpErrorsByClass;
        // Putting back the value just looked up leaves an existing count alone and adds a missing
        // class at 0. From 4xx=3 alone, the samples are 4xx 3 and 5xx 0. Other classes in the map
        // are written too.
        classes.insert(QStringLiteral("4xx"), classes.value(QStringLiteral("4xx")));
        classes.insert(QStringLiteral("5xx"), classes.value(QStringLiteral("5xx")));
        for (auto it = classes.cbegin(); it != classes.cend(); ++it) {
            out.sample("flanoir_pages_total", double(it.value()),
                       "outcome=\"" + labelValue(outcome) + "\",status_class=\""
                           + labelValue(it.key()) + '"');
        }
    }
}

void writeLoadTimes(Writer &out, const StatusSnapshot &snapshot)
{
    out.family("flanoir_page_load_seconds", "histogram",
               "Time from a page's request to the end of its load.");
    // Prometheus' buckets are cumulative: each counts the loads up to its bound, shorter ones
    // included. Nothing is added up here, so the snapshot must hold the counts that way, in the
    // same order as the bounds.
    for (std::size_t i = 0; i < StatusSnapshot::loadBuckets.size(); ++i) {
        out.sample("flanoir_page_load_seconds_bucket", double(snapshot.loadBucketCounts.at(i)),
                   "le=\"" + number(StatusSnapshot::loadBuckets.at(i)) + '"');
    }
    // The format requires the +Inf bucket to equal the _count sample, so both are written from
    // loadCount. Loads longer than the last bound show up only here.
    out.sample("flanoir_page_load_seconds_bucket", double(snapshot.loadCount), "le=\"+Inf\"");
    out.sample("flanoir_page_load_seconds_sum", snapshot.loadSecondsSum);
    out.sample("flanoir_page_load_seconds_count", double(snapshot.loadCount));
}

} // namespace

QByteArray MetricsText::write(const StatusSnapshot &snapshot, const WalkHealth &health,
                              const ProcessFigures &process)
{
    Writer out;
    out.family("flanoir_info", "gauge", "The program's version and mode.");
    // The value is a constant 1; the information is in the labels, which queries can join to other
    // metrics.
    out.sample("flanoir_info", 1,
               "version=\"" + labelValue(snapshot.version) + "\",mode=\""
                   + labelValue(snapshot.mode) + '"');

    out.family("flanoir_steps_total", "counter", "Steps the walk has taken.");
    out.sample("flanoir_steps_total", snapshot.steps);
    writePages(out, snapshot);
    out.family("flanoir_fallbacks_total", "counter", "Steps that went to the base URL, by reason.");
    out.counted("flanoir_fallbacks_total", "reason", fallbackNames(), snapshot.fallbacksByReason);
    out.family("flanoir_refusals_total", "counter", "What pages asked for and were refused.");
    out.counted("flanoir_refusals_total", "kind", refusalNames(), snapshot.refusalsByKind);
    out.family("flanoir_renderer_terminations_total", "counter",
               "Ends of the engine's renderers, by reason.");
    // These reasons are spelled out here and must match the snapshot's keys exactly. A different
    // spelling would give two series, one staying at 0 and one counting.
    out.counted("flanoir_renderer_terminations_total", "reason",
                { QStringLiteral("crashed"), QStringLiteral("killed"), QStringLiteral("abnormal"),
                  QStringLiteral("unresponsive") },
                snapshot.terminationsByReason);
    out.family("flanoir_script_errors_total", "counter",
               "Uncaught exceptions and console errors of the pages.");
    out.sample("flanoir_script_errors_total", double(snapshot.scriptErrors));
    out.family("flanoir_errors_total", "counter", "Errors reported to the person at the screen.");
    out.sample("flanoir_errors_total", double(snapshot.reportedErrors));
    writeLoadTimes(out, snapshot);

    out.family("flanoir_last_step_timestamp_seconds", "gauge",
               "When the walk last stepped, in Unix time; 0 before its first step.");
    // Prometheus takes times in seconds, so the milliseconds become a fraction: 1700000000123 is
    // written as 1700000000.123. The validity test keeps an unset time from being converted.
    out.sample("flanoir_last_step_timestamp_seconds",
               snapshot.lastStepAt.isValid()
                   ? double(snapshot.lastStepAt.toMSecsSinceEpoch()) / 1000.0
                   : 0.0);
    out.family("flanoir_walk_state", "gauge", "The walk's state: 1 for the current one.");
    for (const QString &state : WalkHealth::stateNames()) {
        // One sample per known state, so a change of state moves the 1 from one series to another
        // and leaves no stale 1 behind. The comparison is by name: if health.state is not in
        // stateNames(), they are all 0.
        out.sample("flanoir_walk_state", state == health.state ? 1 : 0,
                   "state=\"" + labelValue(state) + '"');
    }
    out.family("flanoir_healthy", "gauge", "1 when the program does its job, as /health says.");
    out.sample("flanoir_healthy", health.healthy ? 1 : 0);
    out.family("flanoir_delay_seconds", "gauge", "The walk's delay between two steps.");
    out.sample("flanoir_delay_seconds", snapshot.delayMs / 1000.0);

    // The process_ names are those of Prometheus' client libraries, without the program's prefix,
    // so common dashboards find them. Renaming them would break such queries.
    out.family("process_resident_memory_bytes", "gauge", "Resident memory size in bytes.");
    out.sample("process_resident_memory_bytes", double(process.residentBytes));
    out.family("process_cpu_seconds_total", "counter",
               "Total user and system CPU time spent in seconds.");
    out.sample("process_cpu_seconds_total", process.cpuSeconds);
    out.family("process_start_time_seconds", "gauge",
               "Start time of the process since unix epoch in seconds.");
    out.sample("process_start_time_seconds", process.startTimeSeconds);
    out.family("process_open_fds", "gauge", "Number of open file descriptors.");
    out.sample("process_open_fds", process.openFileDescriptors);
    out.family("flanoir_engine_resident_memory_bytes", "gauge",
               "Resident memory of the web engine's processes, summed.");
    // The engine's memory has its own metric and is not added to process_resident_memory_bytes; a
    // query for the whole has to sum the two.
    out.sample("flanoir_engine_resident_memory_bytes", double(process.engineResidentBytes));
    return out.text();
}
