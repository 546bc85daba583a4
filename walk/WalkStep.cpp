#include "WalkStep.h"

#include "browser/LinkSource.h"

#include <QPointer>
#include <QSet>

WalkStep::WalkStep(LinkSource *links, LinkWalk::Settings settings, const QString &currentUrl,
                   LinkWalk::DrawSequence::Draw draw, QObject *parent)
    : QObject(parent)
    , m_links(links)
    , m_settings(std::move(settings))
    , m_filter(m_settings, currentUrl)
    , m_draw(std::move(draw))
{ }

void WalkStep::start(Finished finished)
{
    m_finished = std::move(finished);
    m_links->readLinkCount([self = QPointer(this)](std::optional<int> count) {
        if (self) {
            self->handleCount(count);
        }
    });
}

void WalkStep::handleCount(std::optional<int> count)
{
    if (!count) {
        fallBackUnread();
        return;
    }
    if (*count <= 0) {
        fallBack(FallbackReason::NoLinks);
        return;
    }
    m_linkCount = *count;
    m_verdicts.assign(std::size_t(m_linkCount), unknownVerdict);
    m_draws.emplace(m_linkCount, m_draw);
    drawBatch(firstBatch);
}

void WalkStep::drawBatch(int size)
{
    if (m_draws->drawsLeft() == 0) {
        fallBack(FallbackReason::NoLinkPassed);
        return;
    }
    const QList<int> indexes = m_draws->next(size);
    QList<int> missing;
    QSet<int> asked;
    for (const int index : indexes) {
        if (!m_known.contains(index) && !asked.contains(index)) {
            asked.insert(index);
            missing.append(index);
        }
    }
    // Reading every link costs about as much as reading that many drawn ones: past an eighth of
    // the page, one full read bounds the step at little more than a single pass over the links.
    if ((qint64(m_known.size()) + missing.size()) * 8 > m_linkCount) {
        m_links->readAllLinks([self = QPointer(this), indexes](std::optional<QStringList> links) {
            if (!self) {
                return;
            }
            if (!links) {
                self->fallBackUnread();
                return;
            }
            self->testAll(*links, indexes);
        });
        return;
    }
    m_links->readLinks(
        missing, [self = QPointer(this), indexes, missing, size](std::optional<QStringList> links) {
            if (!self) {
                return;
            }
            // A short answer stops before a link that could not be read; the draws before it
            // are still tested.
            const qsizetype answered = links ? qMin(links->size(), missing.size()) : 0;
            for (qsizetype i = 0; i < answered; ++i) {
                self->m_known.insert(missing.at(i), links->at(i));
            }
            self->testBatch(indexes, size);
        });
}

void WalkStep::testBatch(const QList<int> &indexes, int size)
{
    for (const int index : indexes) {
        const auto known = m_known.constFind(index);
        if (known == m_known.constEnd()) {
            fallBackUnread();
            return;
        }
        if (accepts(index, *known)) {
            finish(*known);
            return;
        }
    }
    drawBatch(size * batchGrowth);
}

void WalkStep::testAll(const QStringList &links, const QList<int> &pending)
{
    // The page may have changed since its links were counted; a drawn link that is gone is a
    // link that cannot be read.
    // True once the step has finished.
    const auto test = [&](int index) {
        if (index >= links.size()) {
            fallBackUnread();
            return true;
        }
        if (accepts(index, links.at(index))) {
            finish(links.at(index));
            return true;
        }
        return false;
    };
    for (const int index : pending) {
        if (test(index)) {
            return;
        }
    }
    while (m_draws->drawsLeft() > 0) {
        if (test(m_draws->next(1).constFirst())) {
            return;
        }
    }
    fallBack(FallbackReason::NoLinkPassed);
}

bool WalkStep::accepts(int index, const QString &address)
{
    // A page of n links gets up to 2n + 1 draws: most links come up more than once.
    ++m_drawsTested;
    signed char &verdict = m_verdicts[std::size_t(index)];
    if (verdict == unknownVerdict) {
        verdict = m_filter.accepts(address) ? 1 : 0;
    }
    return verdict == 1;
}

void WalkStep::fallBackUnread()
{
    fallBack(FallbackReason::LinksUnreadable);
}

void WalkStep::fallBack(FallbackReason reason)
{
    m_fallback = reason;
    finish(m_settings.baseUrl);
}

void WalkStep::finish(const QString &target)
{
    if (m_finished) {
        std::exchange(m_finished, {})(target);
    }
}

#include "moc_WalkStep.cpp"
