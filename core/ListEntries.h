#pragma once

#include <QString>

// A list kept as one text, one entry per line, lines separated by CR LF. A line break at the
// very end adds no entry, an empty line elsewhere is an empty entry, an empty text has none.
namespace ListEntries {

inline constexpr QStringView lineBreak = u"\r\n";

qsizetype count(QStringView text);
// The entry at index (from 0); an index out of range gives an empty text.
QString at(QStringView text, qsizetype index);
QStringList all(QStringView text);
// The text with entry appended as its new last entry: "entry CR LF" after an empty text or one
// that ends with a line break, "CR LF entry" otherwise.
QString appended(const QString &text, const QString &entry);

// Every CR LF, lone CR and lone LF of text as CR LF.
QString withCrLf(QStringView text);

} // namespace ListEntries
