/*
 * Runs a test body under a user whom file permissions bind. Without root's rights the body runs
 * directly. As root, the process checks that it has one thread, gives the folder away, then forks;
 * the child drops its rights, runs the body and reports by exit code alone, since its GoogleTest
 * results live in its own copy of memory. The parent waits and turns any code but 0 into a
 * failure.
 */
#include "UnprivilegedRun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace UnprivilegedRun {
namespace {

constexpr uid_t nobody = 65534;

// Lists the folder first, then its content, hidden entries and broken links included. Linked
// folders are listed but not entered, so the walk stays inside.
QStringList treeOf(const QString &folder)
{
    QStringList paths { folder };
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        paths.append(it.next());
    }
    return paths;
}

bool handOver(const QString &folder)
{
    // Starts at the parent, as the folder itself changes owner below: for /tmp/a/b it checks
    // /tmp/a, then /tmp.
    for (QDir up = QFileInfo(folder).absoluteDir(); !up.isRoot(); up.cdUp()) {
        if (!(QFile::permissions(up.path()) & QFile::ExeOther)) {
            ADD_FAILURE() << "other users may not enter " << up.path().toStdString()
                          << ", on the way to the test's folder: set TMPDIR to a folder they may";
            return false;
        }
    }
    for (const QString &path : treeOf(folder)) {
        // lchown changes a link itself, never the file it points to, which may lie outside the
        // folder.
        if (lchown(QFile::encodeName(path).constData(), nobody, nobody) != 0) {
            ADD_FAILURE() << "cannot give " << path.toStdString() << " to user " << nobody << ": "
                          << std::strerror(errno);
            return false;
        }
    }
    return true;
}

void makeWritableAgain(const QString &folder)
{
    for (const QString &path : treeOf(folder)) {
        // Removing a file takes write permission on its folder, so folders suffice. Links are left
        // out because setPermissions would act on their target.
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()) {
            QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
        }
    }
}

// A child forked from a process with other threads may hang on a lock one of them held.
bool singleThreaded()
{
    const qsizetype threads = QDir(QStringLiteral("/proc/self/task"))
                                  .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                                  .size();
    if (threads != 1) {
        ADD_FAILURE() << "the test process has " << threads
                      << " threads; the unprivileged child is forked only from a single thread";
        return false;
    }
    return true;
}

bool dropRights()
{
    // The user goes last: once it is no longer root, the groups could not be changed.
    if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) {
        std::fprintf(stderr, "cannot drop root's rights: %s\n", std::strerror(errno));
        return false;
    }
    if (setuid(0) == 0 || geteuid() == 0) {
        std::fprintf(stderr, "root's rights could be taken back\n");
        return false;
    }
    return true;
}

bool failedSince(int partsBefore)
{
    const testing::TestResult *result
        = testing::UnitTest::GetInstance()->current_test_info()->result();
    // The child inherits the results recorded before the fork; starting at partsBefore keeps an
    // earlier failure from being blamed on the body.
    for (int i = partsBefore; i < result->total_part_count(); ++i) {
        if (result->GetTestPartResult(i).failed()) {
            return true;
        }
    }
    return false;
}

[[noreturn]] void runChild(const std::function<void()> &body)
{
    // Exit codes: 0 passed, 1 a check failed, 2 an exception, 3 rights not dropped.
    int code = 3;
    if (dropRights()) {
        const int partsBefore
            = testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        try {
            body();
            code = failedSince(partsBefore) ? 1 : 0;
        } catch (...) {
            std::fprintf(stderr, "the unprivileged part raised an exception\n");
            code = 2;
        }
    }
    // _exit does not flush stdio, so buffered failure messages would be lost.
    std::fflush(stdout);
    std::fflush(stderr);
    // No destructor or exit handler of the parent's objects runs here.
    _exit(code);
}

} // namespace

void run(const QString &folder, const std::function<void()> &body)
{
    if (geteuid() != 0) {
        body();
        makeWritableAgain(folder);
        return;
    }
    if (!singleThreaded() || !handOver(folder)) {
        return;
    }
    // What is still buffered would otherwise be printed twice, once by each process.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) {
        ADD_FAILURE() << "cannot start the unprivileged child: " << std::strerror(errno);
        return;
    }
    if (child == 0) {
        runChild(body);
    }
    int status = 0;
    // A signal can interrupt the wait before the child ends, hence the retry.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    // A child killed by a signal fails too. The status printed is the raw one: exit code 1 shows
    // as 256 on Linux.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the part run as user " << nobody << " failed (its messages are above); status "
        << status;
}

} // namespace UnprivilegedRun
