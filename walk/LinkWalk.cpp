/*
 * Decides which links of a page the walk may follow and limits how many of them are drawn. The
 * free functions cut an address into extension, scheme and host; LinkFilter prepares the settings
 * once, for one current page, and accepts() then runs its five checks on each address.
 * DrawSequence works apart from the filter and deals only in link indexes.
 */
#include "LinkWalk.h"

#include "core/LocalPath.h"

#include <algorithm>

namespace LinkWalk {

QString lowerAscii(QStringView text)
{
    QString result = text.toString();
    for (QChar &c : result) {
        if (c >= u'A' && c <= u'Z') {
            c = QChar(c.unicode() + (u'a' - u'A'));
        }
    }
    return result;
}

QString fileExtension(QStringView text)
{
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text[i];
        if (c == u'.') {
            return text.mid(i).toString();
        }
        if (c == u'\\' || c == u':') {
            break;
        }
    }
    return {};
}

QString cutAt(QStringView text, QChar c)
{
    const qsizetype at = text.indexOf(c);
    return (at < 0 ? text : text.left(at)).toString();
}

QString trimControl(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32) {
        ++begin;
    }
    while (end > begin && text[end - 1].unicode() <= 32) {
        --end;
    }
    return text.mid(begin, end - begin).toString();
}

// Unlike Qt's own test, an empty needle is found nowhere, so an empty base URL leaves no link in
// scope.
bool contains(QStringView text, QStringView needle)
{
    return !needle.isEmpty() && text.contains(needle, Qt::CaseSensitive);
}

bool startsWith(QStringView text, QStringView prefix)
{
    return !prefix.isEmpty() && text.startsWith(prefix, Qt::CaseSensitive);
}

namespace {

// Whether the character at index lies in the host part of the address: between its first "//"
// and the next "/" (or the end).
bool inHostPart(QStringView address, qsizetype index)
{
    const qsizetype slashes = address.indexOf(u"//");
    if (slashes < 0 || index < slashes + 2) {
        return false;
    }
    const qsizetype hostEnd = address.indexOf(u'/', slashes + 2);
    return hostEnd < 0 || index < hostEnd;
}

} // namespace

QString linkExtension(QStringView address)
{
    const QString lowered = lowerAscii(address);
    QString extension = fileExtension(lowered);
    // A host name is not a file name: "https://www.site.fr/actualites/" has no extension.
    if (!extension.isEmpty() && inHostPart(lowered, lowered.size() - extension.size())) {
        return {};
    }
    for (const QChar stop : { u'#', u'?', u'&' }) {
        extension = cutAt(extension, stop);
    }
    return extension;
}

// Gives an empty string unless an ASCII letter, then only letters, digits, "+", "-" or ".", lead
// up to the first colon.
QString schemeOf(QStringView address)
{
    const qsizetype colon = address.indexOf(u':');
    if (colon <= 0 || !address[0].isLetter() || address[0].unicode() > 127) {
        return {};
    }
    for (qsizetype i = 1; i < colon; ++i) {
        const char16_t c = address[i].unicode();
        const bool schemeChar = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')
            || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
        if (!schemeChar) {
            return {};
        }
    }
    return lowerAscii(address.left(colon));
}

QString baseUrlScheme(QStringView baseUrl)
{
    const QString text = trimControl(baseUrl);
    // Tested before the scheme, since schemeOf() would read "C:/site" as the scheme "c".
    if (LocalPath::isAbsolute(text)) {
        return QStringLiteral("file");
    }
    const QString scheme = schemeOf(text);
    // "www.site.com:8080/" names a port, not a scheme.
    if (scheme.isEmpty() || scheme.contains(u'.')) {
        return QStringLiteral("http");
    }
    return scheme;
}

QString withLowerCaseHost(QStringView address)
{
    // A local path has no host.
    if (address.startsWith(u'/') || address.startsWith(u'\\')
        || (address.size() >= 2 && address[1] == u':')) {
        return address.toString();
    }
    const qsizetype schemeEnd = address.indexOf(u"//");
    const qsizetype authority = schemeEnd < 0 ? 0 : schemeEnd + 2;
    qsizetype end = authority;
    while (end < address.size() && address[end] != u'/' && address[end] != u'?'
           && address[end] != u'#') {
        ++end;
    }
    // The user name before "@" keeps its case.
    const qsizetype at = address.mid(authority, end - authority).lastIndexOf(u'@');
    const qsizetype host = at < 0 ? authority : authority + at + 1;
    return address.left(host).toString() + lowerAscii(address.mid(host, end - host))
        + address.mid(end).toString();
}

