#include "support/BrowserProbe.h"
#include "webengine/WebEngineBrowser.h"

#include <QApplication>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebEngineProfile>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A proxy on 127.0.0.1 that asks every request for a login (407, Basic) and counts them.
class LoginProxy : public QTcpServer
{
public:
    LoginProxy()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    int requests = 0;

private:
    void answer(QTcpSocket *socket)
    {
        // The whole request head; a login would come in a Proxy-Authorization line.
        if (!socket->peek(socket->bytesAvailable()).contains("\r\n\r\n")) {
            return;
        }
        socket->readAll();
        ++requests;
        const QByteArray body = "<html><body><h1>Identification du proxy</h1></body></html>";
        socket->write("HTTP/1.1 407 Proxy Authentication Required\r\n"
                      "Proxy-Authenticate: Basic realm=\"Proxy\"\r\n"
                      "Content-Type: text/html\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
};

// The application proxy is the whole process's: CTest runs this file in a process of its own.
TEST(ProxyLoginTest, AProxyLoginIsCancelledAtOnceAndThePageCompletes)
{
    LoginProxy proxy;
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.serverPort()));
    QWebEngineProfile profile;
    WebEngineBrowser browser(nullptr, &profile);
    browser.widget()->resize(800, 600);
    browser.widget()->show();
    BrowserProbe probe(browser);

    // A dotted name that is not local goes through the proxy.
    browser.navigate(QStringLiteral("http://vitrine.flanoir.test/"));
    ASSERT_TRUE(probe.waitForComplete());
    QTest::qWait(1000);
    EXPECT_GE(proxy.requests, 1);
    EXPECT_LE(proxy.requests, 2);
    EXPECT_EQ(probe.events, (QStringList { "start", "complete" }));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
