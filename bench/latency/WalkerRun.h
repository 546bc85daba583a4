#pragma once

#include <QList>
#include <QString>

class GeneratedSite;

// A walker under test: the program itself (started from a folder of its own, with its settings
// and a welcome page that opens the site) or the bare walker as the floor, reading nothing.
struct Walker
{
    QString label;
    QString executable;
    bool isProgram;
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
};

// The walker's standard error goes to errorLog when one is given, else nowhere.
Result walk(GeneratedSite &server, const Walker &walker, int run, int links, int pages, int delayMs,
            const QString &errorLog);

} // namespace WalkerRun
