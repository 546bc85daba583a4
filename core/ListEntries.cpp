/*
 * Each call scans the text afresh for CR LF, so no index has to be kept in step with it. The three
 * readers agree that a final break closes the last entry and opens no other. A lone CR or LF
 * doesn't separate entries for them; withCrLf() turns it into a break they recognise.
 */
#include "ListEntries.h"

#include <QStringList>

namespace ListEntries {

QStringList all(QStringView text)
{
    QStringList entries;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = text.indexOf(lineBreak, start);
        if (end < 0) {
            entries.append(text.mid(start).toString());
            break;
        }
        entries.append(text.mid(start, end - start).toString());
        start = end + lineBreak.size();
    }
    return entries;
}

qsizetype count(QStringView text)
{
    if (text.isEmpty()) {
        return 0;
    }
    const qsizetype breaks = text.count(lineBreak);
    // "a CR LF b" has one break and two entries; with a final CR LF it has two breaks and still
    // two entries.
    return text.endsWith(lineBreak) ? breaks : breaks + 1;
}

QString at(QStringView text, qsizetype index)
{
    if (index < 0) {
        return {};
    }
    qsizetype start = 0;
    for (qsizetype i = 0; i < index; ++i) {
        const qsizetype end = text.indexOf(lineBreak, start);
        if (end < 0) {
            return {};
        }
        start = end + lineBreak.size();
    }
    // Index 1 of "a CR LF" arrives here with start 3 and size 3: nothing follows the final break.
    if (start >= text.size()) {
        return {};
    }
    const qsizetype end = text.indexOf(lineBreak, start);
    return text.mid(start, end < 0 ? -1 : end - start).toString();
}

QString appended(const QString &text, const QString &entry)
{
    if (text.isEmpty() || text.endsWith(lineBreak)) {
        return text + entry + lineBreak.toString();
    }
    return text + lineBreak.toString() + entry;
}

QString withCrLf(QStringView text)
{
    QString result;
    result.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            // Skips the LF of a pair, which would otherwise add a second break.
            if (i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
            result += lineBreak;
        } else if (c == u'\n') {
            result += lineBreak;
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace ListEntries
