/*
 * Saves a file by way of a temporary neighbour. open() resolves links, checks that the target may
 * be replaced and creates the temporary file; write() adds bytes to it; commit() syncs it, closes
 * it and renames it over the target. The calls must come in that order, since write() and commit()
 * fail when no file is open. A non-empty m_temporaryPath marks a file still to be deleted, which
 * the destructor does when commit() was not reached.
 */
#include "ReplacingFile.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <io.h>
#endif

namespace {

constexpr QStringView temporaryPrefix = u".";
constexpr QStringView temporarySuffix = u".tmp";
constexpr qsizetype randomPartSize = 6;
constexpr QStringView randomAlphabet
    = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Names are drawn again when one is taken; so many taken names in a row mean something else is
// wrong.
constexpr int creationAttempts = 100;

QString randomPart()
{
    QString part(randomPartSize, Qt::Uninitialized);
    for (QChar &c : part) {
        c = randomAlphabet[QRandomGenerator::global()->bounded(int(randomAlphabet.size()))];
    }
    return part;
}

bool isAsciiLetterOrDigit(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

// The file a save of path replaces: the end of its chain of symbolic links, as QSaveFile takes it.
QString replacedPath(const QString &path)
{
    QFileInfo file(path);
    // The bound ends a loop of links: up to 126 links are resolved, and a longer or circular chain
    // gives back the path as it came.
    int depth = 128;
    while (--depth > 0 && file.isSymLink()) {
        file.setFile(file.symLinkTarget());
    }
    return depth > 0 ? file.filePath() : path;
}

} // namespace

ReplacingFile::ReplacingFile(QString path)
    : m_path(std::move(path))
{ }

ReplacingFile::~ReplacingFile()
{
    removeTemporary();
}

bool ReplacingFile::isTemporaryNameOf(QStringView candidate, QStringView fileName)
{
    // The exact length comes first because it keeps the index and the slice below in range. For
    // "a.cfg" it is 1 + 5 + 1 + 6 + 4 = 17, the size of ".a.cfg.a8Kz3Q.tmp".
    if (candidate.size()
            != temporaryPrefix.size() + fileName.size() + 1 + randomPartSize
                + temporarySuffix.size()
        || !candidate.startsWith(temporaryPrefix) || !candidate.endsWith(temporarySuffix)) {
        return false;
    }
    QStringView rest = candidate.sliced(temporaryPrefix.size());
    if (!rest.startsWith(fileName) || rest[fileName.size()] != u'.') {
        return false;
    }
    const QStringView random = rest.sliced(fileName.size() + 1, randomPartSize);
    return std::all_of(random.begin(), random.end(), isAsciiLetterOrDigit);
}

bool ReplacingFile::fail(int error, const QString &description)
{
    // The result is false every time, so that callers can record the error and return in one
    // statement.
    m_error = error;
    m_errorString = description;
    return false;
}

void ReplacingFile::removeTemporary()
{
    // Empty before open(), after a successful commit() and after a failed open(): there is nothing
    // of ours to delete then.
    if (m_temporaryPath.isEmpty()) {
        return;
    }
    m_file.close();
    QFile::remove(m_temporaryPath);
    m_temporaryPath.clear();
}

bool ReplacingFile::open()
{
    // Links are resolved before the folder is taken, so the temporary file lies beside the real
    // target and the rename stays within one folder.
    m_target = replacedPath(m_path);
    const QFileInfo target(m_target);
    const QString folder = target.path();
    const auto temporaryPath = [&] {
        return folder + u'/' + temporaryPrefix.toString() + target.fileName() + u'.' + randomPart()
            + temporarySuffix.toString();
    };
#ifdef Q_OS_UNIX
    // errno is read right after each call that fails, before anything else can change it.
    const QByteArray targetName = QFile::encodeName(m_target);
    struct stat status = {};
    const bool exists = ::stat(targetName.constData(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) {
        return fail(EISDIR, qt_error_string(EISDIR));
    }
    // A rename needs write access to the folder only, so without this check a read-only file would
    // be replaced.
    if (exists && ::access(targetName.constData(), W_OK) != 0) {
        const int error = errno;
        return fail(error, qt_error_string(error));
    }
    int descriptor = -1;
    for (int attempt = 0; attempt < creationAttempts && descriptor < 0; ++attempt) {
        m_temporaryPath = temporaryPath();
        // Private until it has the replaced file's permissions.
        descriptor = ::open(QFile::encodeName(m_temporaryPath).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
        // O_EXCL refuses an existing file with EEXIST, and only that is worth another draw; a
        // missing folder or a full disk would fail again under each new name.
        if (descriptor < 0 && errno != EEXIST) {
            break;
        }
    }
    if (descriptor < 0) {
        const int error = errno;
        // After the last attempt this name may be that of a file somebody else made; keeping it
        // would let the destructor delete that file.
        m_temporaryPath.clear();
        return fail(error, qt_error_string(error));
    }
    // The mode given to open() is cut by the umask, fchmod() is not, so the old permissions are
    // restored exactly. A new file keeps 0666 less the umask.
    if (exists) {
        ::fchmod(descriptor, status.st_mode & 07777);
    }
    m_file.setFileName(m_temporaryPath);
    // Once this succeeds m_file owns the descriptor and closes it; on failure it is closed by
    // hand. Unbuffered, so that write() sees the system's own failures and no bytes wait in memory
    // when commit() syncs.
    if (!m_file.open(descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered,
                     QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        const QString description = m_file.errorString();
        QFile::remove(m_temporaryPath);
        m_temporaryPath.clear();
        return fail(0, description);
    }
#else
    if (target.isDir()) {
        return fail(EISDIR, QString());
    }
    if (target.exists() && !target.isWritable()) {
        return fail(EACCES, QString());
    }
    bool opened = false;
    for (int attempt = 0; attempt < creationAttempts && !opened; ++attempt) {
        m_temporaryPath = temporaryPath();
        m_file.setFileName(m_temporaryPath);
        opened = m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
        // The open failed although nothing bears that name, so the name was not taken and another
        // draw would not help.
        if (!opened && !QFileInfo::exists(m_temporaryPath)) {
            break;
        }
    }
    if (!opened) {
        m_temporaryPath.clear();
        return fail(0, m_file.errorString());
    }
    if (target.exists()) {
        m_file.setPermissions(target.permissions());
    }
#endif
    return true;
}

bool ReplacingFile::write(QByteArrayView bytes)
{
    // A partial write, as on a full disk, counts as a failure.
    if (!m_file.isOpen() || m_file.write(bytes.data(), bytes.size()) != bytes.size()) {
        return fail(0, m_file.errorString());
    }
    return true;
}

bool ReplacingFile::commit()
{
    if (!m_file.isOpen()) {
        return false;
    }
    // As QSaveFile: a file system that cannot sync does not stop the save.
#ifdef Q_OS_UNIX
    ::fsync(m_file.handle());
#else
    ::_commit(m_file.handle());
#endif
    // Closed before the rename, since Windows may refuse to move a file that is still open.
    m_file.close();
    // Replaces the file in one step on every system (rename(2), MoveFileEx): QFile::rename would
    // refuse to, and removing the file first would leave none for a moment.
    std::error_code error;
    std::filesystem::rename(QFileInfo(m_temporaryPath).filesystemFilePath(),
                            QFileInfo(m_target).filesystemFilePath(), error);
    if (error) {
        removeTemporary();
        return fail(error.value(), QString::fromStdString(error.message()));
    }
    m_temporaryPath.clear();
    return true;
}
