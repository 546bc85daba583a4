/*
 * Builds a command-line parser from a table of options and reads the values back by option name,
 * as text, lists, numbers or a program to start. The constructor declares the options, and
 * process() must run before any value is read. Numbers are converted only when read, so a
 * malformed one ends the program at that read, not in process().
 */
#include "BenchOptions.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>

namespace {

int toNumber(const char *name, const QString &text)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    // An empty text fails too, so number() on an option with neither value nor default ends the
    // program with status 2.
    if (!ok) {
        std::fprintf(stderr, "--%s: '%s' is not a whole number\n", name, qPrintable(text));
        std::exit(2);
    }
    return number;
}

} // namespace

BenchOptions::BenchOptions(const char *description, std::initializer_list<BenchOption> options)
{
    m_parser.setApplicationDescription(QString::fromUtf8(description));
    m_parser.addHelpOption();
    for (const BenchOption &option : options) {
        const QString name = QString::fromLatin1(option.name);
        QString help = QString::fromUtf8(option.help);
        if (!option.valueName) {
            m_parser.addOption(QCommandLineOption(name, help));
            continue;
        }
        const QString defaultValue = QString::fromUtf8(option.defaultValue);
        if (!defaultValue.isEmpty()) {
            const QString note = QStringLiteral(" (default %1)").arg(defaultValue);
            // The note goes before a final full stop: "in whole seconds." with default 1 becomes
            // "in whole seconds (default 1)."
            help.insert(help.endsWith(u'.') ? help.size() - 1 : help.size(), note);
        }
        m_parser.addOption(
            QCommandLineOption(name, help, QString::fromLatin1(option.valueName), defaultValue));
    }
}

void BenchOptions::process(const QCoreApplication &application)
{
    m_parser.process(application);
}

bool BenchOptions::isSet(const char *name) const
{
    return m_parser.isSet(QString::fromLatin1(name));
}

QString BenchOptions::text(const char *name) const
{
    return m_parser.value(QString::fromLatin1(name));
}

QStringList BenchOptions::texts(const char *name) const
{
    return m_parser.values(QString::fromLatin1(name));
}

int BenchOptions::number(const char *name) const
{
    return toNumber(name, text(name));
}

QList<int> BenchOptions::numbers(const char *name) const
{
    QList<int> numbers;
    // Empty items are skipped: "1,,2" gives 1 and 2, and an empty value an empty list.
    for (const QString &item : text(name).split(u',', Qt::SkipEmptyParts)) {
        numbers.append(toNumber(name, item));
    }
    return numbers;
}

std::pair<QString, QString> BenchOptions::labelled(const QString &value,
                                                   const QString &fallbackLabel)
{
    static const QRegularExpression label(QStringLiteral(R"(^([\w+-]+)=(.*)$)"));
    // The label ends at the first '=': "a=b=c" gives "a" and "b=c".
    const auto match = label.match(value);
    return match.hasMatch() ? std::pair { match.captured(1), match.captured(2) }
                            : std::pair { fallbackLabel, value };
}

BenchOptions::Program BenchOptions::program(const QString &value)
{
    const auto [label, command] = labelled(value, QStringLiteral("program"));
    QStringList words = QProcess::splitCommand(command);
    // A bare "label=" leaves no words. showHelp does not return, so takeFirst has a word to take.
    if (words.isEmpty()) {
        showHelp(2);
    }
    const QString executable = words.takeFirst();
    return { label, executable, words };
}
