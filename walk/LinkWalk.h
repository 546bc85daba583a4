#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The pure logic of one walk step: which links of a page the walk may follow.
namespace LinkWalk {

// Lower-cases the letters A to Z only.
QString lowerAscii(QStringView text);
// From the last ".", "\" or ":" (scanning back from the end, "/" does not stop) to the end, when
// that character is a "."; empty otherwise.
QString fileExtension(QStringView text);
// The text up to the first occurrence of c, or all of it.
QString cutAt(QStringView text, QChar c);
// Drops leading and trailing characters of code 32 or less.
QString trimControl(QStringView text);
// Case-sensitive; an empty needle is contained in nothing and starts nothing.
bool contains(QStringView text, QStringView needle);
bool startsWith(QStringView text, QStringView prefix);
// The extension the type test compares: lower-cased, cut at "#", "?" and "&"; empty when the
// "." it starts at lies in the host name (between the first "//" and the next "/").
QString linkExtension(QStringView address);
// The scheme of an address ("http" for "http://..."), lower-cased; empty when it has none.
QString schemeOf(QStringView address);
// The address with the letters of its host name lower-cased, as the engine gives every link's;
// the rest, user name included, as it is. A local path is returned as it is.
QString withLowerCaseHost(QStringView address);
// The scheme that the base URL text names: "file" for a local path, "http" for a bare host.
QString baseUrlScheme(QStringView baseUrl);

struct Settings
{
    QString baseUrl;
    QStringList allowedTypes;
    QStringList excludedPrefixes;
};

// The tests a drawn link must pass. Built once per step from the settings as they stand.
class LinkFilter
{
public:
    LinkFilter(const Settings &settings, const QString &currentUrl);

    bool typeAllowed(QStringView address) const;
    // The base URL, its host name in any case, is contained in the address.
    bool inScope(QStringView address) const;
    bool excluded(QStringView address) const;
    bool isCurrentPage(QStringView address) const;
    // Only web links, or links of the base URL's own scheme: no page can send the walk to a
    // local file unless the walk itself runs on local files.
    bool schemeAllowed(QStringView address) const;

    bool accepts(QStringView address) const;

private:
    QStringList m_allowedTypes;
    QString m_scope;
    QStringList m_excludedPrefixes;
    // The page on screen without its "#" part: a link to a part of it leads to the same page.
    QString m_currentPage;
    QString m_baseScheme;
};

// The draws of one step: at most 2n + 1 (pass numbers 0 to 2n) for a page of n links.
class DrawSequence
{
public:
    using Draw = std::function<int(int count)>;

    DrawSequence(int linkCount, Draw draw);

    int drawsLeft() const { return m_drawsLeft; }
    // Up to count further link indexes, in draw order.
    QList<int> next(int count);

private:
    int m_linkCount;
    int m_drawsLeft;
    Draw m_draw;
};

} // namespace LinkWalk
