/*
 * Records each command in a list or counter and leaves the events to the test, except for the
 * start that navigate() and refresh() raise themselves. Link reads pass straight to the page
 * member, whose fault switches therefore apply here too.
 */
#include "FakeBrowser.h"

#include "core/OperationError.h"

void FakeBrowser::navigate(const QString &address)
{
    // Recorded before the signal, so a slot that reacts to the start already finds the address.
    navigations.append(address);
    if (startOnNavigate) {
        emit navigationStarted(NavigationCause::Requested);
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
    if (startOnNavigate) {
        emit navigationStarted(NavigationCause::Requested);
    }
}

void FakeBrowser::stop()
{
    ++stops;
}

void FakeBrowser::readLinkCount(LinkCountHandler handler)
{
    page.readLinkCount(std::move(handler));
}

void FakeBrowser::readLinks(const QList<int> &indexes, LinksHandler handler)
{
    page.readLinks(indexes, std::move(handler));
}

void FakeBrowser::readAllLinks(LinksHandler handler)
{
    page.readAllLinks(std::move(handler));
}

#include "moc_FakeBrowser.cpp"
