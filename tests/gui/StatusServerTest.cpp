#include "desktop/NotifySocket.h"
#include "support/ClosedHours.h"
#include "support/LocalHttpServer.h"
#include "support/ProgramHarness.h"
#include "support/ScopedEnvironment.h"
#include "walk/WalkController.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct Fetched
{
    int status = 0;
    QByteArray body;
};

// Asked as a person's browser would, while the event loop turns, so that the window's thread
// can take the picture the server waits for.
Fetched fetch(quint16 port, const QString &path)
{
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(
        QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path))));
    EXPECT_TRUE(QTest::qWaitFor([reply] { return reply->isFinished(); }, 15000))
        << path.toStdString();
    Fetched fetched { reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                      reply->readAll() };
    reply->deleteLater();
    return fetched;
}

QJsonObject statusOf(quint16 port)
{
    return QJsonDocument::fromJson(fetch(port, QStringLiteral("/status")).body).object();
}

ProgramOptions withStatus(quint16 port, bool kiosk = false)
{
    ProgramOptions options;
    options.kiosk = kiosk;
    options.status = QStringLiteral("127.0.0.1:%1").arg(port);
    return options;
}

const QByteArray bluePage = "<!DOCTYPE html><html><head><title>Bleu</title></head>"
                            "<body style='margin:0;background:#0000ff'></body></html>";

// The picture is the window as it is on screen, the page included, at the window's size.
TEST(StatusServer, ThePictureIsTheWindowWithThePageItShows)
{
    LocalHttpServer site { QStringLiteral(FLANOIR_FIXTURES_DIR "/site") };
    site.addRoute(QStringLiteral("blue.htm"), [](const LocalHttpServer::Request &) {
        return LocalHttpServer::Reply { 200, "text/html", bluePage, {} };
    });
    const quint16 port = freePort();
    ProgramHarness program(nullptr, withStatus(port));
    program.writeConfig(site.url(QStringLiteral("blue.htm")), QStringLiteral("0"));
    ASSERT_FALSE(program.program().start());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&program.mainForm()));
    program.walk().openBaseUrl();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return statusOf(port).value("page").toObject().value("title").toString()
                == QStringLiteral("Bleu");
        },
        15000));

    // The engine paints its frame a moment after the load ends: the picture, taken anew at most
    // once a second, shows it soon after.
    const auto blueShare = [](const QImage &picture) {
        int blue = 0;
        int samples = 0;
        for (int y = 0; y < picture.height(); y += 4) {
            for (int x = 0; x < picture.width(); x += 4) {
                blue += picture.pixelColor(x, y) == QColor(0, 0, 255) ? 1 : 0;
                ++samples;
            }
        }
        return samples > 0 ? double(blue) / samples : 0.0;
    };
    QImage picture;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const Fetched shot = fetch(port, QStringLiteral("/screenshot.png"));
            picture = QImage::fromData(shot.body, "PNG");
            return shot.status == 200 && blueShare(picture) > 0.5;
        },
        15000))
        << "the page's blue fills most of the window: " << blueShare(picture);
    ASSERT_FALSE(picture.isNull());
    const qreal ratio = program.mainForm().devicePixelRatioF();
    EXPECT_EQ(picture.size(), program.mainForm().size() * ratio);

    const QImage small
        = QImage::fromData(fetch(port, QStringLiteral("/screenshot.png?width=200")).body, "PNG");
    EXPECT_EQ(small.width(), 200);
    EXPECT_NEAR(small.height(), 200 * picture.height() / picture.width(), 1);
    EXPECT_EQ(fetch(port, QStringLiteral("/screenshot.png?width=-3")).status, 400);
}

TEST(StatusServer, AClosedShopIsHealthyAndSaysSo)
{
    LocalHttpServer site { QStringLiteral(FLANOIR_FIXTURES_DIR "/site") };
    const quint16 port = freePort();
    ProgramOptions options = withStatus(port, true);
    options.hours = closedNow();
    ProgramHarness program(nullptr, options);
    program.writeConfig(site.url(QStringLiteral("a.htm")), QStringLiteral("1"));
    ASSERT_FALSE(program.program().start());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return program.walk().state() == WalkState::Closed; }, 15000));

    const QJsonObject status = statusOf(port);
    EXPECT_EQ(status.value("state").toString(), QStringLiteral("closed"));
    EXPECT_EQ(status.value("mode").toString(), QStringLiteral("kiosk"));
    const Fetched health = fetch(port, QStringLiteral("/health"));
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.body, "{\"healthy\":true,\"reason\":\"closed\"}\n");
    EXPECT_TRUE(fetch(port, QStringLiteral("/metrics"))
                    .body.contains("flanoir_walk_state{state=\"closed\"} 1\n"));
    EXPECT_TRUE(fetch(port, QStringLiteral("/")).body.contains("fermée pour la nuit"));
}

// The unit hears the walk: a status line at each step, and the watchdog's pings, which a
// visitor holding the walk for longer than its delay does not stop.
TEST(StatusServer, TheUnitHearsTheWalkAndAVisitorsHoldKeepsThePingsGoing)
{
    NotifySocket socket;
    ASSERT_FALSE(socket.path().isEmpty()) << socket.error().toStdString();
    const QByteArray socketPath = socket.path().toLocal8Bit();
    const ScopedEnvironment unit { { "NOTIFY_SOCKET", socketPath.constData() },
                                   { "WATCHDOG_USEC", "200000" } };
    LocalHttpServer site { QStringLiteral(FLANOIR_FIXTURES_DIR "/site") };
    ProgramOptions kiosk;
    kiosk.kiosk = true;
    ProgramHarness program(nullptr, kiosk);
    // The pings would stop 1 s (the delay) and twice this after the walk was last due.
    program.engine().setLoadTimeLimitMs(250);
    program.writeConfig(site.url(QStringLiteral("a.htm")), QStringLiteral("1"));
    ASSERT_FALSE(program.program().start());
    // The program is on the test's own thread: what it says is taken as it comes, or its sends
    // would wait for room on the socket.
    QByteArrayList heard;
    const auto statusLines = [&heard] {
        QByteArrayList lines;
        for (const QByteArray &message : std::as_const(heard)) {
            if (message.startsWith("STATUS=")) {
                lines.append(message);
            }
        }
        return lines;
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            heard += socket.takeMessages();
            return heard.contains("READY=1") && site.requests.size() >= 2
                && statusLines().join().contains("STATUS=en promenade ·");
        },
        15000))
        << heard.join(' ').toStdString();

    // Three times the delay of inputs, one every 200 ms: the pings go on to the end, well past
    // the time that would stop them if the walk were due.
    heard.clear();
    int lastSecondPings = 0;
    for (int i = 0; i < 15; ++i) {
        program.walk().handleVisitorInput();
        QTest::qWait(200);
        const QByteArrayList messages = socket.takeMessages();
        heard += messages;
        lastSecondPings += i >= 10 ? int(messages.count("WATCHDOG=1")) : 0;
    }
    EXPECT_GE(lastSecondPings, 5) << heard.join(' ').toStdString();
    EXPECT_TRUE(statusLines().join().contains("STATUS=retenue par un visiteur ·"))
        << heard.join(' ').toStdString();
}

} // namespace
