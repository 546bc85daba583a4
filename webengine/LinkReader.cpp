/*
 * Turns each request for links into a script call in the page and hands the caller's handler the
 * decoded result, or nothing when the read fails. A read waits in m_pendingReads under its own id,
 * and whichever comes first, the engine's answer, the timeout or failPending(), takes it out, so a
 * handler runs at most once.
 */
#include "LinkReader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace {

// The link-reading function, called with what to read (see LinkList.js).
QString linkListScript(const QJsonValue &wanted)
{
    static const QString function = [] {
        QFile file(QStringLiteral(":/webengine/LinkList.js"));
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }();
    // Indexes 3 and 17 become the argument [3,17]. A QJsonDocument holds only an array or an
    // object, so a word is quoted by hand, without escaping: pass plain words only.
    const QString argument = wanted.isArray()
        ? QString::fromUtf8(QJsonDocument(wanted.toArray()).toJson(QJsonDocument::Compact))
        : u'"' + wanted.toString() + u'"';
    return function + u'(' + argument + u')';
}

std::optional<QStringList> toAddressList(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantList) {
        return std::nullopt;
    }
    QStringList addresses;
    const QVariantList items = value.toList();
    addresses.reserve(items.size());
    for (const QVariant &item : items) {
        // One odd item fails the whole list: callers match addresses to the indexes they asked for
        // by position, so skipping it would shift the rest.
        if (item.typeId() != QMetaType::QString) {
            return std::nullopt;
        }
        addresses.append(item.toString());
    }
    return addresses;
}

} // namespace

LinkReader::LinkReader(QObject *parent)
    : QObject(parent)
{ }

LinkReader::~LinkReader()
{
    // Handlers may belong to objects that are going away with us: answer none of them.
    m_pendingReads.clear();
}

void LinkReader::setRendererLostCheck(std::function<bool()> rendererLost)
{
    m_rendererLost = std::move(rendererLost);
}

void LinkReader::readLinkCount(LinkSource::LinkCountHandler handler)
{
    read(QStringLiteral("count"), [handler = std::move(handler)](const QVariant &result) {
        bool ok = false;
        const int count = result.toInt(&ok);
        handler(ok && result.isValid() ? std::optional<int>(count) : std::nullopt);
    });
}

void LinkReader::readLinks(const QList<int> &indexes, LinkSource::LinksHandler handler)
{
    QJsonArray wanted;
    for (const int index : indexes) {
        wanted.append(index);
    }
    read(wanted, [handler = std::move(handler)](const QVariant &result) {
        handler(toAddressList(result));
    });
}

void LinkReader::readAllLinks(LinkSource::LinksHandler handler)
{
    read(QStringLiteral("all"), [handler = std::move(handler)](const QVariant &result) {
        handler(toAddressList(result));
    });
}

void LinkReader::read(const QJsonValue &wanted, std::function<void(const QVariant &)> handler)
{
    if (!m_page || (m_rendererLost && m_rendererLost())) {
        // Answered from the event loop, so that a handler never runs inside the call that asked
        // for the read.
        QTimer::singleShot(0, this, [handler = std::move(handler)] { handler(QVariant()); });
        return;
    }
    const quint64 id = m_nextReadId++;
    // The renderer's process and the navigation count are those at sending time;
    // handleUnanswered() compares them with the current ones.
    m_pendingReads.insert(id, { std::move(handler), m_page->renderProcessPid(), m_navigations });
    QTimer::singleShot(m_timeoutMs, this, [this, id] { handleUnanswered(id); });
    m_page->runJavaScript(linkListScript(wanted), QWebEngineScript::ApplicationWorld,
                          [guard = QPointer<LinkReader>(this), id](const QVariant &result) {
                              if (guard) {
                                  guard->answer(id, result);
                              }
                          });
}

void LinkReader::answer(quint64 id, const QVariant &result)
{
    // Cleared before the lookup: even an answer that comes after its read timed out shows that the
    // renderer responds again.
    m_silentRendererPid = 0;
    // An id already taken yields an entry with an empty handler, so a late answer goes no further.
    if (const auto pending = m_pendingReads.take(id); pending.handler) {
        pending.handler(result);
    }
}

void LinkReader::handleUnanswered(quint64 id)
{
    const auto pending = m_pendingReads.take(id);
    if (!pending.handler) {
        return;
    }
    // A read that a navigation overtook was lost with its document, not to a renderer that
    // stopped answering; and the renderer that got it may since have been replaced.
    if (pending.navigationsBefore == m_navigations && m_page
        && pending.rendererPid == m_page->renderProcessPid()) {
        m_silentRendererPid = pending.rendererPid;
    }
    // Called last, so the handler already sees the updated silentRendererPid().
    pending.handler(QVariant());
}

void LinkReader::failPending()
{
    // Emptied at once, so answers and timeouts still to come for these reads find nothing to call.
    const auto pending = std::exchange(m_pendingReads, {});
    for (const auto &read : pending) {
        QTimer::singleShot(0, this, [handler = read.handler] { handler(QVariant()); });
    }
}

#include "moc_LinkReader.cpp"
