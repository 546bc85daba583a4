#include "FakeBrowser.h"

#include "core/OperationError.h"

#include <QTimer>

void FakeBrowser::navigate(const QString &address)
{
    navigations.append(address);
    if (startOnNavigate) {
        emit navigationStarted();
    }
}

void FakeBrowser::goBack()
{
    throw OperationError(QStringLiteral("Erreur non spécifiée"));
}

void FakeBrowser::goForward()
{
    throw OperationError(QStringLiteral("Erreur non spécifiée"));
}

void FakeBrowser::refresh()
{
    ++refreshes;
    emit navigationStarted();
}

void FakeBrowser::stop()
{
    ++stops;
}

void FakeBrowser::readLinkCount(LinkCountHandler handler)
{
    ++linkReads;
    const std::optional<int> count = links ? std::optional<int>(int(links->size())) : std::nullopt;
    QTimer::singleShot(0, this, [handler, count] { handler(count); });
}

void FakeBrowser::readLinks(const QList<int> &indexes, LinksHandler handler)
{
    ++linkReads;
    std::optional<QStringList> result;
    if (links) {
        result.emplace();
        for (const int index : indexes) {
            if (index < 0 || index >= links->size()) {
                break;
            }
            result->append(links->at(index));
        }
    }
    QTimer::singleShot(0, this, [handler, result] { handler(result); });
}

void FakeBrowser::readAllLinks(LinksHandler handler)
{
    ++linkReads;
    QTimer::singleShot(0, this, [handler, result = links] { handler(result); });
}
