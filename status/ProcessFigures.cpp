/*
 * Reads the figures from /proc and the process tree at the moment of the call, keeping only the
 * clock rate between calls. If /proc/self/stat cannot be read or is too short, the CPU and start
 * times stay 0 and the other figures are still filled in.
 */
#include "ProcessFigures.h"

#include "core/ProcessTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <unistd.h>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// When the machine booted, in Unix time: the process's start in /proc is counted from it.
qint64 bootTimeSeconds()
{
    for (const QByteArray &line : readFile(QStringLiteral("/proc/stat")).split('\n')) {
        if (line.startsWith("btime ")) {
            return line.mid(6).trimmed().toLongLong();
        }
    }
    return 0;
}

} // namespace

ProcessFigures ProcessFigures::read()
{
    ProcessFigures figures;
    const qint64 pid = QCoreApplication::applicationPid();
    const QList<qint64> tree = ProcessTree::members(pid);
    figures.residentBytes = ProcessTree::residentBytes(pid);
    // The first member is taken to be the program itself and skipped, so the list must hold at
    // least that one.
    for (const qint64 descendant : tree.sliced(1)) {
        figures.engineResidentBytes += ProcessTree::residentBytes(descendant);
    }

    static const double ticksPerSecond = double(sysconf(_SC_CLK_TCK));
    const QByteArray stat = readFile(QStringLiteral("/proc/self/stat"));
    // The name stands in parentheses and may itself hold spaces or parentheses, so only the last
    // one ends it reliably. Adding 2 below skips the parenthesis and the space after it.
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd >= 0) {
        // After the name, index 0 is field 3 of proc(5): utime and stime are fields 14 and 15,
        // starttime field 22.
        const QList<QByteArray> fields = stat.mid(nameEnd + 2).split(' ');
        if (fields.size() > 19) {
            figures.cpuSeconds
                = double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / ticksPerSecond;
            // The start is given in clock ticks since boot: at 100 ticks per second, 5000 means 50
            // seconds after the boot time.
            figures.startTimeSeconds
                = double(bootTimeSeconds()) + double(fields.at(19).toLongLong()) / ticksPerSecond;
        }
    }
    figures.openFileDescriptors
        = int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
    return figures;
}
