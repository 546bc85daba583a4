#pragma once

#include <QByteArray>
#include <QString>
#include <limits>
#include <optional>

// Whole text files as the settings keep them: decoded in the system code page, or in
// Windows-1252 when the bytes are not valid in it (files written on Windows), and written
// back in the encoding they were read in so that a load and save that changed nothing lose
// no character.
class TextFile
{
public:
    enum class Encoding {
        // QStringConverter::System: UTF-8 on Linux.
        System,
        // UTF-8 behind a byte order mark, which is kept out of the text and written back.
        Utf8WithBom,
        Windows1252,
    };

    struct Content
    {
        QString text;
        Encoding encoding = Encoding::System;
    };

    // Valid UTF-8 behind a byte order mark, else the system code page when every byte is
    // valid in it, else Windows-1252, which decodes any byte.
    static Content decode(const QByteArray &bytes);
    // The bytes of text in encoding. When encoding cannot hold every character of text, the
    // first of System and Utf8WithBom that can is used instead and encoding is set to it.
    static QByteArray encode(const QString &text, Encoding &encoding);

    // Raises OperationError "Impossible d'ouvrir le fichier "<path>". <reason>" when the file
    // cannot be opened. Gives nothing, without reading the file into memory, when it holds
    // more than maxBytes bytes.
    static std::optional<Content> read(const QString &path,
                                       qint64 maxBytes = std::numeric_limits<qint64>::max());
    // Replaces path with text through a temporary file of its own (ReplacingFile), so a failure
    // or a crash leaves the previous file as it was. Raises OperationError
    // "Impossible de créer le fichier "<path>". <reason>" when the file cannot be created and
    // "Erreur d'écriture dans le flux" when its bytes cannot all be written. Gives the
    // encoding actually written (see encode).
    static Encoding write(const QString &path, const QString &text, Encoding encoding);

    // The system's description of why path could not be opened, in French: error is the errno
    // of the failed call, fallback the description when none of ours fits.
    static QString systemErrorDescription(const QString &path, int error, const QString &fallback);
};
