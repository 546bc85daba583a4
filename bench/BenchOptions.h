#pragma once

#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>

class QCoreApplication;

// One option of a bench driver: a flag without valueName; with a default value, the help shows it.
struct BenchOption
{
    const char *name;
    const char *help;
    const char *valueName = nullptr;
    const char *defaultValue = nullptr;
};

// The command line of a bench driver: options declared in a table, read back by name. A number
// that is not one ends the program with a message naming the option, instead of running with 0.
class BenchOptions
{
public:
    BenchOptions(const char *description, std::initializer_list<BenchOption> options);

    // Reads the command line; --help, an unknown option or a missing value end the program.
    void process(const QCoreApplication &application);

    bool isSet(const char *name) const;
    QString text(const char *name) const;
    // Every value of a repeated option.
    QStringList texts(const char *name) const;
    int number(const char *name) const;
    // A comma-separated list of numbers.
    QList<int> numbers(const char *name) const;

    // "label=command" or "command" (then fallbackLabel): the label and the rest. A label is one
    // word of letters, digits, '+', '-' or '_' before the first '=', so that
    // "build/Flanoir --report=r.jsonl" is taken for a command without one.
    static std::pair<QString, QString> labelled(const QString &value, const QString &fallbackLabel);

    // A --program value, "[label=]executable arguments…" split as a shell would; the usage and
    // status 2 when it names no executable.
    struct Program
    {
        QString label;
        QString executable;
        QStringList arguments;
    };
    Program program(const QString &value);

    // Prints the usage and ends the program with exitCode.
    [[noreturn]] void showHelp(int exitCode) { m_parser.showHelp(exitCode); }

private:
    QCommandLineParser m_parser;
};
