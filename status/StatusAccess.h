#pragma once

#include "StatusSettings.h"

#include <QByteArray>
#include <QByteArrayList>

// Who may ask the status server. On a loopback address anyone on the machine, but only with a Host
// header that names the server, so that a page in a browser cannot reach it through a name that
// points at the loopback (DNS rebinding). On any other address, only with the token, as a bearer
// token or as the password of Basic authentication, compared in constant time.
class StatusAccess
{
public:
    enum class Verdict {
        Allowed,
        // 421: the Host header names another server.
        WrongHost,
        // 401: no token, or another one.
        Unauthorized,
    };

    explicit StatusAccess(const StatusServerSetup &setup);

    Verdict check(const QByteArray &host, const QByteArray &authorization) const;

    // Equal texts, in a time that depends on their lengths only.
    static bool sameSecret(const QByteArray &given, const QByteArray &expected);

private:
    bool hostAllowed(const QByteArray &host) const;
    bool tokenGiven(const QByteArray &authorization) const;

    QByteArray m_token;
    QByteArrayList m_hosts;
};
