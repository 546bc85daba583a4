#include "SoakReport.h"
#include "SoakRun.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

std::optional<SoakOptions> parseOptions(const QCoreApplication &application)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Walks a local site with the program or the bare walker for a set time and "
                       "reports page count, gaps, CPU time and memory."));
    parser.addHelpOption();
    const QCommandLineOption program(QStringLiteral("program"),
                                     QStringLiteral("The program's executable to run."),
                                     QStringLiteral("path"));
    const QCommandLineOption bare(
        QStringLiteral("bare"),
        QStringLiteral("The bare walker to run (default: bench_bare_walker beside this runner)."),
        QStringLiteral("path"));
    const QCommandLineOption site(
        QStringLiteral("site"), QStringLiteral("Folder of the site to serve."),
        QStringLiteral("folder"), QStringLiteral("/usr/share/doc/openjdk-17-jre-headless"));
    const QCommandLineOption start(QStringLiteral("start"),
                                   QStringLiteral("Path of the first page in the site."),
                                   QStringLiteral("path"), QStringLiteral("/api/index.html"));
    const QCommandLineOption minutes(QStringLiteral("minutes"),
                                     QStringLiteral("Length of the run."), QStringLiteral("n"),
                                     QStringLiteral("15"));
    const QCommandLineOption delay(QStringLiteral("delay"),
                                   QStringLiteral("Walk delay in seconds."), QStringLiteral("s"),
                                   QStringLiteral("1"));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port of the server (default: any free one)."),
                                  QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption label(QStringLiteral("label"),
                                   QStringLiteral("Name of the run in its file names."),
                                   QStringLiteral("text"));
    const QCommandLineOption out(QStringLiteral("out"),
                                 QStringLiteral("Folder for the report, request log and samples."),
                                 QStringLiteral("folder"), QStringLiteral("."));
    const QCommandLineOption atPages(
        QStringLiteral("at-pages"),
        QStringLiteral("Page counts at which to report the memory too, e.g. 163,300."),
        QStringLiteral("list"));
    parser.addOptions({ program, bare, site, start, minutes, delay, port, label, out, atPages });
    parser.process(application);

    SoakOptions options;
    options.runsProgram = parser.isSet(program);
    options.walkerPath = options.runsProgram ? parser.value(program)
        : parser.isSet(bare)
        ? parser.value(bare)
        : QCoreApplication::applicationDirPath() + QStringLiteral("/bench_bare_walker");
    options.walkerPath = QFileInfo(options.walkerPath).absoluteFilePath();
    options.label = parser.isSet(label)
        ? parser.value(label)
        : (options.runsProgram ? QStringLiteral("program") : QStringLiteral("bare"));
    options.siteRoot = QFileInfo(parser.value(site)).absoluteFilePath();
    options.startPath = parser.value(start);
    if (!options.startPath.startsWith(u'/')) {
        options.startPath.prepend(u'/');
    }
    options.minutes = parser.value(minutes).toInt();
    options.delaySeconds = parser.value(delay).toInt();
    options.port = quint16(parser.value(port).toUInt());
    options.outputDirectory = QFileInfo(parser.value(out)).absoluteFilePath();
    for (const QString &count : parser.value(atPages).split(u',', Qt::SkipEmptyParts)) {
        options.reportedPageCounts.append(count.toInt());
    }

    if (parser.isSet(program) && parser.isSet(bare)) {
        qCritical("Give --program or --bare, not both.");
        return std::nullopt;
    }
    if (!QFileInfo(options.walkerPath).isExecutable()) {
        qCritical("No executable at %s", qPrintable(options.walkerPath));
        return std::nullopt;
    }
    if (!QFileInfo::exists(options.siteRoot + options.startPath)) {
        qCritical("No start page at %s", qPrintable(options.siteRoot + options.startPath));
        return std::nullopt;
    }
    if (options.minutes <= 0 || options.delaySeconds < 0) {
        qCritical("The run needs a positive length and a delay of 0 or more.");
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
    QObject::connect(&run, &SoakRun::finished, &application, [&run] {
        const QByteArray report = SoakReport::format(run.result()).toUtf8();
        std::fwrite(report.constData(), 1, size_t(report.size()), stdout);
        QFile file(run.result().options.outputDirectory + QStringLiteral("/soak-")
                   + run.result().options.label + QStringLiteral("-report.txt"));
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
