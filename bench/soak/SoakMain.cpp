/*
 * Runs one soak from the command line: the options are parsed and checked, a SoakRun is started,
 * and its finished signal has the report printed, saved and the event loop ended. The exit code is
 * 2 for options that are refused, 1 when the run does not start and 0 after a report.
 */
#include "BenchOptions.h"
#include "SoakReport.h"
#include "SoakRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

// Returns no value after printing the reason when a check fails; main then stops before creating a
// run.
std::optional<SoakOptions> parseOptions(const QCoreApplication &application)
{
    BenchOptions parser(
        "Walks a local site with the program or the bare walker for a set time and reports page "
        "count, gaps, CPU time and memory.",
        {
            { "program", "The program's executable to run.", "path" },
            { "bare", "The bare walker to run (default: bench_bare_walker beside this runner).",
              "path" },
            { "site", "Folder of the site to serve.", "folder",
              "/usr/share/doc/openjdk-17-jre-headless" },
            { "start", "Path of the first page in the site.", "path", "/api/index.html" },
            { "minutes", "Length of the run.", "n", "15" },
            { "pages", "End the run sooner, once this many pages were walked; 0 for no limit.", "n",
              "0" },
            { "delay", "Walk delay in seconds.", "s", "1" },
            { "label", "Name of the run in its file names.", "text" },
            { "out", "Folder for the report, request log and samples.", "folder", "." },
            { "at-pages", "Page counts at which to report the memory too, e.g. 163,300.", "list" },
        });
    parser.process(application);

    const bool runsProgram = parser.isSet("program");
    const bool bare = parser.isSet("bare");
    SoakOptions options;
    options.runsProgram = runsProgram;
    // With both walkers given the program would win here, but that combination is refused below.
    // The default path needs the application object to exist already, as it is looked up beside
    // the running executable.
    options.walkerPath = runsProgram ? parser.text("program")
        : bare                       ? parser.text("bare")
               : QCoreApplication::applicationDirPath() + QStringLiteral("/bench_bare_walker");
    options.walkerPath = QFileInfo(options.walkerPath).absoluteFilePath();
    // The label becomes part of the report's file name.
    options.label = parser.isSet("label") ? parser.text("label")
                                          : (runsProgram ? QStringLiteral("program") : "bare");
    options.siteRoot = QFileInfo(parser.text("site")).absoluteFilePath();
    options.startPath = parser.text("start");
    // The folder and the start path are joined without a separator below, so "api/index.html" has
    // to become "/api/index.html".
    if (!options.startPath.startsWith(u'/')) {
        options.startPath.prepend(u'/');
    }
    options.minutes = parser.number("minutes");
    options.pageLimit = parser.number("pages");
    options.delaySeconds = parser.number("delay");
    options.outputDirectory = QFileInfo(parser.text("out")).absoluteFilePath();
    options.reportedPageCounts = parser.numbers("at-pages");

    if (runsProgram && bare) {
        qCritical("Give --program or --bare, not both.");
        return std::nullopt;
    }
    if (!QFileInfo(options.walkerPath).isExecutable()) {
        qCritical("No executable at %s", qPrintable(options.walkerPath));
        return std::nullopt;
    }
    // Checked on disk before anything starts, so a mistyped page ends here and not as a walk that
    // begins on a 404.
    if (!QFileInfo::exists(options.siteRoot + options.startPath)) {
        qCritical("No start page at %s", qPrintable(options.siteRoot + options.startPath));
        return std::nullopt;
    }
    // Zero is a valid delay, and as a page limit it means none; a length of zero is refused.
    if (options.minutes <= 0 || options.delaySeconds < 0 || options.pageLimit < 0) {
        qCritical("The run needs a positive length, a delay and a page limit of 0 or more.");
        return std::nullopt;
    }
    return options;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const std::optional<SoakOptions> options = parseOptions(application);
    if (!options) {
        return 2;
    }
    SoakRun run(*options);
    // Connected before start, so that the signal cannot be missed. The lambda refers to run, which
    // lives in main until exec has returned.
    QObject::connect(&run, &SoakRun::finished, &application, [&run] {
        // Encoded once, so standard output and the file receive the same UTF-8 bytes.
        const QByteArray report = SoakReport::format(run.result()).toUtf8();
        std::fwrite(report.constData(), 1, size_t(report.size()), stdout);
        QFile file(run.result().options.outputDirectory + QStringLiteral("/soak-")
                   + run.result().options.label + QStringLiteral("-report.txt"));
        // By now the report is on standard output, so a file that cannot be opened costs only the
        // saved copy.
        if (file.open(QIODevice::WriteOnly)) {
            file.write(report);
        }
        QCoreApplication::quit();
    });
    if (!run.start()) {
        return 1;
    }
    return application.exec();
}
