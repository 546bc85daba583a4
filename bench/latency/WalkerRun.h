#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class GeneratedSite;

// A walker under test: the program itself (started from a folder of its own, with its settings
// and a welcome page that opens the site, and the arguments given) or the bare walker as the
// floor, reading nothing. A command beside, when given, runs in the same folder for the length
// of each of its runs.
struct Walker
{
    QString label;
    QString executable;
    bool isProgram;
    QStringList arguments = {};
    QString besideCommand = {};
};

// Runs one walker over one run of the site until it has walked the given number of pages, then
// ends it. The latency of a page is the time from the request its load event makes to the request
// of the next page, less the delay; the first two pages are walked but not measured.
namespace WalkerRun {

struct Result
{
    QList<double> latenciesMs;
    // Per page, the log times (steady clock, ns) of its load event and of the next page request.
    QList<std::pair<qint64, qint64>> spans;
    QString failure;
    // The files that the walker's arguments name and that the run left in its folder, with their
    // lines: what shows that a variant did write what it was asked to.
    QStringList outputs = {};
};

// The walker's standard output and error, and the command beside's, go to errorLog when one is
// given, else nowhere.
Result walk(GeneratedSite &server, const Walker &walker, int run, int links, int pages, int delayMs,
            const QString &errorLog);

} // namespace WalkerRun
