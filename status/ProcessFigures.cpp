#include "ProcessFigures.h"

#include "core/ProcessTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <optional>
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

qint64 residentBytesOf(qint64 pid)
{
    static const qint64 pageSize = sysconf(_SC_PAGESIZE);
    const QList<QByteArray> statm = readFile(QStringLiteral("/proc/%1/statm").arg(pid)).split(' ');
    return statm.size() > 1 ? statm.at(1).toLongLong() * pageSize : 0;
}

// The children each thread of the process started, as the kernel lists them; nothing where it
// does not (a kernel without CONFIG_PROC_CHILDREN).
std::optional<QList<qint64>> childrenOf(qint64 pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (threads.isEmpty() || !QFile::exists(tasks + u'/' + threads.constFirst() + "/children")) {
        return std::nullopt;
    }
    QList<qint64> children;
    for (const QString &thread : threads) {
        const QByteArray listed = readFile(tasks + u'/' + thread + "/children");
        for (const QByteArray &child : listed.split(' ')) {
            if (!child.trimmed().isEmpty()) {
                children.append(child.trimmed().toLongLong());
            }
        }
    }
    return children;
}

// The program's descendants: from the kernel's lists of children, which cost a few reads, or
// else from a scan of every process of the machine.
QList<qint64> descendantsOf(qint64 pid)
{
    QList<qint64> descendants;
    QList<qint64> parents { pid };
    while (!parents.isEmpty()) {
        const std::optional<QList<qint64>> children = childrenOf(parents.takeFirst());
        if (!children) {
            return ProcessTree::members(pid).sliced(1);
        }
        descendants += *children;
        parents += *children;
    }
    return descendants;
}

} // namespace

ProcessFigures ProcessFigures::read()
{
    ProcessFigures figures;
    const qint64 pid = QCoreApplication::applicationPid();
    figures.residentBytes = residentBytesOf(pid);
    for (const qint64 descendant : descendantsOf(pid)) {
        figures.engineResidentBytes += residentBytesOf(descendant);
    }

    static const double ticksPerSecond = double(sysconf(_SC_CLK_TCK));
    const QByteArray stat = readFile(QStringLiteral("/proc/self/stat"));
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd >= 0) {
        // After the name, index 0 is field 3 of proc(5): utime and stime are fields 14 and 15,
        // starttime field 22.
        const QList<QByteArray> fields = stat.mid(nameEnd + 2).split(' ');
        if (fields.size() > 19) {
            figures.cpuSeconds
                = double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / ticksPerSecond;
            figures.startTimeSeconds
                = double(bootTimeSeconds()) + double(fields.at(19).toLongLong()) / ticksPerSecond;
        }
    }
    figures.openFileDescriptors
        = int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
    return figures;
}
