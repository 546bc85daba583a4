#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

// The embedded browser as the program sees it: a few operations and four events.
//
// Events: every navigationStarted() of the main frame is followed by exactly one
// documentComplete(), whether the page loaded, failed (an error page is a completed document),
// was replaced by a newer navigation or lost its renderer; the one exception is a load that
// stop() ended, which completes nothing. Starts that could never complete (frames, moves inside
// the same document) are not reported.
//
// Operations that the browser refuses raise OperationError.
class BrowserControl : public QWidget
{
    Q_OBJECT

public:
    using LinkCountHandler = std::function<void(std::optional<int> count)>;
    using LinksHandler = std::function<void(std::optional<QStringList> addresses)>;

    explicit BrowserControl(QWidget *parent = nullptr) : QWidget(parent) { }

    // An absolute local path opens as a file, an empty address shows a blank page, anything else
    // is read as an address bar reads it ("www.site.com" is http).
    virtual void navigate(const QString &address) = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual void refresh() = 0;
    virtual void stop() = 0;
    // The address of the document on screen, fully encoded as the page's links are.
    virtual QString locationUrl() const = 0;

    // The links of the top-level document, read asynchronously. A handler receives nothing
    // (std::nullopt) when the document has no readable link list. Handlers are always called,
    // exactly once, and never from inside the call that asked.
    virtual void readLinkCount(LinkCountHandler handler) = 0;
    // The full addresses of the links at the given indexes, in the order asked.
    virtual void readLinks(const QList<int> &indexes, LinksHandler handler) = 0;
    virtual void readAllLinks(LinksHandler handler) = 0;

signals:
    void navigationStarted();
    void documentComplete();
    void statusTextChanged(const QString &text);
    void progressChanged(int progress, int progressMax);
};
