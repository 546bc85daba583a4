#pragma once

#include <QString>
#include <optional>
#include <variant>

class SettingsLocation;

// The [Status] section of Flanoir.cfg, read key by key (SectionKeys): where the status server
// listens, and for an address other than loopback the file of its token and its certificate.
// Paths written relative are taken from the folder of the file that held them.
struct StatusSettings
{
    static inline const QString section = QStringLiteral("Status");
    static inline const QString listenKey = QStringLiteral("Listen");
    static inline const QString tokenFileKey = QStringLiteral("TokenFile");
    static inline const QString certificateKey = QStringLiteral("Certificate");
    static inline const QString keyKey = QStringLiteral("Key");

    // Empty: no server.
    QString listen;
    QString tokenFile;
    QString certificate;
    QString key;

    static StatusSettings read(const SettingsLocation &location);
};

// An address and a port: "127.0.0.1:8470", "[::1]:8470", "localhost:8470".
struct ListenAddress
{
    // As the address reads once parsed: "127.0.0.1", "::1".
    QString host;
    quint16 port = 0;
    bool ipv6 = false;
    bool loopback = false;

    bool isLoopback() const { return loopback; }
    // "127.0.0.1:8470", "[::1]:8470".
    QString text() const;

    // The address, or why the text is none (French).
    static std::variant<ListenAddress, QString> parse(const QString &text);
};

// What the server needs to start, checked: a loopback address alone, or any other with its
// token, certificate and key read.
struct StatusServerSetup
{
    ListenAddress listen;
    // Empty on a loopback address, where requests need none.
    QByteArray token;
    QByteArray certificatePem;
    QByteArray keyPem;

    static constexpr int minTokenLength = 16;

    // The setup, or why the server cannot listen (French, for the journal; never the token).
    static std::variant<StatusServerSetup, QString> prepare(const StatusSettings &settings);
    // The token of a file that only its owner may read, or why not.
    static std::variant<QByteArray, QString> readToken(const QString &path);
};
