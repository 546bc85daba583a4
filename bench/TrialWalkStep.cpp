/*
 * Picks the next address of a walk by drawing link positions and testing the links there in the
 * order drawn; the first one accepted is the target. The links come either by a count and then
 * batches that grow, or by one script that answers a small page whole. When the count is missing
 * or zero, a read fails or the draws run out, the target is the base URL. Reads answer later, so
 * what is known so far stays in members between them, and every path ends in finish.
 */
#include "TrialWalkStep.h"

#include "browser/WebEngineBrowser.h"

#include <QSet>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace {

// The browser's script frame, with a body that answers the count alone on a large page and
// [count, every link] on a small one.
const QString firstReadScript = QStringLiteral(R"((function () {
    var type = document.contentType || '';
    if (type !== 'text/html' && type !== 'application/xhtml+xml') { return null; }
    var links = document.links;
    if (!links) { return null; }
    var count = links.length;
    if (count > %1) { return count; }
    var out = new Array(count + 1);
    out[0] = count;
    for (var i = 0; i < count; ++i) { out[i + 1] = String(links[i].href); }
    return out;
})())");

} // namespace

// Only the filter in use gets the full settings; the other is built on empty lists. Both read
// m_settings, which must stay declared before them, since the argument has been moved from by
// then.
TrialWalkStep::TrialWalkStep(WebEngineBrowser *browser, LinkWalk::Settings settings,
                             const QString &currentUrl, LinkWalk::DrawSequence::Draw draw,
                             Choices choices, QObject *parent)
    : QObject(parent)
    , m_browser(browser)
    , m_settings(std::move(settings))
    , m_choices(choices)
    , m_filter(choices.fastTests ? LinkWalk::Settings { m_settings.baseUrl, {}, {} } : m_settings,
               currentUrl)
    , m_fastFilter(choices.fastTests ? m_settings : LinkWalk::Settings {}, currentUrl)
    , m_draw(std::move(draw))
{ }

void TrialWalkStep::start(Finished finished)
{
    m_finished = std::move(finished);
    if (m_choices.wholePageUpTo <= 0) {
        m_browser->readLinkCount([self = QPointer(this)](std::optional<int> count) {
            if (self) {
                self->handleCount(count);
            }
        });
        return;
    }
    // The application world has its own global objects, apart from those the page's scripts can
    // change.
    m_browser->view()->page()->runJavaScript(firstReadScript.arg(m_choices.wholePageUpTo),
                                             QWebEngineScript::ApplicationWorld,
                                             [self = QPointer(this)](const QVariant &answer) {
                                                 if (self) {
                                                     // Answered later, as the browser's reads are.
                                                     QTimer::singleShot(0, self, [self, answer] {
                                                         if (self) {
                                                             self->handleFirstRead(answer);
                                                         }
                                                     });
                                                 }
                                             });
}

void TrialWalkStep::handleFirstRead(const QVariant &answer)
{
    // A page over the limit answers a bare number and goes on by batches; an answer that does not
    // convert to a number goes on as a missing count.
    if (answer.typeId() != QMetaType::QVariantList) {
        bool ok = false;
        const int count = answer.toInt(&ok);
        handleCount(ok && answer.isValid() ? std::optional<int>(count) : std::nullopt);
        return;
    }
    const QVariantList items = answer.toList();
    // The list is the count followed by that many links: three links make four items, the first
    // being 3. A page without links answers the single item 0.
    if (items.isEmpty() || items.constFirst().toInt() != items.size() - 1 || items.size() == 1) {
        finish(m_settings.baseUrl);
        return;
    }
    QStringList links;
    links.reserve(items.size() - 1);
    for (qsizetype i = 1; i < items.size(); ++i) {
        links.append(items.at(i).toString());
    }
    m_linkCount = int(links.size());
    m_draws.emplace(m_linkCount, m_draw);
    if (m_choices.fastTests) {
        m_verdicts.emplace(m_linkCount);
    }
    // No draw has been made yet, so none is pending.
    testAll(links, {});
}

void TrialWalkStep::handleCount(std::optional<int> count)
{
    // The browser may have been destroyed while the count was on its way.
    if (!count || *count <= 0 || !m_browser) {
        finish(m_settings.baseUrl);
        return;
    }
    m_linkCount = *count;
    m_draws.emplace(m_linkCount, m_draw);
    if (m_choices.fastTests) {
        m_verdicts.emplace(m_linkCount);
    }
    drawBatch(firstBatch);
}

