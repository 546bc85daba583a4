#pragma once

#include "browser/LinkSource.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <climits>

// The links of a page held in memory and answered on a later turn of the event loop, with the
// faults a real page shows only by chance: a read that fails, a short answer, a page that shrinks
// once its links have been counted, answers that come late.
class FakeLinkSource : public QObject, public LinkSource
{
    Q_OBJECT

public:
    explicit FakeLinkSource(QStringList links = {}, QObject *parent = nullptr);

    void readLinkCount(LinkCountHandler handler) override;
    void readLinks(const QList<int> &indexes, LinksHandler handler) override;
    void readAllLinks(LinksHandler handler) override;

    // Answers held back are given now, in the order asked.
    void releaseAnswers();

    QStringList links;
    // Every read fails: the document has no link list of its own.
    bool unreadable = false;
    // Reads, numbered from 0 in the order asked (the count read included), that fail.
    QSet<int> failingReads;
    // The links that are left once the count has been read.
    int linksLeftAfterCount = INT_MAX;
    // A read of given indexes answers at most this many of them.
    int answerAtMost = INT_MAX;
    // Answers wait for releaseAnswers().
    bool holdAnswers = false;

    int reads = 0;
    int indexReads = 0;
    int fullReads = 0;
    int pendingAnswers() const { return int(m_held.size()); }
    // Answers already on their way through the event loop.
    int answersInFlight() const { return m_inFlight; }

private:
    bool fails(int read) const;
    void answer(std::function<void()> call);

    QList<std::function<void()>> m_held;
    int m_inFlight = 0;
};
