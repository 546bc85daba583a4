/*
 * Turns the configured text into a checked StatusServerSetup, or into a French sentence saying why
 * there is none. StatusSettings::read() gathers the keys as text, ListenAddress::parse() decides
 * which address is meant, and StatusServerSetup::prepare() goes on from there: a loopback address
 * is enough by itself, any other needs a token file and a certificate with its key. Result and
 * refusal share one std::variant, and the first refusal ends the work.
 */
#include "StatusSettings.h"

#include "settings/SectionKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An absent or blank key gives an empty path. A value of tls/cert.pem held in
// /etc/flanoir/Flanoir.cfg becomes /etc/flanoir/tls/cert.pem, whatever the working directory.
QString pathKey(const SectionKeys &keys, const QString &key)
{
    const std::optional<SectionKeys::Value> value = keys.value(key);
    if (!value || value->text.trimmed().isEmpty()) {
        return QString();
    }
    const QString path = value->text.trimmed();
    return QDir::isAbsolutePath(path) ? path : QFileInfo(value->file).dir().filePath(path);
}

std::variant<QByteArray, QString> readPem(const QString &path, const char *what)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("%1 %2 illisible : %3")
            .arg(QLatin1StringView(what), path, file.errorString());
    }
    // A PEM file is a few kilobytes; more is not one.
    QByteArray pem = file.read(1 << 20);
    if (!pem.contains("-----BEGIN ")) {
        return QStringLiteral("%1 %2 : pas au format PEM").arg(QLatin1StringView(what), path);
    }
    return pem;
}

} // namespace

StatusSettings StatusSettings::read(const SettingsLocation &location)
{
    const SectionKeys keys(location, section);
    StatusSettings settings;
    settings.listen = keys.text(listenKey).trimmed();
    settings.tokenFile = pathKey(keys, tokenFileKey);
    settings.certificate = pathKey(keys, certificateKey);
    settings.key = pathKey(keys, keyKey);
    return settings;
}

QString ListenAddress::text() const
{
    return QStringLiteral("%1:%2").arg(ipv6 ? u'[' + host + u']' : host).arg(port);
}

std::variant<ListenAddress, QString> ListenAddress::parse(const QString &text)
{
    const auto refused = [&text] {
        return QStringLiteral("adresse d'écoute « %1 » illisible : une adresse IP et un port sont "
                              "attendus, comme 127.0.0.1:8470 ou [::1]:8470")
            .arg(text);
    };
    // The last colon splits host from port, since an IPv6 address has colons of its own:
    // [::1]:8470 gives [::1] and 8470. An index of 0 means no host, -1 no colon.
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0) {
        return refused();
    }
    QString host = text.first(colon);
    if (host.startsWith(u'[') && host.endsWith(u']')) {
        host = host.sliced(1, host.size() - 2);
    } else if (host.contains(u':')) {
        // Without brackets, ::1:8470 could be an address alone or one with a port, so it is
        // refused.
        return refused();
    }
    bool numeric = false;
    const uint port = text.sliced(colon + 1).toUInt(&numeric);
    if (!numeric || port == 0 || port > 65535) {
        return refused();
    }
    QHostAddress address;
    if (host == QLatin1String("localhost")) {
        address = QHostAddress(QHostAddress::LocalHost);
    } else if (!address.setAddress(host)) {
        return refused();
    }
    ListenAddress listen;
    // Written back in Qt's own form, so [0:0:0:0:0:0:0:1]:8470 gives the host ::1.
    listen.host = address.toString();
    listen.port = quint16(port);
    listen.ipv6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    listen.loopback = address.isLoopback();
    return listen;
}

std::variant<QByteArray, QString> StatusServerSetup::readToken(const QString &path)
{
    if (path.isEmpty()) {
        return QStringLiteral("aucun fichier de jeton (TokenFile)");
    }
    struct stat status
    {
    };
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &status) != 0) {
        return QStringLiteral("fichier de jeton %1 introuvable").arg(path);
    }
    // The file must belong to the effective user and grant nothing to group or others: 0600 and
    // 0400 pass, 0640 is refused because 0640 & 0077 leaves 0040.
    if (status.st_uid != ::geteuid() || (status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return QStringLiteral("fichier de jeton %1 lisible par d'autres que son propriétaire : "
                              "chmod 600 est attendu")
            .arg(path);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("fichier de jeton %1 illisible : %2").arg(path, file.errorString());
    }
    const QByteArray token = file.read(4096).trimmed();
    // Trimming has taken off a final newline, so one still present means a second line.
    if (token.size() < minTokenLength || token.contains('\n')) {
        return QStringLiteral("le jeton de %1 doit tenir sur une ligne d'au moins %2 caractères")
            .arg(path)
            .arg(minTokenLength);
    }
    return token;
}

std::variant<StatusServerSetup, QString> StatusServerSetup::prepare(const StatusSettings &settings)
{
    // An empty Listen is refused here like any bad address, so a caller that takes it to mean no
    // server must test it first.
    const auto parsed = ListenAddress::parse(settings.listen);
    if (const auto *error = std::get_if<QString>(&parsed)) {
        return *error;
    }
    StatusServerSetup setup;
    setup.listen = std::get<ListenAddress>(parsed);
    // Returns before any file is read: the token and both PEM fields stay empty even when the
    // settings name files, and StatusServer::start() then serves plain HTTP.
    if (setup.listen.isLoopback()) {
        return setup;
    }
    const QString where = setup.listen.text();
    const auto token = readToken(settings.tokenFile);
    if (const auto *error = std::get_if<QString>(&token)) {
        return QStringLiteral("pas d'écoute sur %1 sans jeton : %2").arg(where, *error);
    }
    setup.token = std::get<QByteArray>(token);
    if (settings.certificate.isEmpty() || settings.key.isEmpty()) {
        return QStringLiteral("pas d'écoute sur %1 sans HTTPS : Certificate et Key sont attendus")
            .arg(where);
    }
    const auto certificate = readPem(settings.certificate, "certificat");
    if (const auto *error = std::get_if<QString>(&certificate)) {
        return QStringLiteral("pas d'écoute sur %1 : %2").arg(where, *error);
    }
    const auto key = readPem(settings.key, "clé");
    if (const auto *error = std::get_if<QString>(&key)) {
        return QStringLiteral("pas d'écoute sur %1 : %2").arg(where, *error);
    }
    setup.certificatePem = std::get<QByteArray>(certificate);
    setup.keyPem = std::get<QByteArray>(key);
    return setup;
}
