/*
 * Judges a request by one of two tests, depending on whether a token is set. Without one, the Host
 * header must equal an entry of the list made in the constructor; with one, the Authorization
 * header must carry it and the Host is not looked at.
 */
#include "StatusAccess.h"

StatusAccess::StatusAccess(const StatusServerSetup &setup)
    : m_token(setup.token)
{
    const QByteArray port = QByteArray::number(setup.listen.port);
    m_hosts = { setup.listen.text().toLatin1() };
    if (setup.listen.host == QLatin1String("127.0.0.1")) {
        m_hosts.append("localhost:" + port);
    }
}

StatusAccess::Verdict StatusAccess::check(const QByteArray &host,
                                          const QByteArray &authorization) const
{
    if (m_token.isEmpty()) {
        return hostAllowed(host) ? Verdict::Allowed : Verdict::WrongHost;
    }
    return tokenGiven(authorization) ? Verdict::Allowed : Verdict::Unauthorized;
}

bool StatusAccess::hostAllowed(const QByteArray &host) const
{
    const QByteArray given = host.trimmed().toLower();
    return std::any_of(m_hosts.cbegin(), m_hosts.cend(),
                       [&given](const QByteArray &allowed) { return given == allowed; });
}

bool StatusAccess::tokenGiven(const QByteArray &authorization) const
{
    const QByteArray value = authorization.trimmed();
    const qsizetype space = value.indexOf(' ');
    if (space < 0) {
        return false;
    }
    const QByteArray scheme = value.first(space).toLower();
    const QByteArray credentials = value.sliced(space + 1).trimmed();
    if (scheme == "bearer") {
        return sameSecret(credentials, m_token);
    }
    if (scheme == "basic") {
        const auto decoded
            = QByteArray::fromBase64Encoding(credentials, QByteArray::AbortOnBase64DecodingErrors);
        const qsizetype colon = decoded ? decoded.decoded.indexOf(':') : -1;
        // Basic credentials decode to name:password. The name is ignored and only the first colon
        // splits, so a token may contain colons: x:a:b gives a:b.
        return colon >= 0 && sameSecret(decoded.decoded.sliced(colon + 1), m_token);
    }
    return false;
}

bool StatusAccess::sameSecret(const QByteArray &given, const QByteArray &expected)
{
    // Every byte of the longer text is looked at whatever differs first.
    const qsizetype length = std::max(given.size(), expected.size());
    // A difference in length counts from the start. Otherwise the zeros that stand in for missing
    // bytes would make a text equal to the same text followed by NUL bytes.
    unsigned char difference = given.size() == expected.size() ? 0 : 1;
    for (qsizetype i = 0; i < length; ++i) {
        const unsigned char a = i < given.size() ? static_cast<unsigned char>(given.at(i)) : 0;
        const unsigned char b
            = i < expected.size() ? static_cast<unsigned char>(expected.at(i)) : 0;
        difference |= a ^ b;
    }
    return difference == 0;
}