void TrialWalkStep::drawBatch(int size)
{
    if (m_draws->drawsLeft() == 0) {
        finish(m_settings.baseUrl);
        return;
    }
    const QList<int> indexes = m_draws->next(size);
    QList<int> missing;
    QSet<int> asked;
    // The same index can be drawn twice, in one batch or across batches. Only links not yet known
    // are asked for, while indexes keeps every draw in its order for the tests.
    for (const int index : indexes) {
        if (!m_known.contains(index) && !asked.contains(index)) {
            asked.insert(index);
            missing.append(index);
        }
    }
    // Past an eighth of the page, one full read replaces the batches. On 1,000 links, a first
    // batch of 32 different links gives 256 and is read alone; 256 more new ones would give 288 *
    // 8 = 2,304, so the page is read whole.
    if ((qint64(m_known.size()) + missing.size()) * 8 > m_linkCount) {
        m_browser->readAllLinks([self = QPointer(this), indexes](std::optional<QStringList> links) {
            if (!self) {
                return;
            }
            if (!links) {
                self->finish(self->m_settings.baseUrl);
                return;
            }
            self->testAll(*links, indexes);
        });
        return;
    }
    m_browser->readLinks(
        missing, [self = QPointer(this), indexes, missing, size](std::optional<QStringList> links) {
            if (!self) {
                return;
            }
            // Links are matched to their indexes by position alone, so a list of another length
            // cannot be used.
            if (!links || links->size() != missing.size()) {
                self->finish(self->m_settings.baseUrl);
                return;
            }
            for (qsizetype i = 0; i < missing.size(); ++i) {
                self->m_known.insert(missing.at(i), links->at(i));
            }
            self->testBatch(indexes, size);
        });
}

bool TrialWalkStep::accepts(int index, const QString &address)
{
    if (!m_choices.fastTests) {
        return m_filter.accepts(address);
    }
    // The verdicts are sized to the count, so an index beyond it is tested without them.
    if (index >= m_linkCount) {
        return m_fastFilter.accepts(address);
    }
    return m_verdicts->accepts(index, [&] { return m_fastFilter.accepts(address); });
}

void TrialWalkStep::testBatch(const QList<int> &indexes, int size)
{
    for (const int index : indexes) {
        const QString &candidate = m_known[index];
        if (accepts(index, candidate)) {
            finish(candidate);
            return;
        }
    }
    // Nothing passed: the next batch is eight times larger, 32, 256, 2,048, which keeps the round
    // trips few when passing links are rare.
    drawBatch(size * batchGrowth);
}

void TrialWalkStep::testAll(const QStringList &links, const QList<int> &pending)
{
    // The page may have lost links since it was counted: a draw past the end settles the step on
    // the base URL, while an empty result only means that this link was refused.
    const auto test = [&](int index) -> std::optional<QString> {
        if (index >= links.size()) {
            return m_settings.baseUrl;
        }
        if (accepts(index, links.at(index))) {
            return links.at(index);
        }
        return std::nullopt;
    };
    // These were drawn before the full read was asked for, so they are tested before any new draw.
    for (const int index : pending) {
        if (const auto target = test(index)) {
            finish(*target);
            return;
        }
    }
    if (!m_choices.fastTests) {
        while (m_draws->drawsLeft() > 0) {
            if (const auto target = test(m_draws->next(1).constFirst())) {
                finish(*target);
                return;
            }
        }
        finish(m_settings.baseUrl);
        return;
    }
    // The same draws, one at a time, without a list for each: what a DrawSequence::nextOne()
    // would give.
    for (int left = m_draws->drawsLeft(); left > 0; --left) {
        // Drawing straight from m_draw does not move m_draws on, which is why the loop keeps its
        // own count of the draws left.
        if (const auto target = test(m_draw(m_linkCount))) {
            finish(*target);
            return;
        }
    }
    finish(m_settings.baseUrl);
}

void TrialWalkStep::finish(const QString &target)
{
    if (m_finished) {
        // The handler is taken out before it is called, so it runs at most once for each start.
        std::exchange(m_finished, {})(target);
    }
}
