#include "status/StatusAccess.h"

#include "InstalledFolders.h"
#include "status/StatusSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

StatusServerSetup setupOn(const char *listen, const QByteArray &token = {})
{
    StatusServerSetup setup;
    setup.listen = std::get<ListenAddress>(ListenAddress::parse(QString::fromLatin1(listen)));
    setup.token = token;
    return setup;
}

struct HostCase
{
    const char *listen;
    const char *host;
    bool allowed;
};

const HostCase hostCases[] = {
    { "127.0.0.1:8470", "127.0.0.1:8470", true },
    { "127.0.0.1:8470", "localhost:8470", true },
    { "127.0.0.1:8470", "LOCALHOST:8470", true },
    { "[::1]:8470", "[::1]:8470", true },
    // A name that points at the loopback, as a rebinding page would use.
    { "127.0.0.1:8470", "rebind.example:8470", false },
    { "127.0.0.1:8470", "127.0.0.1:9999", false },
    { "127.0.0.1:8470", "127.0.0.1", false },
    { "127.0.0.1:8470", "", false },
};

TEST(StatusAccessTest, onTheLoopbackOnlyAHostHeaderNamingTheServerIsAnswered)
{
    for (const HostCase &c : hostCases) {
        const StatusAccess access(setupOn(c.listen));
        EXPECT_EQ(access.check(c.host, {}) == StatusAccess::Verdict::Allowed, c.allowed)
            << c.listen << " / " << c.host;
        EXPECT_NE(access.check(c.host, {}), StatusAccess::Verdict::Unauthorized);
    }
}

TEST(StatusAccessTest, awayFromTheLoopbackTheTokenIsAskedAsBearerOrBasicPassword)
{
    const QByteArray token = "s3cret-token-of-the-fleet";
    const StatusAccess access(setupOn("0.0.0.0:8470", token));
    const auto basic
        = [](const QByteArray &credentials) { return "Basic " + credentials.toBase64(); };
    const struct
    {
        QByteArray authorization;
        bool allowed;
    } cases[] = {
        { "Bearer " + token, true },
        { "bearer  " + token + " ", true },
        { basic("ops:" + token), true },
        { basic(":" + token), true },
        { "", false },
        { "Bearer", false },
        { "Bearer " + token.chopped(1), false },
        { "Bearer " + token + "x", false },
        { basic(token + ":x"), false },
        { basic("ops"), false },
        { "Basic !!!not-base64", false },
        { "Token " + token, false },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(access.check("any.host:8470", c.authorization),
                  c.allowed ? StatusAccess::Verdict::Allowed : StatusAccess::Verdict::Unauthorized)
            << c.authorization.toStdString();
    }
}

TEST(ListenAddressTest, readsAnAddressAndAPortOrSaysWhatIsExpected)
{
    const struct
    {
        const char *text;
        const char *address;
    } cases[] = {
        { "127.0.0.1:8470", "127.0.0.1:8470" },
        { "localhost:8470", "127.0.0.1:8470" },
        { "[::1]:8470", "[::1]:8470" },
        { "0.0.0.0:80", "0.0.0.0:80" },
        { "192.168.1.20:8470", "192.168.1.20:8470" },
        { "127.0.0.1", nullptr },
        { ":8470", nullptr },
        { "127.0.0.1:0", nullptr },
        { "127.0.0.1:65536", nullptr },
        { "127.0.0.1:84x0", nullptr },
        { "::1:8470", nullptr },
        { "kiosk.example:8470", nullptr },
        { "", nullptr },
    };
    for (const auto &c : cases) {
        const auto parsed = ListenAddress::parse(QString::fromLatin1(c.text));
        if (c.address) {
            ASSERT_TRUE(std::holds_alternative<ListenAddress>(parsed)) << c.text;
            EXPECT_EQ(std::get<ListenAddress>(parsed).text(), QString::fromLatin1(c.address));
        } else {
            ASSERT_TRUE(std::holds_alternative<QString>(parsed)) << c.text;
            EXPECT_TRUE(std::get<QString>(parsed).contains(QStringLiteral("127.0.0.1:8470")));
        }
    }
}

class StatusSetupTest : public InstalledFolders
{
protected:
    QString write(const char *name, const QByteArray &content, QFile::Permissions permissions)
    {
        const QString path = m_root.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        EXPECT_TRUE(file.setPermissions(permissions));
        return path;
    }

    static constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
};

