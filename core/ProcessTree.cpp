#include "ProcessTree.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <optional>
#include <unistd.h>

namespace ProcessTree {
namespace {

QByteArray readProcFile(qint64 pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1StringView(name)));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// The fields of /proc/PID/stat after the command name, which may hold spaces and brackets:
// index 0 is the state (field 3 of proc(5)).
QList<QByteArray> statFields(qint64 pid)
{
    const QByteArray stat = readProcFile(pid, "stat");
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0) {
        return {};
    }
    return stat.mid(nameEnd + 2).split(' ');
}

QString engineType(qint64 pid)
{
    for (const QByteArray &argument : readProcFile(pid, "cmdline").split('\0')) {
        if (argument.startsWith("--type=")) {
            return QString::fromLatin1(argument.mid(7));
        }
    }
    return QStringLiteral("other");
}

qint64 pssBytesOf(qint64 pid)
{
    for (const QByteArray &line : readProcFile(pid, "smaps_rollup").split('\n')) {
        if (line.startsWith("Pss:")) {
            return line.mid(4).trimmed().split(' ').constFirst().toLongLong() * 1024;
        }
    }
    return 0;
}

struct Member
{
    qint64 pid = 0;
    QString kind;
};

// The children each thread of the process started, as the kernel lists them: a few reads. Nothing
// where the kernel keeps no such list (built without CONFIG_PROC_CHILDREN).
std::optional<QList<qint64>> listedChildren(qint64 pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (threads.isEmpty()
        || !QFile::exists(tasks + u'/' + threads.constFirst() + QStringLiteral("/children"))) {
        return std::nullopt;
    }
    QList<qint64> children;
    for (const QString &thread : threads) {
        QFile listed(tasks + u'/' + thread + QStringLiteral("/children"));
        if (!listed.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray &child : listed.readAll().split(' ')) {
            if (!child.trimmed().isEmpty()) {
                children.append(child.trimmed().toLongLong());
            }
        }
    }
    return children;
}

// Every process's children, from the parent in the stat of each process of the machine: the
// fall-back, whose cost grows with the machine's processes.
QHash<qint64, QList<qint64>> scannedChildren()
{
    QHash<qint64, QList<qint64>> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric) {
            continue;
        }
        const QList<QByteArray> fields = statFields(pid);
        if (fields.size() > 1) {
            children[fields.at(1).toLongLong()].append(pid);
        }
    }
    return children;
}

// The engine's renderers are forked from its zygote and keep the zygote's command line.
QList<Member> tree(qint64 rootPid)
{
    std::optional<QHash<qint64, QList<qint64>>> scanned;
    const auto childrenOf = [&scanned](qint64 pid) {
        if (!scanned) {
            if (std::optional<QList<qint64>> listed = listedChildren(pid)) {
                return *listed;
            }
            scanned = scannedChildren();
        }
        return scanned->value(pid);
    };
    QList<Member> members { { rootPid, QStringLiteral("walker") } };
    for (qsizetype i = 0; i < members.size(); ++i) {
        const Member parent = members.at(i);
        for (const qint64 child : childrenOf(parent.pid)) {
            const QString type = engineType(child);
            members.append({ child,
                             type == QStringLiteral("zygote") && parent.kind.startsWith(type)
                                 ? QStringLiteral("zygote child")
                                 : type });
        }
    }
    return members;
}

} // namespace

qint64 residentBytes(qint64 pid)
{
    static const qint64 pageSize = sysconf(_SC_PAGESIZE);
    const QList<QByteArray> statm = readProcFile(pid, "statm").split(' ');
    return statm.size() > 1 ? statm.at(1).toLongLong() * pageSize : 0;
}

QList<qint64> members(qint64 rootPid)
{
    QList<qint64> pids;
    for (const Member &member : tree(rootPid)) {
        pids.append(member.pid);
    }
    return pids;
}

Sample sample(qint64 rootPid)
{
    static const double ticksPerSecond = double(sysconf(_SC_CLK_TCK));
    Sample result;
    qint64 ticks = 0;
    for (const Member &member : tree(rootPid)) {
        const qint64 pid = member.pid;
        const QList<QByteArray> fields = statFields(pid);
        // utime, stime, cutime and cstime are fields 14 to 17 of proc(5).
        if (fields.size() < 15) {
            continue;
        }
        Process process;
        process.pid = pid;
        process.kind = member.kind;
        process.rssBytes = residentBytes(pid);
        process.pssBytes = pssBytesOf(pid);
        for (int field = 11; field <= 14; ++field) {
            process.cpuTicks += fields.at(field).toLongLong();
        }
        result.rssBytes += process.rssBytes;
        result.pssBytes += process.pssBytes;
        ticks += process.cpuTicks;
        result.processes.append(process);
    }
    result.cpuSeconds = double(ticks) / ticksPerSecond;
    return result;
}

} // namespace ProcessTree
