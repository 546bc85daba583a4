#pragma once

#include <QList>
#include <QString>

// The processes a program runs, read from /proc: the program and all its descendants (the
// engine's zygotes, renderers, GPU and utility processes). Empty where there is no /proc.
namespace ProcessTree {

struct Process
{
    qint64 pid = 0;
    // "walker" for the root, "zygote child" for what the zygote forks (the renderers), else the
    // engine's --type (zygote, gpu-process, utility).
    QString kind;
    qint64 rssBytes = 0;
    // Proportional set size: pages shared between the processes are split among them, so the sum
    // over the tree counts each page once.
    qint64 pssBytes = 0;
    // utime + stime + cutime + cstime: a child that has exited and been reaped keeps counting in
    // its parent.
    qint64 cpuTicks = 0;
};

struct Sample
{
    qint64 rssBytes = 0;
    qint64 pssBytes = 0;
    double cpuSeconds = 0;
    QList<Process> processes;
};

// The root and its descendants, root first: from the kernel's lists of each process's children
// (a few reads), or where it keeps none from a scan of every process of the machine.
QList<qint64> members(qint64 rootPid);
// The resident size of a process; 0 when it is gone.
qint64 residentBytes(qint64 pid);
Sample sample(qint64 rootPid);

} // namespace ProcessTree
