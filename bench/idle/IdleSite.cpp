/*
 * Serves generated pages under one route per label and emits a signal for each GET of a valid
 * page, which is how a round learns that a walker has stepped. The constructor registers the
 * routes; each request then has its page name checked and its page built from the number alone, so
 * no page is stored.
 */
#include "IdleSite.h"

namespace {

constexpr int linksPerPage = 10;
constexpr int pageCount = 1000;

QByteArray pageOf(const QString &label, int number)
{
    QByteArray html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Page "
        + QByteArray::number(number) + "</title></head><body><h1>Page " + QByteArray::number(number)
        + "</h1><p>Une page qui ne bouge pas, pour un programme qui attend.</p>\n";
    for (int link = 1; link <= linksPerPage; ++link) {
        // Numbers wrap around, so there is no last page: page 995 links to 996 through 999, then
        // to 0 through 5.
        const QByteArray next = QByteArray::number((number + link) % pageCount);
        html += "<a href=\"/" + label.toUtf8() + "/" + next + ".htm\">Page " + next + "</a>\n";
    }
    return html + "</body></html>\n";
}

} // namespace

IdleSite::IdleSite(const QStringList &labels, QObject *parent)
    : QObject(parent)
    , m_server(QString())
{
    for (const QString &label : labels) {
        m_server.addRoute(label + u'/', [this, label](const LocalHttpServer::Request &request) {
            return answer(label, request);
        });
    }
}

QString IdleSite::baseUrl(const QString &label) const
{
    return m_server.url(label + u'/');
}

QString IdleSite::firstPage(const QString &label) const
{
    return m_server.url(label + QStringLiteral("/0.htm"));
}

std::optional<LocalHttpServer::Reply> IdleSite::answer(const QString &label,
                                                       const LocalHttpServer::Request &request)
{
    // Skips the label and its slash: for the label a, the path a/12.htm leaves 12.htm, which then
    // gives 12.
    const QString name = request.path.mid(label.size() + 1);
    bool numeric = false;
    const int number = name.chopped(name.endsWith(QStringLiteral(".htm")) ? 4 : 0).toInt(&numeric);
    if (!name.endsWith(QStringLiteral(".htm")) || !numeric || number < 0 || number >= pageCount) {
        return std::nullopt;
    }
    // Emitted before the reply is returned, so a directly connected slot runs first.
    if (request.method == "GET") {
        emit pageAsked(label);
    }
    return LocalHttpServer::Reply { 200, "text/html; charset=utf-8", pageOf(label, number),
                                    "Cache-Control: no-store\r\n" };
}

#include "moc_IdleSite.cpp"
