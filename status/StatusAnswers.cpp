/*
 * Turns a request into a complete answer: access is checked first, then the method, then the path
 * picks the HTML page, JSON, metrics or picture. The snapshot is taken once per request and the
 * health judged from it, so the parts of one answer agree with each other. The picture comes from
 * its own source and may be newer than the snapshot. The constructor prepares the content security
 * policy from the page's style, and page() sends both.
 */
#include "StatusAnswers.h"

#include "MetricsText.h"
#include "ProcessFigures.h"
#include "ScreenPicture.h"
#include "SnapshotBox.h"
#include "WalkHealth.h"
#include "core/CoreLog.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString isoTime(const QDateTime &time)
{
    // Qt writes a local time in ISO form without its offset. Converting to a fixed offset first
    // makes it explicit, as in 12:00:00+02:00, so that a reader elsewhere can place it.
    return time.isValid() ? time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate)
                          : QString();
}

QJsonValue isoOrNull(const QDateTime &time)
{
    return time.isValid() ? QJsonValue(isoTime(time)) : QJsonValue(QJsonValue::Null);
}

QString frenchTime(const QDateTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                          : QStringLiteral("jamais");
}

// A mode other than the two tested here is shown as the ordinary one.
QString frenchMode(const QString &mode)
{
    if (mode == QLatin1String("kiosk")) {
        return QStringLiteral("borne");
    }
    return mode == QLatin1String("bounded") ? QStringLiteral("promenade bornée")
                                            : QStringLiteral("ordinaire");
}

StatusAnswers::Answer plain(int status, const char *text)
{
    return { status, "text/plain; charset=utf-8", QByteArray(text) + '\n', {} };
}

QString shownUrl(const StatusSnapshot &snapshot)
{
    if (!snapshot.page) {
        return QString();
    }
    const PageLoad &load = snapshot.page->load;
    // The address reached, after redirects, is preferred; the requested one stands in when the
    // load reached none.
    return withoutControlCharacters(load.reachedUrl.isEmpty() ? load.requestedUrl
                                                              : load.reachedUrl);
}

} // namespace

