#pragma once

#include "LinkWalk.h"
#include "WalkEvents.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <vector>

class LinkSource;

// One step of the walk over the page on screen: draws links at random until one passes the
// tests, or settles on the base URL. The page's links are read asynchronously and only as far as
// the draws need: first the count, then the drawn links in growing batches, and every link at
// once when the draws would otherwise read a large share of them. The draws are tested in draw
// order, so a link that cannot be read ends the step on the base URL only when no earlier draw
// has passed. Deleted before it finishes, the step never calls back.
class WalkStep : public QObject
{
    Q_OBJECT

public:
    using Finished = std::function<void(const QString &target)>;

    WalkStep(LinkSource *links, LinkWalk::Settings settings, const QString &currentUrl,
             LinkWalk::DrawSequence::Draw draw, QObject *parent = nullptr);

    // Calls finished once, later, with the address to navigate to.
    void start(Finished finished);

    // What the step found, once it has called back.
    int linkCount() const { return m_linkCount; }
    // The draws tested, up to the one that passed.
    int drawsTested() const { return m_drawsTested; }
    // Why it settled on the base URL, when it did.
    std::optional<FallbackReason> fallback() const { return m_fallback; }

    static constexpr int firstBatch = 32;
    static constexpr int batchGrowth = 8;

private:
    void handleCount(std::optional<int> count);
    void drawBatch(int size);
    void testBatch(const QList<int> &indexes, int size);
    void testAll(const QStringList &links, const QList<int> &pending);
    // The tests of the link at index, each link tested once per step.
    bool accepts(int index, const QString &address);
    // The page's links could not be read: the step settles on the base URL.
    void fallBackUnread();
    void finish(const QString &target);
    void fallBack(FallbackReason reason);

    LinkSource *m_links;
    LinkWalk::Settings m_settings;
    LinkWalk::LinkFilter m_filter;
    LinkWalk::DrawSequence::Draw m_draw;
    std::optional<LinkWalk::DrawSequence> m_draws;
    int m_linkCount = 0;
    int m_drawsTested = 0;
    std::optional<FallbackReason> m_fallback;
    QHash<int, QString> m_known;
    static constexpr signed char unknownVerdict = -1;
    std::vector<signed char> m_verdicts;
    Finished m_finished;
};
