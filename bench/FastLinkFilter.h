#pragma once

#include "main/LinkWalk.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// A trial of the link tests with the same verdicts as LinkWalk::LinkFilter, built for pages of
// many links and long exclusion lists:
// - the type and scheme tests look at the address in place, without copying it;
// - the excluded prefixes are sorted once, with every prefix that another one already covers
//   dropped, so the only prefix that can start an address is the greatest one not above it:
//   a binary search instead of a scan of the whole list.
class FastLinkFilter
{
public:
    FastLinkFilter(const LinkWalk::Settings &settings, const QString &currentUrl);

    bool typeAllowed(QStringView address) const;
    bool excluded(QStringView address) const;
    bool schemeAllowed(QStringView address) const;
    bool accepts(QStringView address) const;

    qsizetype prefixCount() const { return m_excludedPrefixes.size(); }

private:
    QStringList m_allowedTypes;
    QString m_scope;
    QStringList m_excludedPrefixes;
    QString m_currentUrl;
    QString m_baseScheme;
};

// The verdicts of one step's links, each link tested at most once however often it is drawn.
class VerdictCache
{
public:
    explicit VerdictCache(qsizetype linkCount)
        : m_verdicts(std::size_t(linkCount), unknown)
    { }

    template<typename Test> bool accepts(qsizetype index, Test &&test)
    {
        signed char &verdict = m_verdicts[std::size_t(index)];
        if (verdict == unknown) {
            verdict = test() ? 1 : 0;
        }
        return verdict == 1;
    }

private:
    static constexpr signed char unknown = -1;
    std::vector<signed char> m_verdicts;
};
