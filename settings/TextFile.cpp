#include "TextFile.h"

#include "ReplacingFile.h"
#include "core/OperationError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr QByteArrayView utf8Bom = "\xEF\xBB\xBF";

// Windows-1252 from 0x80 to 0x9F. The five bytes the code page leaves undefined map to the
// C1 control of the same value, as Windows itself does, so every byte survives a round trip.
constexpr std::array<char16_t, 32> windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString decodeWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        *out++
            = (value >= 0x80 && value < 0xA0) ? QChar(windows1252High[value - 0x80]) : QChar(value);
    }
    return text;
}

std::optional<char> windows1252Byte(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
        return static_cast<char>(unit);
    }
    for (std::size_t i = 0; i < windows1252High.size(); ++i) {
        if (windows1252High[i] == unit) {
            return static_cast<char>(0x80 + i);
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> encodeWindows1252(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    for (const QChar c : text) {
        const std::optional<char> byte = windows1252Byte(c.unicode());
        if (!byte) {
            return std::nullopt;
        }
        *out++ = *byte;
    }
    return bytes;
}

std::optional<QString> decodeStrictly(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    // ConvertInitialBom: a byte order mark is handled by the caller, never dropped silently.
    QStringDecoder decoder(
        encoding, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

std::optional<QByteArray> encodeStrictly(QStringConverter::Encoding encoding, QStringView text)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError()) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<QByteArray> encodeIn(TextFile::Encoding encoding, QStringView text)
{
    switch (encoding) {
    case TextFile::Encoding::System:
        return encodeStrictly(QStringConverter::System, text);
    case TextFile::Encoding::Utf8WithBom:
        if (std::optional<QByteArray> bytes = encodeStrictly(QStringConverter::Utf8, text)) {
            return utf8Bom.toByteArray() + *bytes;
        }
        return std::nullopt;
    case TextFile::Encoding::Windows1252:
        return encodeWindows1252(text);
    }
    return std::nullopt;
}

QString quotedNativePath(const QString &path)
{
    return u'"' + QDir::toNativeSeparators(path) + u'"';
}

} // namespace

TextFile::Content TextFile::decode(const QByteArray &bytes)
{
    const QByteArrayView view(bytes);
    if (view.startsWith(utf8Bom)) {
        if (std::optional<QString> text
            = decodeStrictly(QStringConverter::Utf8, view.sliced(utf8Bom.size()))) {
            return { *text, Encoding::Utf8WithBom };
        }
    }
    if (std::optional<QString> text = decodeStrictly(QStringConverter::System, view)) {
        return { *text, Encoding::System };
    }
    return { decodeWindows1252(view), Encoding::Windows1252 };
}

QByteArray TextFile::encode(const QString &text, Encoding &encoding)
{
    if (std::optional<QByteArray> bytes = encodeIn(encoding, text)) {
        return *bytes;
    }
    // Better a file in another encoding than a file that lost what the user typed.
    for (const Encoding fallback : { Encoding::System, Encoding::Utf8WithBom }) {
        if (std::optional<QByteArray> bytes = encodeIn(fallback, text)) {
            encoding = fallback;
            return *bytes;
        }
    }
    // Only unpaired surrogates get here; nothing can hold them.
    encoding = Encoding::System;
    return text.toLocal8Bit();
}

QString TextFile::systemErrorDescription(const QString &path, int error, const QString &fallback)
{
    // The user interface is French; Qt's own descriptions are English.
    if (QFileInfo(path).isDir()) {
        return QStringLiteral("Accès refusé");
    }
    if (!QFileInfo(path).absoluteDir().exists()) {
        return QStringLiteral("Le chemin d'accès spécifié est introuvable");
    }
    switch (error) {
    case ENOENT:
        return QStringLiteral("Le fichier spécifié est introuvable");
    case ENOTDIR:
        return QStringLiteral("Le chemin d'accès spécifié est introuvable");
    case EACCES:
    case EPERM:
    case EISDIR:
        return QStringLiteral("Accès refusé");
    case ENOSPC:
        return QStringLiteral("Espace insuffisant sur le disque");
    case EROFS:
        return QStringLiteral("Le support est protégé en écriture");
    case EBUSY:
        return QStringLiteral("Le processus ne peut pas accéder au fichier car ce fichier est "
                              "utilisé par un autre processus");
    case ENAMETOOLONG:
        return QStringLiteral("Le nom de fichier ou l'extension est trop long");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Le système ne peut pas ouvrir le fichier");
    default:
        return fallback;
    }
}

std::optional<TextFile::Content> TextFile::read(const QString &path, qint64 maxBytes)
{
    QFile file(path);
#ifdef Q_OS_UNIX
    // errno is read right after the call that failed: QFile::open may call more of the system
    // before it returns, and any of them may change errno.
    int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    int error = errno;
    // A folder opens for reading here, as QFile would not let it.
    struct stat status = {};
    if (descriptor >= 0 && ::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(descriptor);
        descriptor = -1;
        error = EISDIR;
    }
    if (descriptor < 0) {
        throw OperationError(QStringLiteral("Impossible d'ouvrir le fichier %1. %2")
                                 .arg(quotedNativePath(path),
                                      systemErrorDescription(path, error, qt_error_string(error))));
    }
    // The file takes the descriptor over and closes it.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        throw OperationError(QStringLiteral("Impossible d'ouvrir le fichier %1. %2")
                                 .arg(quotedNativePath(path), file.errorString()));
    }
#else
    if (!file.open(QIODevice::ReadOnly)) {
        throw OperationError(
            QStringLiteral("Impossible d'ouvrir le fichier %1. %2")
                .arg(quotedNativePath(path), systemErrorDescription(path, 0, file.errorString())));
    }
#endif
    if (file.size() > maxBytes) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // The file may have grown since its size was taken.
    if (bytes.size() > maxBytes) {
        return std::nullopt;
    }
    return decode(bytes);
}

TextFile::Encoding TextFile::write(const QString &path, const QString &text, Encoding encoding)
{
    const QByteArray bytes = encode(text, encoding);
    ReplacingFile file(path);
    if (!file.open()) {
        throw OperationError(
            QStringLiteral("Impossible de créer le fichier %1. %2")
                .arg(quotedNativePath(path),
                     systemErrorDescription(path, file.error(), file.errorString())));
    }
    // A short write shows in the count; the temporary file goes with the object.
    if (!file.write(bytes) || !file.commit()) {
        throw OperationError(QStringLiteral("Erreur d'écriture dans le flux"));
    }
    return encoding;
}
