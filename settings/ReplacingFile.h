#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>

// Writes a file anew without ever leaving it half written: the bytes go to a temporary file beside
// it, which is flushed to the disk and renamed over the file only once it is whole, so a failure or
// a crash leaves the previous file as it was.
//
// The temporary file is ".<name>.<six letters or digits>.tmp" (".Flanoir.typ.a8Kz3Q.tmp"): hidden,
// and of a shape that no person gives a file, unlike "<name>.<six letters>" ("Flanoir.cfg.backup").
// What a killed save leaves behind can thus be told from the user's own files by its name alone
// (isTemporaryNameOf), and removed.
//
// As QSaveFile does: a file that may not be written is not replaced, a symbolic link is followed
// and its target replaced, and the new file keeps the permissions of the one it replaces (a new
// file gets those the system gives by default).
class ReplacingFile
{
public:
    explicit ReplacingFile(QString path);
    // Removes the temporary file unless commit() renamed it.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    // Creates the temporary file. False when it cannot be created or the file may not be replaced
    // (a folder, a file that may not be written); error() and errorString() then tell why.
    bool open();
    // False unless every byte was written.
    bool write(QByteArrayView bytes);
    // Flushes the temporary file to the disk and renames it over the file. False, with the
    // temporary file removed, when that fails.
    bool commit();

    // The errno of the last failure, or 0 when the system gave none (then see errorString()).
    int error() const { return m_error; }
    QString errorString() const { return m_errorString; }

    // Whether candidate is a name that a save of fileName gives its temporary file.
    static bool isTemporaryNameOf(QStringView candidate, QStringView fileName);

private:
    bool fail(int error, const QString &description);
    void removeTemporary();

    QString m_path;
    QString m_target;
    QString m_temporaryPath;
    QFile m_file;
    int m_error = 0;
    QString m_errorString;
};
