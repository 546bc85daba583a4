/*
 * Appends JSON objects, one a line, to a file or to the standard output. The constructor opens the
 * target and subscribes to the recorder; from then on each finished record goes through
 * pageLine(), which builds the object, and writeLine(), which serialises it. Nothing here checks
 * the order of calls: the owner must call writeRun() before the first page is recorded and
 * writeEnd() after the last. Titles, addresses and error texts are cleaned while the object is
 * built, so writeLine() takes it as it stands.
 */
#include "JsonLinesReport.h"

#include "PageRecord.h"
#include "core/CoreLog.h"
#include "core/OperationError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>

namespace {

// The address fields of the run line and the page lines come through here, so the rule that they
// carry no user-info rests on addressForLog().
QString cleanAddress(const QString &address)
{
    return JsonLinesReport::cleaned(addressForLog(address));
}

QJsonArray cleanedList(const QStringList &texts)
{
    QJsonArray list;
    for (const QString &text : texts) {
        list.append(JsonLinesReport::cleaned(text));
    }
    return list;
}

// Qt writes no offset for a plain local time. Converted to a fixed offset, 14:05 in a zone two
// hours ahead of UTC ends in "+02:00", and the instant stays readable elsewhere.
QString timeText(const QDateTime &time)
{
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

} // namespace

JsonLinesReport::JsonLinesReport(const QString &path, PageRecorder *recorder)
    : QObject(recorder)
{
    // Append keeps the runs already in the file.
    constexpr auto mode = QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered;
    bool opened = false;
    if (path == QLatin1String("-")) {
        // QFile does not close a handle it was given, so stdout stays usable after the report is
        // gone.
        opened = m_file.open(stdout, mode);
    } else {
        m_file.setFileName(path);
        opened = m_file.open(mode);
    }
    // Thrown before the connection below, so the recorder never calls a report without a file.
    if (!opened) {
        throw OperationError(QStringLiteral("Impossible d'ouvrir le rapport « %1 » : %2")
                                 .arg(path, m_file.errorString()));
    }
    connect(recorder, &PageRecorder::pageRecorded, this,
            [this](const PageRecord &record) { writeLine(pageLine(record)); });
}

QString JsonLinesReport::cleaned(const QString &text)
{
    return withoutControlCharacters(text);
}

void JsonLinesReport::writeRun(const Run &run)
{
    // The seed is widened to qint64 because a quint32 above 2147483647 would turn negative as an
    // int.
    writeLine({ { "type", "run" },
                { "version", run.version },
                { "start", timeText(run.start) },
                { "mode", run.mode },
                { "seed", qint64(run.seed) },
                { "base_url", cleanAddress(run.baseUrl) },
                { "delay", cleaned(run.delay) },
                { "types", cleanedList(run.types) },
                { "exclusions", cleanedList(run.exclusions) } });
}

void JsonLinesReport::writeEnd(const End &end)
{
    writeLine({ { "type", "end" },
                { "end", timeText(end.end) },
                { "reason", end.reason },
                { "pages", end.pages },
                { "distinct_addresses", end.distinctAddresses },
                { "broken_pages", end.brokenPages },
                { "script_errors", end.scriptErrors },
                { "status", end.status } });
}

// Keys without a known value are left out rather than written empty: "fallback", "status",
// "error", "links" and "draws". "script_errors" and "refused" are always there, if need be as
// empty arrays.
QJsonObject JsonLinesReport::pageLine(const PageRecord &record)
{
    const PageShown &shown = record.shown;
    const PageLoad &load = shown.load;
    QJsonObject line { { "type", "page" },
                       { "time", timeText(record.shownAt) },
                       { "step", shown.step },
                       { "cause", pageCauseName(shown.cause) },
                       { "requested", cleanAddress(load.requestedUrl) },
                       { "url", cleanAddress(load.reachedUrl) },
                       { "referrer", cleanAddress(shown.referrerUrl) },
                       { "title", cleaned(load.title) },
                       { "outcome", outcomeName(load.outcome) },
                       { "load_ms", load.loadMs },
                       { "script_error_count", record.scriptErrorCount } };
    if (shown.fallback) {
        line.insert("fallback", fallbackReasonName(*shown.fallback));
    }
    // A page that loaded carries no status: none is written rather than a guessed 200.
    if (load.httpStatus != 0) {
        line.insert("status", load.httpStatus);
    }
    if (!load.errorText.isEmpty()) {
        line.insert("error", cleaned(load.errorText));
    }
    QJsonArray errors;
    // The recorder keeps the first 10 errors but counts them all: with 12 errors this array has 10
    // entries and "script_error_count" says 12.
    for (const ScriptError &error : record.scriptErrors) {
        errors.append(QJsonObject { { "message", cleaned(error.message) },
                                    { "source", cleanAddress(error.source) },
                                    { "line", error.line } });
    }
    line.insert("script_errors", errors);
    // Set with the draws when a step read the page's links; a missing key therefore means unread,
    // not zero links.
    if (record.linkCount) {
        line.insert("links", *record.linkCount);
        line.insert("draws", record.draws.value_or(0));
    }
    QJsonArray refusals;
    for (const Refusal &refusal : record.refusals) {
        QJsonObject item { { "kind", refusalKindName(refusal.kind) },
                           { "address", cleanAddress(refusal.address) } };
        if (!refusal.detail.isEmpty()) {
            item.insert("detail", cleaned(refusal.detail));
        }
        refusals.append(item);
    }
    line.insert("refused", refusals);
    return line;
}

void JsonLinesReport::writeLine(const QJsonObject &line)
{
    // Compact output has no line breaks, and those inside strings are escaped, so the one appended
    // here is the line's only one. QJsonObject sorts its keys: readers must not expect "type"
    // first.
    QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact);
    bytes.append('\n');
    // Unbuffered: the line reaches the file now, whole, in one write.
    m_file.write(bytes);
}

#include "moc_JsonLinesReport.cpp"
