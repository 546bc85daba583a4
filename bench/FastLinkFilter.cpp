#include "FastLinkFilter.h"

#include <algorithm>

namespace {

// The extension as LinkWalk::linkExtension finds it, as a view of the address; letters keep
// their case, which the case-blind comparison with the types makes no matter.
QStringView extensionOf(QStringView address)
{
    QStringView extension;
    for (qsizetype i = address.size() - 1; i >= 0; --i) {
        const QChar c = address[i];
        if (c == u'.') {
            extension = address.mid(i);
            break;
        }
        if (c == u'\\' || c == u':') {
            break;
        }
    }
    for (const QChar stop : { u'#', u'?', u'&' }) {
        const qsizetype at = extension.indexOf(stop);
        if (at >= 0) {
            extension = extension.left(at);
        }
    }
    return extension;
}

bool asciiEqualsLower(QStringView text, QStringView lower)
{
    if (text.size() != lower.size()) {
        return false;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        if (c >= u'A' && c <= u'Z') {
            c = char16_t(c + (u'a' - u'A'));
        }
        if (c != lower[i].unicode()) {
            return false;
        }
    }
    return true;
}

// The scheme as LinkWalk::schemeOf finds it, as a view of the address, letters as written.
QStringView schemeViewOf(QStringView address)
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
    return address.left(colon);
}

} // namespace

FastLinkFilter::FastLinkFilter(const LinkWalk::Settings &settings, const QString &currentUrl)
    : m_allowedTypes(settings.allowedTypes)
    , m_scope(QString(settings.baseUrl).replace(u'\\', u'/'))
    , m_currentUrl(currentUrl)
    , m_baseScheme(LinkWalk::baseUrlScheme(settings.baseUrl))
{
    QStringList prefixes;
    prefixes.reserve(settings.excludedPrefixes.size());
    for (const QString &entry : settings.excludedPrefixes) {
        QString prefix = LinkWalk::trimControl(entry);
        if (!prefix.isEmpty()) {
            prefixes.append(std::move(prefix));
        }
    }
    std::sort(prefixes.begin(), prefixes.end());
    // After sorting, a prefix that starts with an earlier kept one excludes nothing more.
    for (const QString &prefix : prefixes) {
        if (m_excludedPrefixes.isEmpty() || !prefix.startsWith(m_excludedPrefixes.constLast())) {
            m_excludedPrefixes.append(prefix);
        }
    }
}

bool FastLinkFilter::typeAllowed(QStringView address) const
{
    const QStringView extension = extensionOf(address);
    for (const QString &type : m_allowedTypes) {
        if (QStringView(type).compare(extension, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

bool FastLinkFilter::excluded(QStringView address) const
{
    // Every text between a prefix and an address that starts with it starts with that prefix
    // too; with no prefix covering another, the greatest prefix not above the address is the
    // only candidate.
    const auto after
        = std::upper_bound(m_excludedPrefixes.cbegin(), m_excludedPrefixes.cend(), address,
                           [](QStringView text, const QString &prefix) { return text < prefix; });
    return after != m_excludedPrefixes.cbegin()
        && address.startsWith(*std::prev(after), Qt::CaseSensitive);
}

bool FastLinkFilter::schemeAllowed(QStringView address) const
{
    const QStringView scheme = schemeViewOf(address);
    return asciiEqualsLower(scheme, u"http") || asciiEqualsLower(scheme, u"https")
        || asciiEqualsLower(scheme, m_baseScheme);
}

bool FastLinkFilter::accepts(QStringView address) const
{
    return typeAllowed(address) && LinkWalk::contains(address, m_scope) && !excluded(address)
        && address != m_currentUrl && schemeAllowed(address);
}
