#pragma once

#include "FastLinkFilter.h"
#include "main/LinkWalk.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class WebEngineBrowser;

// A trial copy of WalkStep with the changes the bench weighs, each one switchable:
// - fastTests: FastLinkFilter, each link tested once per step, no list made for each draw;
// - wholePageUpTo: the first read answers the count and, on a page of at most that many links,
//   every link with it: one round trip instead of three;
// - builtBeforeTick: no settings read and no tests built at the tick.
// The draws, the batches and the switch to a full read are those of WalkStep.
class TrialWalkStep : public QObject
{
    Q_OBJECT

public:
    using Finished = std::function<void(const QString &target)>;

    struct Choices
    {
        bool fastTests = true;
        int wholePageUpTo = 0;
        // The settings and the tests are built before the tick, as a cache kept while the
        // settings do not change would have them.
        bool builtBeforeTick = false;
    };

    TrialWalkStep(WebEngineBrowser *browser, LinkWalk::Settings settings, const QString &currentUrl,
                  LinkWalk::DrawSequence::Draw draw, Choices choices, QObject *parent = nullptr);

    void start(Finished finished);

    static constexpr int firstBatch = 32;
    static constexpr int batchGrowth = 8;

private:
    void handleFirstRead(const QVariant &answer);
    void handleCount(std::optional<int> count);
    void drawBatch(int size);
    void testBatch(const QList<int> &indexes, int size);
    void testAll(const QStringList &links, const QList<int> &pending);
    bool accepts(int index, const QString &address);
    void finish(const QString &target);

    QPointer<WebEngineBrowser> m_browser;
    LinkWalk::Settings m_settings;
    Choices m_choices;
    LinkWalk::LinkFilter m_filter;
    FastLinkFilter m_fastFilter;
    std::optional<VerdictCache> m_verdicts;
    LinkWalk::DrawSequence::Draw m_draw;
    std::optional<LinkWalk::DrawSequence> m_draws;
    int m_linkCount = 0;
    QHash<int, QString> m_known;
    Finished m_finished;
};