TEST_F(StatusSetupTest, theTokenFileMustBeTheOwnersAloneAndTheTokenLongEnough)
{
    const QByteArray token = "0123456789abcdef\n";
    const auto accepted = StatusServerSetup::readToken(write("ok.token", token, ownerOnly));
    ASSERT_TRUE(std::holds_alternative<QByteArray>(accepted));
    EXPECT_EQ(std::get<QByteArray>(accepted), "0123456789abcdef");

    const QString readable = write("shared.token", token, ownerOnly | QFile::ReadOther);
    const QString grouped = write("group.token", token, ownerOnly | QFile::ReadGroup);
    const QString shortOne = write("short.token", "0123456789abcde", ownerOnly);
    const QString twoLines = write("lines.token", "0123456789abcdef\n0123456789abcdef", ownerOnly);
    for (const QString &path : { readable, grouped, shortOne, twoLines,
                                 m_root.filePath(QStringLiteral("absent.token")), QString() }) {
        const auto refused = StatusServerSetup::readToken(path);
        ASSERT_TRUE(std::holds_alternative<QString>(refused)) << path.toStdString();
        // The reason names the file, never the token.
        EXPECT_FALSE(std::get<QString>(refused).contains(QStringLiteral("0123456789")));
    }
}

TEST_F(StatusSetupTest, awayFromTheLoopbackTheServerNeedsTokenAndCertificate)
{
    StatusSettings settings;
    settings.listen = QStringLiteral("0.0.0.0:8470");
    EXPECT_TRUE(std::holds_alternative<QString>(StatusServerSetup::prepare(settings)));
    settings.tokenFile = write("fleet.token", "0123456789abcdef", ownerOnly);
    const auto noCertificate = StatusServerSetup::prepare(settings);
    ASSERT_TRUE(std::holds_alternative<QString>(noCertificate));
    EXPECT_TRUE(std::get<QString>(noCertificate).contains(QStringLiteral("HTTPS")));
    settings.certificate = write("cert.pem", "-----BEGIN CERTIFICATE-----\n", ownerOnly);
    settings.key = write("key.pem", "not a key", ownerOnly);
    EXPECT_TRUE(std::holds_alternative<QString>(StatusServerSetup::prepare(settings)));
    write("key.pem", "-----BEGIN PRIVATE KEY-----\n", ownerOnly);
    const auto ready = StatusServerSetup::prepare(settings);
    ASSERT_TRUE(std::holds_alternative<StatusServerSetup>(ready));
    EXPECT_EQ(std::get<StatusServerSetup>(ready).token, "0123456789abcdef");

    // On the loopback, nothing else is needed.
    StatusSettings loopback;
    loopback.listen = QStringLiteral("127.0.0.1:8470");
    const auto local = StatusServerSetup::prepare(loopback);
    ASSERT_TRUE(std::holds_alternative<StatusServerSetup>(local));
    EXPECT_TRUE(std::get<StatusServerSetup>(local).token.isEmpty());
}

TEST_F(StatusSetupTest, keysFallBackOneByOneAndPathsAreTakenFromTheirFilesFolder)
{
    writeCfg("user",
             "[General]\r\nBaseUrl=http://shop.example/\r\n[Status]\r\n"
             "Listen=0.0.0.0:8470\r\n");
    writeCfg("admin1",
             "[Status]\r\nListen=127.0.0.1:9999\r\nTokenFile=fleet.token\r\n"
             "Certificate=/etc/ssl/kiosk.pem\r\n");
    writeCfg("admin2", "[Status]\r\nKey=kiosk.key\r\n");
    const StatusSettings settings = StatusSettings::read(installed());
    EXPECT_EQ(settings.listen, QStringLiteral("0.0.0.0:8470"));
    EXPECT_EQ(settings.tokenFile, folder("admin1") + QStringLiteral("/fleet.token"));
    EXPECT_EQ(settings.certificate, QStringLiteral("/etc/ssl/kiosk.pem"));
    EXPECT_EQ(settings.key, folder("admin2") + QStringLiteral("/kiosk.key"));
}

TEST(SameSecretTest, comparesWholeTexts)
{
    EXPECT_TRUE(StatusAccess::sameSecret("abc", "abc"));
    EXPECT_FALSE(StatusAccess::sameSecret("abc", "abd"));
    EXPECT_FALSE(StatusAccess::sameSecret("ab", "abc"));
    EXPECT_FALSE(StatusAccess::sameSecret("abc", "ab"));
    EXPECT_FALSE(StatusAccess::sameSecret("", "abc"));
    EXPECT_FALSE(StatusAccess::sameSecret(QByteArray("a\0c", 3), "a"));
}

} // namespace
