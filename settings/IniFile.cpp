#include "IniFile.h"

#include "SettingsLog.h"
#include "TextFile.h"
#include "core/OperationError.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <optional>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Only spaces and tabs: QString::trimmed() would also take no-break spaces and form feeds,
// which Windows keeps in a name or value.
QStringView withoutBlanks(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start])) {
        ++start;
    }
    while (end > start && isBlank(text[end - 1])) {
        --end;
    }
    return text.sliced(start, end - start);
}

// Windows compares profile names without regard to case in the ASCII letters only.
bool sameName(QStringView a, QStringView b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= u'A' && x <= u'Z') {
            x += u'a' - u'A';
        }
        if (y >= u'A' && y <= u'Z') {
            y += u'a' - u'A';
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

QStringList splitLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            lines.append(text.sliced(start, i - start).toString());
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    if (start < text.size()) {
        lines.append(text.sliced(start).toString());
    }
    return lines;
}

// The name of a "[name]" line, or nothing for any other line. A '[' line without ']' is not a
// section header.
std::optional<QStringView> sectionName(QStringView line)
{
    const QStringView text = withoutBlanks(line);
    if (!text.startsWith(u'[')) {
        return std::nullopt;
    }
    const qsizetype close = text.lastIndexOf(u']');
    if (close < 0) {
        return std::nullopt;
    }
    return withoutBlanks(text.sliced(1, close - 1));
}

struct KeyLine
{
    QStringView key;
    QStringView value;
};

// The key and raw value of a "key=value" line, or nothing for comments and lines without '='.
std::optional<KeyLine> keyLine(QStringView line)
{
    const QStringView text = withoutBlanks(line);
    if (text.startsWith(u';')) {
        return std::nullopt;
    }
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0) {
        return std::nullopt;
    }
    return KeyLine { withoutBlanks(text.first(equals)), withoutBlanks(text.sliced(equals + 1)) };
}

// Where a section lies in the lines: its header and the line after its last one.
struct SectionRange
{
    qsizetype header = -1;
    qsizetype end = -1;
};

// The first section of that name; a later one of the same name is never looked at.
std::optional<SectionRange> findSection(const QStringList &lines, QStringView section)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const std::optional<QStringView> name = sectionName(lines[i]);
        if (!name || !sameName(*name, withoutBlanks(section))) {
            continue;
        }
        qsizetype end = i + 1;
        while (end < lines.size() && !sectionName(lines[end])) {
            ++end;
        }
        return SectionRange { i, end };
    }
    return std::nullopt;
}

std::optional<qsizetype> findKey(const QStringList &lines, SectionRange range, QStringView key)
{
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        const std::optional<KeyLine> line = keyLine(lines[i]);
        if (line && sameName(line->key, withoutBlanks(key))) {
            return i;
        }
    }
    return std::nullopt;
}

QString unquoted(QStringView value)
{
    if (value.size() > 1 && (value.front() == u'"' || value.front() == u'\'')
        && value.back() == value.front()) {
        value = value.sliced(1, value.size() - 2);
    }
    return value.toString();
}

} // namespace

QString IniFile::readString(const QString &path, const QString &section, const QString &key,
                            const QString &defaultValue)
{
    try {
        return readStrings(path, section, { { key, defaultValue } }).constFirst();
    } catch (const OperationError &) {
        // Windows answers the default for a profile it cannot read.
        return defaultValue;
    }
}

QStringList IniFile::readStrings(const QString &path, const QString &section,
                                 const Values &keysAndDefaults)
{
    QStringList values;
    for (const auto &[key, defaultValue] : keysAndDefaults) {
        values.append(defaultValue);
    }
    if (!QFileInfo(path).isFile()) {
        return values;
    }
    const std::optional<TextFile::Content> content = TextFile::read(path);
    const QStringList lines = splitLines(content->text);
    const std::optional<SectionRange> range = findSection(lines, section);
    if (!range) {
        return values;
    }
    for (qsizetype i = 0; i < keysAndDefaults.size(); ++i) {
        if (const std::optional<qsizetype> index
            = findKey(lines, *range, keysAndDefaults[i].first)) {
            values[i] = unquoted(keyLine(lines[*index])->value);
        }
    }
    return values;
}

namespace {

// The message of a failed write says only which file, as on Windows: its cause goes to the journal.
[[noreturn]] void raiseHidingCause(const QString &message, const OperationError &cause)
{
    qCWarning(lcSettings, "%s : %s", qUtf8Printable(message), qUtf8Printable(cause.message()));
    throw OperationError(message);
}

void setValue(QStringList &lines, const QString &section, const QString &key, const QString &value)
{
    const QString keyName = withoutBlanks(key).toString();
    if (const std::optional<SectionRange> range = findSection(lines, section)) {
        if (const std::optional<qsizetype> index = findKey(lines, *range, key)) {
            // The key keeps the spelling the file gave it.
            lines[*index] = keyLine(lines[*index])->key.toString() + u'=' + value;
        } else {
            // After the section's last line that says something, so the blank lines that
            // set it apart from the next section stay after it.
            qsizetype insertAt = range->end;
            while (insertAt > range->header + 1 && withoutBlanks(lines[insertAt - 1]).isEmpty()) {
                --insertAt;
            }
            lines.insert(insertAt, keyName + u'=' + value);
        }
    } else {
        lines.append(u'[' + withoutBlanks(section).toString() + u']');
        lines.append(keyName + u'=' + value);
    }
}

} // namespace

void IniFile::writeString(const QString &path, const QString &section, const QString &key,
                          const QString &value)
{
    writeStrings(path, section, { { key, value } });
}

void IniFile::writeStrings(const QString &path, const QString &section, const Values &values)
{
    const QString failure
        = QStringLiteral("Impossible d'écrire dans %1").arg(QDir::toNativeSeparators(path));
    TextFile::Content content;
    if (QFileInfo::exists(path)) {
        try {
            content = TextFile::read(path).value_or(TextFile::Content {});
        } catch (const OperationError &error) {
            // Writing blind would wipe the rest of a file we could not read.
            raiseHidingCause(failure, error);
        }
    }

    QStringList lines = splitLines(content.text);
    for (const auto &[key, value] : values) {
        setValue(lines, section, key, value);
    }

    QString text;
    for (const QString &line : lines) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    try {
        TextFile::write(path, text, content.encoding);
    } catch (const OperationError &error) {
        raiseHidingCause(failure, error);
    }
}