// Serves one current page, whose address is kept without its fragment. The base URL's backslashes
// become slashes before the host is lowered, as withLowerCaseHost() looks for "//".
LinkFilter::LinkFilter(const Settings &settings, const QString &currentUrl)
    : m_allowedTypes(settings.allowedTypes)
    , m_scope(withLowerCaseHost(QString(settings.baseUrl).replace(u'\\', u'/')))
    , m_currentPage(cutAt(currentUrl, u'#'))
    , m_baseScheme(baseUrlScheme(settings.baseUrl))
{
    for (const QString &entry : settings.excludedPrefixes) {
        const QString prefix = trimControl(entry);
        // An empty prefix would begin every address and so exclude them all.
        if (!prefix.isEmpty()) {
            m_excludedPrefixes.append(prefix);
        }
    }
    // The binary search in excluded() needs this order.
    std::sort(m_excludedPrefixes.begin(), m_excludedPrefixes.end());
}

// An address without an extension passes only if the allowed types hold an empty entry.
bool LinkFilter::typeAllowed(QStringView address) const
{
    const QString extension = linkExtension(address);
    for (const QString &type : m_allowedTypes) {
        if (type.compare(extension, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

bool LinkFilter::inScope(QStringView address) const
{
    return contains(address, m_scope);
}

// The prefixes are sorted, so a lookup costs a few binary searches instead of one comparison per
// prefix. Any prefix q of the key lies between the greatest prefix p <= key and the key, so q is
// also a prefix of p: when p itself does not match, the search goes on with the part of the key
// that p shares, which is shorter each time.
bool LinkFilter::excluded(QStringView address) const
{
    QStringView key = address;
    while (!key.isEmpty()) {
        const auto above = std::upper_bound(
            m_excludedPrefixes.cbegin(), m_excludedPrefixes.cend(), key,
            [](QStringView text, const QString &prefix) { return text < QStringView(prefix); });
        // A prefix never sorts above the text it begins, so with nothing at or below the key no
        // prefix can match.
        if (above == m_excludedPrefixes.cbegin()) {
            return false;
        }
        const QString &below = *std::prev(above);
        if (key.startsWith(below)) {
            return true;
        }
        qsizetype shared = 0;
        while (shared < below.size() && shared < key.size() && below[shared] == key[shared]) {
            ++shared;
        }
        // With the prefixes "a" and "ab/", the key "abc" meets "ab/" first, shares "ab" with it,
        // and as "ab" then finds "a".
        key = key.left(shared);
    }
    return false;
}

// A link to an anchor of the page itself counts as the page; another query makes it another page.
bool LinkFilter::isCurrentPage(QStringView address) const
{
    return cutAt(address, u'#') == m_currentPage;
}

bool LinkFilter::schemeAllowed(QStringView address) const
{
    const QString scheme = schemeOf(address);
    // Web links pass whatever the base URL is; any other scheme must be the base URL's own.
    return scheme == u"http" || scheme == u"https" || scheme == m_baseScheme;
}

bool LinkFilter::accepts(QStringView address) const
{
    return typeAllowed(address) && inScope(address) && !excluded(address) && !isCurrentPage(address)
        && schemeAllowed(address);
}

// Allows 2n + 1 draws for n links, 7 for 3, and none without links, so the draw function is never
// called with 0. The sum is done in 64 bits and capped at INT_MAX. m_linkCount must be initialised
// before m_drawsLeft, which reads it.
DrawSequence::DrawSequence(int linkCount, Draw draw)
    : m_linkCount(qMax(linkCount, 0))
    , m_drawsLeft(m_linkCount == 0 ? 0 : int(qMin<qint64>(2 * qint64(m_linkCount) + 1, INT_MAX)))
    , m_draw(std::move(draw))
{ }

// Takes what is left when fewer than count draws remain, so the last list may be shorter and later
// ones are empty. Repeated indexes are not filtered out.
QList<int> DrawSequence::next(int count)
{
    QList<int> indexes;
    const int taken = qMin(count, m_drawsLeft);
    indexes.reserve(taken);
    for (int i = 0; i < taken; ++i) {
        indexes.append(m_draw(m_linkCount));
    }
    m_drawsLeft -= taken;
    return indexes;
}

} // namespace LinkWalk