namespace StatusJson {

QByteArray health(const WalkHealth &health)
{
    return QJsonDocument(QJsonObject { { "healthy", health.healthy }, { "reason", health.reason } })
               .toJson(QJsonDocument::Compact)
        + '\n';
}

QByteArray status(const StatusSnapshot &snapshot, const WalkHealth &health)
{
    QJsonObject page;
    if (snapshot.page) {
        const PageLoad &load = snapshot.page->load;
        page = { { "url", shownUrl(snapshot) },
                 { "title", withoutControlCharacters(load.title) },
                 { "outcome", outcomeName(load.outcome) },
                 { "shown_at", isoTime(snapshot.pageShownAt) } };
        // Without a positive status the key is left out altogether, so readers must not expect it
        // on each page.
        if (load.httpStatus > 0) {
            page.insert(QStringLiteral("http_status"), load.httpStatus);
        }
    }
    QJsonArray problems;
    for (const StatusSnapshot::Problem &problem : snapshot.latestProblems) {
        problems.append(QJsonObject { { "time", isoTime(problem.time) },
                                      { "url", withoutControlCharacters(problem.url) },
                                      { "message", withoutControlCharacters(problem.message) } });
    }
    // Before the first page or step, the page and last_step_at are null rather than empty, so a
    // reader can tell "not yet" from a blank value. The key errors is a count, while last_errors
    // lists the latest ones. Numbers converted to double stay exact up to 2^53.
    const QJsonObject status {
        { "version", snapshot.version },
        { "mode", snapshot.mode },
        { "state", health.state },
        { "healthy", health.healthy },
        { "health_reason", health.reason },
        { "page", snapshot.page ? QJsonValue(page) : QJsonValue(QJsonValue::Null) },
        { "last_step_at", isoOrNull(snapshot.lastStepAt) },
        { "steps", snapshot.steps },
        { "pages", snapshot.pagesShown },
        { "errors", double(snapshot.problems) },
        { "delay_seconds", snapshot.delayMs / 1000.0 },
        { "last_errors", problems },
        { "started_at", isoTime(snapshot.startedAt) },
    };
    return QJsonDocument(status).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace StatusJson

const QByteArray &StatusAnswers::pageStyle()
{
    // The hash in the policy is computed over exactly these bytes, and page() puts the same bytes
    // between the style tags. Adding even a space there, and not here, would make browsers refuse
    // the style.
    static const QByteArray style = QByteArrayLiteral(
        "body{font-family:sans-serif;margin:1.5em;color:#222;background:#f4f4f2}"
        "h1{font-size:1.4em;margin:0 0 .6em}"
        "img{max-width:100%;border:1px solid #888;background:#000}"
        "dl{display:grid;grid-template-columns:max-content auto;gap:.3em 1em}"
        "dt{font-weight:bold}dd{margin:0;overflow-wrap:anywhere}"
        ".failing{color:#a00000;font-weight:bold}"
        "table{border-collapse:collapse}td,th{border:1px solid #bbb;padding:.2em .5em;"
        "text-align:left;vertical-align:top;overflow-wrap:anywhere}");
    return style;
}

StatusAnswers::StatusAnswers(const StatusServerSetup &setup, Sources sources)
    : m_access(setup)
    , m_sources(std::move(sources))
{
    const QByteArray styleHash
        = QCryptographicHash::hash(pageStyle(), QCryptographicHash::Sha256).toBase64();
    // With default-src 'none', scripts and whatever else is not named are refused; only images
    // from this server and the one hashed style load. The page also cannot be framed or submit
    // forms. New kinds of content on the page need a directive here.
    m_contentSecurityPolicy = "default-src 'none'; img-src 'self'; style-src 'sha256-" + styleHash
        + "'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
}

StatusAnswers::Answer StatusAnswers::answer(const Request &request) const
{
    // Access comes before method and path, so a refused caller gets the same answer for a known
    // path as for an unknown one: 401 or 421, not 404.
    switch (m_access.check(request.host, request.authorization)) {
    case StatusAccess::Verdict::Allowed:
        break;
    case StatusAccess::Verdict::WrongHost:
        return plain(421, "Misdirected Request");
    case StatusAccess::Verdict::Unauthorized: {
        Answer refused = plain(401, "Unauthorized");
        // This header makes a browser ask for a name and password; the token goes in as the
        // password and the name does not matter.
        refused.headers.append(qMakePair(QByteArray("WWW-Authenticate"),
                                         QByteArray(R"(Basic realm="Flanoir", charset="UTF-8")")));
        return refused;
    }
    }
    // HEAD goes the same way as GET and gets an Answer with its body filled in; leaving the body
    // out of the reply is up to the caller.
    if (request.method != "GET" && request.method != "HEAD") {
        Answer refused = plain(405, "Method Not Allowed");
        refused.headers.append(qMakePair(QByteArray("Allow"), QByteArray("GET, HEAD")));
        return refused;
    }
    // Holding the shared pointer keeps this snapshot alive until the answer is built, even if the
    // window's thread puts in a new one meanwhile.
    const std::shared_ptr<const StatusSnapshot> snapshot = m_sources.snapshots->take();
    // The health is judged at each request against the present steady time instead of being stored
    // in the snapshot.
    const WalkHealth health = WalkHealth::judge(*snapshot, m_sources.steadyNowMs());
    if (request.path == "/") {
        return page(*snapshot, health);
    }
    if (request.path == "/status") {
        return { 200, "application/json", StatusJson::status(*snapshot, health), {} };
    }
    if (request.path == "/health") {
        // The status code carries the verdict as well, so a monitor that looks only at the code
        // needs no JSON.
        return { health.healthy ? 200 : 503, "application/json", StatusJson::health(health), {} };
    }
    if (request.path == "/metrics") {
        // The process figures are read only on this path, so the other answers do not pay for
        // going through /proc.
        return { 200,
                 "text/plain; version=0.0.4; charset=utf-8",
                 MetricsText::write(*snapshot, health, ProcessFigures::read()),
                 {} };
    }
    if (request.path == "/screenshot.png") {
        return screenshot(request.width);
    }
    return plain(404, "Not Found");
}

StatusAnswers::Answer StatusAnswers::screenshot(const QByteArray &width) const
{
    // 0 is what png() takes for full size, so it stands for "no width given" and is refused as a
    // value from outside. A missing or empty width gives full size; 0, -5, abc and numbers too
    // large for an int get 400.
    int maxWidth = 0;
    if (!width.isEmpty()) {
        bool numeric = false;
        maxWidth = width.toInt(&numeric);
        if (!numeric || maxWidth <= 0) {
            return plain(400, "Bad Request: width must be a positive whole number");
        }
    }
    // This may block the server's thread for up to ScreenPicture::waitMs while the window's thread
    // takes a new picture. A missing source and a failed picture both end in the 503 below.
    const QByteArray png = m_sources.picture ? m_sources.picture->png(maxWidth) : QByteArray();
    if (png.isEmpty()) {
        return plain(503, "Service Unavailable: no picture of the screen");
    }
    return { 200, "image/png", png, {} };
}

StatusAnswers::Answer StatusAnswers::page(const StatusSnapshot &snapshot,
                                          const WalkHealth &health) const
{
    // Titles, addresses and messages can come from visited pages, so they pass through here before
    // entering the HTML. Without it, a title holding a tag would become markup.
    const auto escaped
        = [](const QString &text) { return withoutControlCharacters(text).toHtmlEscaped(); };
    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html lang=\"fr\"><head><meta charset=\"utf-8\">"
                           "<meta http-equiv=\"refresh\" content=\"5\">"
                           "<meta name=\"viewport\" content=\"width=device-width\">"
                           "<title>Flanoir — état de l’écran</title><style>");
    html += QString::fromUtf8(pageStyle());
    html += QStringLiteral("</style></head><body><h1>Flanoir — état de l’écran</h1>");
    if (m_sources.picture) {
        // The browser fetches the picture with a second request, which goes through answer() and
        // its access check again. The width only shrinks: a narrower screen is sent at its own
        // size.
        html += QStringLiteral("<p><img src=\"/screenshot.png?width=960\" alt=\"L’écran en ce "
                               "moment\"></p>");
    }
    const QString title = snapshot.page ? snapshot.page->load.title : QString();
    const QString reason = health.frenchReason();
    html += QStringLiteral("<dl><dt>État</dt><dd class=\"%1\">%2</dd>")
                .arg(health.healthy ? QStringLiteral("ok") : QStringLiteral("failing"),
                     escaped(reason.isEmpty()
                                 ? health.frenchState()
                                 : health.frenchState() + QStringLiteral(" : ") + reason));
    // Both texts go into one arg() call, which fills the places in a single pass. With chained
    // calls, a title containing %2 would be taken for a place and swallow the address.
    html += QStringLiteral("<dt>Page affichée</dt><dd>%1<br>%2</dd>")
                .arg(escaped(title.isEmpty() ? QStringLiteral("(sans titre)") : title),
                     escaped(shownUrl(snapshot)));
    html += QStringLiteral("<dt>Dernière étape</dt><dd>%1</dd>")
                .arg(frenchTime(snapshot.lastStepAt));
    // Chaining is harmless here, since a number cannot contain a percent sign that the next call
    // would fill.
    html += QStringLiteral("<dt>Étapes</dt><dd>%1</dd><dt>Pages</dt><dd>%2</dd>"
                           "<dt>Erreurs</dt><dd>%3</dd>")
                .arg(snapshot.steps)
                .arg(snapshot.pagesShown)
                .arg(snapshot.problems);
    html += QStringLiteral("<dt>Délai</dt><dd>%1 s</dd><dt>Version</dt><dd>%2 (%3)</dd></dl>")
                .arg(snapshot.delayMs / 1000.0)
                .arg(escaped(snapshot.version), escaped(frenchMode(snapshot.mode)));
    html += QStringLiteral("<h2>Dernières erreurs</h2>");
    if (snapshot.latestProblems.isEmpty()) {
        html += QStringLiteral("<p>Aucune.</p>");
    } else {
        html += QStringLiteral("<table><tr><th>Heure</th><th>Adresse</th><th>Erreur</th></tr>");
        for (const StatusSnapshot::Problem &problem : snapshot.latestProblems) {
            html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>")
                        .arg(frenchTime(problem.time), escaped(problem.url),
                             escaped(problem.message));
        }
        html += QStringLiteral("</table>");
    }
    html += QStringLiteral("</body></html>\n");
    // The policy goes out with this answer only, the one HTML document. The text is encoded as
    // UTF-8 to match the charset declared in the header and in the page, which its accented
    // letters depend on.
    return { 200,
             "text/html; charset=utf-8",
             html.toUtf8(),
             { { "Content-Security-Policy", m_contentSecurityPolicy } } };
}
