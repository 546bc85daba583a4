/*
 * Fills an existing folder with the three files a run of the program needs; the first one that
 * cannot be written ends the work with an empty path, and what was written before it stays.
 */
#include "ProgramFolder.h"

#include <QDir>
#include <QFile>

namespace {

// A short write counts as a failure too: the count returned must equal the content's size.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

QString ProgramFolder::prepare(const QString &folder, const QString &executable,
                               const QString &baseUrl, const QString &firstPage, int delaySeconds)
{
    const QDir directory(folder);
    // Named as shipped, whatever the build it copies was renamed to.
    const QString copy = directory.filePath(QStringLiteral("Flanoir"));
    const QByteArray settings = "[General]\r\nBaseUrl=" + baseUrl.toUtf8()
        + "\r\nDelay=" + QByteArray::number(delaySeconds) + "\r\n";
    const QByteArray welcome = "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                               "<meta http-equiv=\"refresh\" content=\"0;url="
        + firstPage.toUtf8() + "\"></head><body></body></html>\n";
    // QFile::copy does not overwrite, so a folder that already holds a copy fails here.
    if (!QFile::copy(executable, copy)
        || !writeFile(directory.filePath(QStringLiteral("Flanoir.cfg")), settings)
        || !writeFile(directory.filePath(QStringLiteral("welcome.htm")), welcome)) {
        return {};
    }
    return copy;
}
