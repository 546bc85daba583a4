#include "WalkerRun.h"

#include "BesideCommand.h"
#include "GeneratedSite.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>

namespace {

// The first pages follow the engine's start and come out of line: they are walked, not measured.
constexpr int firstMeasuredStep = 2;

// Gives the process five seconds to go by itself before killing it.
void end(QProcess &process)
{
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

QList<std::pair<qint64, qint64>> spans(const QList<GeneratedSite::Request> &requests, int pages)
{
    QList<std::pair<qint64, qint64>> result;
    // With 25 pages the steps are 2 to 26, and step 26 needs the request for page 27. A step
    // lacking either half adds no span, so the result can be shorter than pages.
    for (int step = firstMeasuredStep; step < firstMeasuredStep + pages; ++step) {
        qint64 loadEvent = -1;
        for (const GeneratedSite::Request &request : requests) {
            if (request.step == step && request.kind == GeneratedSite::Kind::LoadEvent) {
                loadEvent = request.nanoseconds;
                break;
            }
        }
        for (const GeneratedSite::Request &request : requests) {
            if (loadEvent >= 0 && request.step == step + 1
                && request.kind == GeneratedSite::Kind::Page && request.nanoseconds >= loadEvent) {
                result.append({ loadEvent, request.nanoseconds });
                break;
            }
        }
    }
    return result;
}

// Every argument that names a file in the run's folder once the run is over, as "name: n lines".
QStringList outputsIn(const QString &folder, const QStringList &arguments)
{
    QStringList outputs;
    const QDir directory(folder);
    for (const QString &argument : arguments) {
        QFile file(directory.filePath(argument));
        if (argument.startsWith(u'-') || !file.open(QIODevice::ReadOnly)) {
            continue;
        }
        outputs.append(
            QStringLiteral("%1: %2 lines").arg(argument).arg(file.readAll().count('\n')));
    }
    return outputs;
}

} // namespace

WalkerRun::Result WalkerRun::walk(GeneratedSite &server, const Walker &walker, int run, int links,
                                  int pages, int delayMs, const QString &errorLog)
{
    const QString firstPage = server.pageUrl(run, links, 0);
    QTemporaryDir folder;
    QProcess process;
    // Its output too: the summary a run with reports prints at its end would break the tables.
    const QString log = errorLog.isEmpty() ? QProcess::nullDevice() : errorLog;
    process.setStandardOutputFile(log, QIODevice::Append);
    process.setStandardErrorFile(log, QIODevice::Append);
    if (walker.isProgram) {
        const QString executable = ProgramFolder::prepare(
            folder.path(), walker.executable, server.baseUrl(), firstPage, delayMs / 1000);
        if (executable.isEmpty()) {
            return { {}, {}, QStringLiteral("cannot prepare the program folder") };
        }
        process.setWorkingDirectory(folder.path());
        process.start(executable, walker.arguments);
    } else {
        const QString pageTemplate = server.baseUrl()
            + QStringLiteral("r%1/n%2/").arg(run).arg(links) + QStringLiteral("%1/0.htm");
        process.start(walker.executable,
                      QStringList { QStringLiteral("--delay"), QString::number(delayMs / 1000),
                                    QStringLiteral("--next"), pageTemplate }
                          + walker.arguments);
    }
    // Once the walker has started, so that it finds the folder as the walker sees it.
    std::optional<BesideCommand> beside;
    if (!walker.besideCommand.isEmpty()) {
        beside.emplace(walker.besideCommand, folder.path(), errorLog);
    }

    QEventLoop loop;
    const auto connection = QObject::connect(
        &server, &GeneratedSite::logged, &loop, [&](const GeneratedSite::Request &request) {
            if (request.run == run && request.kind == GeneratedSite::Kind::Page
                && request.step == firstMeasuredStep + pages) {
                loop.quit();
            }
        });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // Pages of 30,000 links take a few seconds each on a busy machine.
    QTimer::singleShot(30000 + pages * (delayMs + 5000), &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    const bool exited = process.state() == QProcess::NotRunning;
    // First, so that a command that stops when the walker goes is not taken for one that failed.
    const QString besideFailure = beside ? beside->end() : QString();
    end(process);

    Result result { {},
                    spans(server.requestsOf(run), pages),
                    QString(),
                    outputsIn(folder.path(), walker.arguments) };
    for (const auto &[loadEvent, nextPage] : result.spans) {
        result.latenciesMs.append(double(nextPage - loadEvent) / 1e6 - delayMs);
    }
    if (result.latenciesMs.size() < pages) {
        result.failure = exited
            ? QStringLiteral("the walker exited early, status %1").arg(process.exitCode())
            : QStringLiteral("timed out after %1 of %2 pages")
                  .arg(result.latenciesMs.size())
                  .arg(pages);
    }
    if (!besideFailure.isEmpty()) {
        result.failure
            += (result.failure.isEmpty() ? QString() : QStringLiteral("; ")) + besideFailure;
    }
    return result;
}
