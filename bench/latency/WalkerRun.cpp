#include "WalkerRun.h"

#include "GeneratedSiteServer.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The first pages follow the engine's start and come out of line: they are walked, not measured.
constexpr int firstMeasuredStep = 2;

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The program reads its settings and its welcome page beside its executable.
QString prepareProgramFolder(const QTemporaryDir &folder, const QString &executable,
                             const QString &baseUrl, const QString &firstPage, int delayMs)
{
    const QString copy = folder.filePath(QStringLiteral("Flanoir"));
    if (!QFile::copy(executable, copy)) {
        return {};
    }
    const QByteArray settings = "[General]\r\nBaseUrl=" + baseUrl.toUtf8()
        + "\r\nDelay=" + QByteArray::number(delayMs / 1000) + "\r\n";
    const QByteArray welcome = "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                               "<meta http-equiv=\"refresh\" content=\"0;url="
        + firstPage.toUtf8() + "\"></head><body></body></html>\n";
    if (!writeFile(folder.filePath(QStringLiteral("Flanoir.cfg")), settings)
        || !writeFile(folder.filePath(QStringLiteral("welcome.htm")), welcome)) {
        return {};
    }
    return copy;
}

void end(QProcess &process)
{
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

QList<std::pair<qint64, qint64>> spans(const QList<GeneratedSiteServer::Request> &requests,
                                       int pages)
{
    QList<std::pair<qint64, qint64>> result;
    for (int step = firstMeasuredStep; step < firstMeasuredStep + pages; ++step) {
        qint64 loadEvent = -1;
        for (const GeneratedSiteServer::Request &request : requests) {
            if (request.step == step && request.kind == GeneratedSiteServer::Kind::LoadEvent) {
                loadEvent = request.nanoseconds;
                break;
            }
        }
        for (const GeneratedSiteServer::Request &request : requests) {
            if (loadEvent >= 0 && request.step == step + 1
                && request.kind == GeneratedSiteServer::Kind::Page
                && request.nanoseconds >= loadEvent) {
                result.append({ loadEvent, request.nanoseconds });
                break;
            }
        }
    }
    return result;
}

} // namespace

WalkerRun::Result WalkerRun::walk(GeneratedSiteServer &server, const Walker &walker, int run,
                                  int links, int pages, int delayMs, const QString &errorLog)
{
    const QString firstPage = server.pageUrl(run, links, 0);
    QTemporaryDir folder;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process.setStandardErrorFile(errorLog.isEmpty() ? QProcess::nullDevice() : errorLog,
                                 QIODevice::Append);
    if (walker.isProgram) {
        const QString executable
            = prepareProgramFolder(folder, walker.executable, server.baseUrl(), firstPage, delayMs);
        if (executable.isEmpty()) {
            return { {}, {}, QStringLiteral("cannot prepare the program folder") };
        }
        process.setWorkingDirectory(folder.path());
        process.start(executable, {});
    } else {
        const QString pageTemplate = server.baseUrl()
            + QStringLiteral("r%1/n%2/").arg(run).arg(links) + QStringLiteral("%1/0.htm");
        process.start(walker.executable, { QString::number(delayMs), pageTemplate });
    }

    QEventLoop loop;
    const auto connection = QObject::connect(
        &server, &GeneratedSiteServer::logged, &loop,
        [&](const GeneratedSiteServer::Request &request) {
            if (request.run == run && request.kind == GeneratedSiteServer::Kind::Page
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
    end(process);

    Result result { {}, spans(server.requestsOf(run), pages), QString() };
    for (const auto &[loadEvent, nextPage] : result.spans) {
        result.latenciesMs.append(double(nextPage - loadEvent) / 1e6 - delayMs);
    }
    if (result.latenciesMs.size() < pages) {
        result.failure = exited ? QStringLiteral("the walker exited early")
                                : QStringLiteral("timed out after %1 of %2 pages")
                                      .arg(result.latenciesMs.size())
                                      .arg(pages);
    }
    return result;
}
