/*
 * Takes all walkers through one round with an event loop and timers. Each walker gets a temporary
 * folder and a process; then each page request signalled by the site can start two chained timers,
 * one that opens a window with a CPU reading and one that closes it with a second reading and
 * stores the difference. A page count per walker tells a timer whether another page came
 * meanwhile. The loop quits on the last window, a program's exit or the timeout, and the processes
 * are then ended.
 */
#include "IdleRound.h"

#include "BesideCommand.h"
#include "IdleSite.h"
#include "ProgramFolder.h"
#include "core/ProcessTree.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

struct CpuReading
{
    qint64 atNs = 0;
    double treeSeconds = 0;
    double programSeconds = 0;
};

// The CPU times are cumulative, so a window is the difference of two readings. The program's own
// share stays 0 when the first process sampled is not pid.
CpuReading readCpu(qint64 pid, const QElapsedTimer &clock)
{
    static const double ticksPerSecond = double(sysconf(_SC_CLK_TCK));
    const ProcessTree::Sample sample = ProcessTree::sample(pid);
    CpuReading reading { clock.nsecsElapsed(), sample.cpuSeconds, 0 };
    if (!sample.processes.isEmpty() && sample.processes.constFirst().pid == pid) {
        reading.programSeconds = double(sample.processes.constFirst().cpuTicks) / ticksPerSecond;
    }
    return reading;
}

// Held through a pointer by run, so its address stays valid for the lambdas that keep it. It
// refers to the walker without copying it, so the caller's list must outlive the round. Members
// are destroyed in reverse order, which puts the beside command and the process before the folder
// they run in.
struct Running
{
    explicit Running(const IdleWalker &walker)
        : walker(walker)
    {
        result.label = walker.label;
    }

    const IdleWalker &walker;
    QTemporaryDir folder;
    QProcess process;
    std::optional<BesideCommand> beside;
    int pagesAsked = 0;
    IdleRound::Result result;
};

// Allows 10 s for a stop on request, then 5 s after the kill. For a process that has already
// exited, both waits return at once.
void end(QProcess &process)
{
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

bool start(Running &running, IdleSite &site, int delaySeconds, const QString &errorLog)
{
    const QString &label = running.walker.label;
    const QString executable
        = ProgramFolder::prepare(running.folder.path(), running.walker.executable,
                                 site.baseUrl(label), site.firstPage(label), delaySeconds);
    if (executable.isEmpty()) {
        running.result.failure = QStringLiteral("cannot prepare the program folder");
        return false;
    }
    const QString log = errorLog.isEmpty() ? QProcess::nullDevice() : errorLog;
    running.process.setStandardOutputFile(log, QIODevice::Append);
    running.process.setStandardErrorFile(log, QIODevice::Append);
    running.process.setWorkingDirectory(running.folder.path());
    running.process.start(executable, running.walker.arguments);
    if (!running.process.waitForStarted(10000)) {
        running.result.failure = QStringLiteral("the program did not start");
        return false;
    }
    if (!running.walker.besideCommand.isEmpty()) {
        running.beside.emplace(running.walker.besideCommand, running.folder.path(), errorLog);
    }
    return true;
}

} // namespace

QList<IdleRound::Result> IdleRound::run(IdleSite &site, const QList<IdleWalker> &walkers,
                                        const Settings &settings)
{
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<Running>> runs;
    bool started = true;
    for (const IdleWalker &walker : walkers) {
        runs.push_back(std::make_unique<Running>(walker));
        // start stands to the left of && so that it runs for every walker, even after one has
        // failed. In that case the loop below is skipped, and the programs that did start are
        // still ended.
        started = start(*runs.back(), site, settings.delayMs / 1000, settings.errorLog) && started;
    }

    QEventLoop loop;
    const auto finished = [&runs, &settings] {
        for (const auto &running : runs) {
            if (!running->result.failure.isEmpty()) {
                return true;
            }
            if (running->result.windows.size() < settings.windows) {
                return false;
            }
        }
        return true;
    };
    const auto onPage = [&](const QString &label) {
        for (const auto &owned : runs) {
            Running &running = *owned;
            if (running.walker.label != label) {
                continue;
            }
            // This number identifies the window: if page 3 arrives while a timer of page 2 is
            // pending, pagesAsked is 3 and no longer equals the captured 2, so that window is
            // dropped and counted in cutShort.
            const int page = ++running.pagesAsked;
            if (page < 2 || running.result.windows.size() >= settings.windows) {
                return;
            }
            Running *walker = &running;
            // walker and page are captured by value because they are locals of a call that has
            // returned by the time the timer fires; the other captures live in run. With loop as
            // the context, timers still pending are dropped when it is destroyed.
            QTimer::singleShot(settings.settleMs, &loop, [&, walker, page] {
                if (walker->pagesAsked != page) {
                    ++walker->result.cutShort;
                    return;
                }
                const CpuReading opened = readCpu(walker->process.processId(), clock);
                // With the defaults, 60000 - 10000 - 5000 = 45000 ms: the window runs from about
                // 10 s to 55 s after the page request.
                const int closesInMs = settings.delayMs - settings.settleMs - settings.marginMs;
                QTimer::singleShot(closesInMs, &loop, [&, walker, page, opened] {
                    if (walker->pagesAsked != page) {
                        ++walker->result.cutShort;
                        return;
                    }
                    const CpuReading closed = readCpu(walker->process.processId(), clock);
                    walker->result.windows.append(
                        { double(closed.atNs - opened.atNs) / 1e9,
                          closed.treeSeconds - opened.treeSeconds,
                          closed.programSeconds - opened.programSeconds });
                    if (finished()) {
                        loop.quit();
                    }
                });
            });
            return;
        }
    };
    const auto connection = QObject::connect(&site, &IdleSite::pageAsked, &loop, onPage);
    for (const auto &owned : runs) {
        Running &running = *owned;
        QObject::connect(&running.process, &QProcess::finished, &loop, [&running, &loop] {
            running.result.failure
                = QStringLiteral("the program exited, status %1").arg(running.process.exitCode());
            loop.quit();
        });
    }
    // The first page, then as many steps as windows and one more, with room for slow starts.
    const int timeoutMs = (settings.windows + 3) * (settings.delayMs + 20000);
    QTimer::singleShot(timeoutMs, &loop, [&runs, &settings, &loop] {
        for (const auto &running : runs) {
            if (running->result.failure.isEmpty()
                && running->result.windows.size() < settings.windows) {
                running->result.failure = QStringLiteral("timed out after %1 of %2 windows")
                                              .arg(running->result.windows.size())
                                              .arg(settings.windows);
            }
        }
        loop.quit();
    });
    if (started) {
        loop.exec();
    }
    QObject::disconnect(connection);

    QList<Result> results;
    for (const auto &owned : runs) {
        Running &running = *owned;
        // Disconnected before the process is ended below, so that this deliberate stop is not
        // recorded as a failure of the program.
        QObject::disconnect(&running.process, nullptr, &loop, nullptr);
        // First, so that a command that stops when the program goes is not taken for one that
        // failed.
        const QString besideFailure = running.beside ? running.beside->end() : QString();
        if (!besideFailure.isEmpty()) {
            running.result.failure
                += (running.result.failure.isEmpty() ? QString() : QStringLiteral("; "))
                + besideFailure;
        }
        end(running.process);
        results.append(running.result);
    }
    return results;
}
