/*
 * Serves link pages built on demand from their own path, and logs per run when each page and each
 * load event was asked for. Both routes end in answer(), which reads run, links and step out of
 * the path, appends to m_log, emits logged and then returns the reply. The html from page()
 * carries the script whose beacon comes back through the same answer() as a load event.
 */
#include "GeneratedSite.h"

#include <QRegularExpression>

namespace {

// Paths are matched without their leading slash: r3/n10/2/0.htm captures run 3, 10 links, step 2
// and index 0.
const QRegularExpression pagePath(QStringLiteral(R"(^r(\d+)/n(\d+)/(\d+)/(\d+)\.htm$)"));
const QRegularExpression
    loadEventPath(QStringLiteral(R"(^loaded/r(\d+)/n(\d+)/(\d+)/(\d+)\.htm$)"));
const QByteArray uncached = "Cache-Control: no-store\r\n";

} // namespace

GeneratedSite::GeneratedSite(QObject *parent)
    : QObject(parent)
    , m_server(QString())
{
    const auto route = [this](const LocalHttpServer::Request &request) { return answer(request); };
    m_server.addRoute(QStringLiteral("r"), route);
    m_server.addRoute(QStringLiteral("loaded/"), route);
}

QString GeneratedSite::pageUrl(int run, int links, int step, int index) const
{
    return m_server.url(
        QStringLiteral("r%1/n%2/%3/%4.htm").arg(run).arg(links).arg(step).arg(index));
}

QByteArray GeneratedSite::page(int run, int links, int step)
{
    const QByteArray folder = "/r" + QByteArray::number(run) + "/n" + QByteArray::number(links)
        + "/" + QByteArray::number(step + 1) + "/";
    QByteArray html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Step "
        + QByteArray::number(step)
        + "</title><script>addEventListener('load', function () {"
          " navigator.sendBeacon('/loaded' + location.pathname); });</script></head><body>\n";
    // Each link costs 20 bytes of markup, the folder and the index twice, so 32 leaves room for
    // indexes of up to six digits.
    html.reserve(html.size() + qsizetype(links) * (folder.size() + 32));
    for (int i = 0; i < links; ++i) {
        const QByteArray index = QByteArray::number(i);
        html += "<a href=\"" + folder + index + ".htm\">" + index + "</a>\n";
    }
    html += "</body></html>\n";
    return html;
}

std::optional<LocalHttpServer::Reply> GeneratedSite::answer(const LocalHttpServer::Request &request)
{
    const auto pageMatch = pagePath.match(request.path);
    const auto loadEventMatch = loadEventPath.match(request.path);
    // Both patterns number their captures alike, so the code below reads either match.
    const auto &match = pageMatch.hasMatch() ? pageMatch : loadEventMatch;
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const Request logged { request.receivedNs, pageMatch.hasMatch() ? Kind::Page : Kind::LoadEvent,
                           match.captured(1).toInt(), match.captured(3).toInt() };
    m_log[logged.run].append(logged);
    emit this->logged(logged);
    if (logged.kind == Kind::LoadEvent) {
        return LocalHttpServer::Reply { 204, {}, {}, uncached };
    }
    return LocalHttpServer::Reply { 200, "text/html; charset=utf-8",
                                    page(logged.run, match.captured(2).toInt(), logged.step),
                                    uncached };
}

#include "moc_GeneratedSite.cpp"
