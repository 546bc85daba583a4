#include "desktop/FakeScreenSaver.h"
#include "desktop/PrivateBus.h"
#include "desktop/ProgramUnderUnit.h"
#include "schedule/ScheduleSettings.h"
#include "support/ClosingForAMinute.h"
#include "support/LocalHttpServer.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <optional>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

namespace {

using namespace std::chrono_literals;

// Replies of XCB are the caller's to free, with free().
template<typename T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T> XcbReply<T> reply(T *answer)
{
    return XcbReply<T>(answer, &std::free);
}

// The test's X server (xvfb-run), which the program shares, through the test's own connection.
xcb_connection_t *x11()
{
    const auto *application = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return application ? application->connection() : nullptr;
}

xcb_window_t rootWindow()
{
    return xcb_setup_roots_iterator(xcb_get_setup(x11())).data->root;
}

// The X server's own screen saver, through MIT-SCREEN-SAVER.
bool screenSaverIsOn()
{
    const auto info = reply(xcb_screensaver_query_info_reply(
        x11(), xcb_screensaver_query_info(x11(), rootWindow()), nullptr));
    return info && info->state == XCB_SCREENSAVER_STATE_ON;
}

void forceScreenSaver(uint8_t mode)
{
    xcb_force_screen_saver(x11(), mode);
    xcb_flush(x11());
}

// Where the largest window that process maps is on the screen. No window manager runs: its
// windows are the root's children, placed in the root's coordinates, and a full-screen window is
// only as large as the program makes it.
std::optional<QRect> windowOf(qint64 pid)
{
    const auto atom = reply(xcb_intern_atom_reply(
        x11(), xcb_intern_atom(x11(), 1, sizeof("_NET_WM_PID") - 1, "_NET_WM_PID"), nullptr));
    const auto tree
        = reply(xcb_query_tree_reply(x11(), xcb_query_tree(x11(), rootWindow()), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE || !tree) {
        return std::nullopt;
    }
    std::optional<QRect> largest;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const auto attributes = reply(xcb_get_window_attributes_reply(
            x11(), xcb_get_window_attributes(x11(), children[i]), nullptr));
        const auto owner = reply(xcb_get_property_reply(
            x11(), xcb_get_property(x11(), 0, children[i], atom->atom, XCB_ATOM_CARDINAL, 0, 1),
            nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || !owner
            || xcb_get_property_value_length(owner.get()) != 4
            || *static_cast<const quint32 *>(xcb_get_property_value(owner.get())) != quint32(pid)) {
            continue;
        }
        const auto geometry
            = reply(xcb_get_geometry_reply(x11(), xcb_get_geometry(x11(), children[i]), nullptr));
        if (geometry) {
            const QRect area(geometry->x, geometry->y, geometry->width, geometry->height);
            if (!largest || area.width() * area.height() > largest->width() * largest->height()) {
                largest = area;
            }
        }
    }
    return largest;
}

// The whole screen, as `import -window root` takes it.
QImage screen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// Kept beside the test (its working folder) as BuiltProgramOnX11-<stage>.png, for a person to
// look at.
void keep(const QImage &screen, const char *stage)
{
    screen.save(QStringLiteral("BuiltProgramOnX11-%1.png").arg(QLatin1String(stage)));
}

// The share of the area's pixels that have that colour.
double shareOf(const QImage &screen, const QRect &area, QRgb colour)
{
    qint64 matching = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            matching += screen.pixel(x, y) == colour ? 1 : 0;
        }
    }
    return double(matching) / double(qint64(area.width()) * area.height());
}

// The background of tests/fixtures/site/shop-window.htm.
constexpr QRgb pageColour = 0xff3070c0;
constexpr QRgb black = 0xff000000;

// What reached the site, and when by the wall clock, which the program's hours follow too.
struct Visit
{
    QString path;
    QDateTime at;
};

QStringList pathsOf(const QList<Visit> &visits)
{
    QStringList paths;
    for (const Visit &visit : visits) {
        paths.append(visit.at.toString(QStringLiteral("HH:mm:ss.zzz ")) + visit.path);
    }
    return paths;
}

QList<Visit> visitsBetween(const QList<Visit> &visits, const QDateTime &from, const QDateTime &to)
{
    QList<Visit> between;
    std::copy_if(visits.begin(), visits.end(), std::back_inserter(between),
                 [&](const Visit &visit) { return visit.at >= from && visit.at < to; });
    return between;
}

QList<Visit> visitsSince(const QList<Visit> &visits, const QDateTime &from)
{
    return visitsBetween(visits, from, QDateTime::currentDateTimeUtc().addDays(1));
}

int msecsUntil(const QDateTime &moment)
{
    return int(std::max<qint64>(0, QDateTime::currentDateTimeUtc().msecsTo(moment)));
}

// The built program as a shop window runs it, in kiosk mode on the test's X server, on the real
// clock: the shop closes at a coming minute and opens the minute after. The site's one page has
// no link, so each step of the walk loads it again; it reports the cookie each visit finds and
// leaves one for the next, and asks the site every second while it lives. The desktop's
// screen-saver service is a stand-in on a bus of the test's own. The administrator's ScreenOff
// hangs, and is to be killed; ScreenOn fails.
// Started on a bare X server, as by xinit with no window manager, which is the one that gives
// a window the full screen it asks for: the kiosk covers the screen by itself.
TEST(BuiltProgramOnX11, AKioskWithoutAWindowManagerCoversTheScreen)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb")
        << "runs under xvfb-run with FLANOIR_TEST_DISPLAY=1";
    LocalHttpServer server { QStringLiteral(FLANOIR_FIXTURES_DIR "/site") };
    ProgramUnderUnit program;
    ASSERT_TRUE(program.writeConfig(server.url("shop-window.htm"), QStringLiteral("1")));
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    ASSERT_TRUE(program.start({ QStringLiteral("--kiosk") }, environment));
    const QRect screenArea = QGuiApplication::primaryScreen()->geometry();
    std::optional<QRect> window;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            window = windowOf(program.process.processId());
            return window == screenArea;
        },
        30000))
        << "the window: " << (window ? window->width() : 0) << "x"
        << (window ? window->height() : 0) << ", the screen: " << screenArea.width() << "x"
        << screenArea.height();
}

TEST(BuiltProgramOnX11, ClosesForAMinuteAndOpensAsForANewVisitor)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb")
        << "runs under xvfb-run with FLANOIR_TEST_DISPLAY=1";
    ASSERT_NE(x11(), nullptr);
    ASSERT_FALSE(screenSaverIsOn());

    LocalHttpServer server { QStringLiteral(FLANOIR_FIXTURES_DIR "/site") };
    QList<Visit> visits;
    QObject::connect(&server, &LocalHttpServer::answered,
                     [&](const LocalHttpServer::Request &request, const LocalHttpServer::Reply &) {
                         visits.append({ request.path, QDateTime::currentDateTimeUtc() });
                     });
    const auto loadsSince = [&](const QDateTime &from) {
        const QList<Visit> since = visitsSince(visits, from);
        return std::count_if(since.begin(), since.end(),
                             [](const Visit &visit) { return visit.path == "shop-window.htm"; });
    };
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << bus.error().toStdString();
    FakeScreenSaver screenSaver { QDBusConnection::connectToBus(bus.address(),
                                                                QStringLiteral("service")),
                                  { QStringLiteral("/org/freedesktop/ScreenSaver") } };
    ASSERT_TRUE(screenSaver.isRegistered());

    ProgramUnderUnit program;
    ASSERT_TRUE(program.writeConfig(server.url("shop-window.htm"), QStringLiteral("1")));
    ASSERT_TRUE(program.writeConfigSection(
        ScheduleSettings::section,
        { { ScheduleSettings::screenOffKey, QStringLiteral("sleep 60") },
          { ScheduleSettings::screenOnKey, QStringLiteral("exit 3") } }));
    const ClosingForAMinute hours = ClosingForAMinute::comingIn(25s);
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // No daylight-saving change within the test.
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    ASSERT_TRUE(program.start({ QStringLiteral("--kiosk"), QStringLiteral("--hours"), hours.hours },
                              environment));
    const auto journal = [&] { return program.errorOutput().toStdString(); };
    const auto waitForLine = [&](const QString &line, int timeoutMs) {
        return QTest::qWaitFor([&] { return program.errorOutput().contains(line); }, timeoutMs);
    };

    // Open: the walk walks and holds the screen, the page shows, and a visit's cookie is there
    // for the next one.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return server.requests.contains("report/cookie-visiteur=1"); },
                        msecsUntil(hours.closing)))
        << "no second visit before the closing at " << hours.closing.toString().toStdString()
        << ": " << server.requests.join(' ').toStdString() << "\n"
        << journal();
    EXPECT_EQ(screenSaver.inhibitCalls().size(), 1);
    std::optional<QRect> window;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        window = windowOf(program.process.processId());
        return window.has_value();
    }));
    QImage picture;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        picture = screen();
        return shareOf(picture, *window, pageColour) > 0.5;
    }));
    keep(picture, "open");
    // Xvfb's screen saver paints nothing over the screen: what a picture shows while it is on is
    // the window's own. Were it to paint black, that black would pass for the closed window's.
    forceScreenSaver(XCB_SCREEN_SAVER_ACTIVE);
    ASSERT_TRUE(screenSaverIsOn());
    picture = screen();
    keep(picture, "under-screen-saver");
    EXPECT_GT(shareOf(picture, *window, pageColour), 0.5);
    forceScreenSaver(XCB_SCREEN_SAVER_RESET);
    ASSERT_FALSE(screenSaverIsOn());

    // Closed: the walk stops, the window goes black, the screen is let go and turned off, the
    // hanging command is killed, and nothing more reaches the site.
    ASSERT_TRUE(waitForLine(QStringLiteral("flanoir.schedule: Fermeture selon les horaires"),
                            msecsUntil(hours.closing) + 20000))
        << journal();
    const QDateTime closedSeen = QDateTime::currentDateTimeUtc();
    EXPECT_GE(closedSeen, hours.closing) << "closed early: " << closedSeen.toString().toStdString();
    EXPECT_TRUE(QTest::qWaitFor(screenSaverIsOn)) << journal();
    EXPECT_TRUE(waitForLine(
        QStringLiteral("flanoir.desktop: Écran éteint par l'économiseur d'écran du serveur X"),
        5000))
        << journal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return screenSaver.unInhibitCalls().size() == 1; }))
        << "the screen was not let go";
    EXPECT_TRUE(QTest::qWaitFor([&] {
        picture = screen();
        return shareOf(picture, *window, black) == 1.0;
    }));
    keep(picture, "closed");
    EXPECT_TRUE(waitForLine(QStringLiteral("flanoir.desktop: Commande ScreenOff « sleep 60 » "
                                           "toujours en cours après 10 s : arrêtée"),
                            20000))
        << journal();

    // Open again: the screen is on, the day starts as a new visitor finds it, and the walk walks.
    ASSERT_TRUE(waitForLine(QStringLiteral("flanoir.schedule: Ouverture selon les horaires"),
                            msecsUntil(hours.opening) + 20000))
        << journal();
    EXPECT_GE(QDateTime::currentDateTimeUtc(), hours.opening) << "opened early";
    // A second's grace after the closing, for a request the program sent just before it.
    const QList<Visit> whileClosed = visitsBetween(visits, closedSeen.addSecs(1), hours.opening);
    EXPECT_TRUE(whileClosed.isEmpty()) << pathsOf(whileClosed).join(' ').toStdString();
    EXPECT_TRUE(QTest::qWaitFor([] { return !screenSaverIsOn(); }));
    EXPECT_TRUE(waitForLine(
        QStringLiteral("flanoir.desktop: Écran rallumé : économiseur d'écran du serveur X arrêté"),
        5000))
        << journal();
    EXPECT_TRUE(waitForLine(
        QStringLiteral("flanoir.desktop: Commande ScreenOn « exit 3 » terminée avec le code 3"),
        10000))
        << journal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return loadsSince(hours.opening) >= 2; }, 30000))
        << pathsOf(visits).join(' ').toStdString();
    const auto cookieReports
        = [](const Visit &visit) { return visit.path.startsWith("report/cookie-"); };
    const QList<Visit> sinceOpening = visitsSince(visits, hours.opening);
    const auto firstReport = std::find_if(sinceOpening.begin(), sinceOpening.end(), cookieReports);
    ASSERT_NE(firstReport, sinceOpening.end()) << pathsOf(sinceOpening).join(' ').toStdString();
    EXPECT_EQ(firstReport->path, QStringLiteral("report/cookie-none"))
        << "the day's first visit found a cookie";
    EXPECT_TRUE(QTest::qWaitFor([&] { return screenSaver.inhibitCalls().size() == 2; }))
        << "the screen is not held again";
    EXPECT_TRUE(QTest::qWaitFor([&] {
        picture = screen();
        return shareOf(picture, *window, pageColour) > 0.5;
    }));
    keep(picture, "reopened");

    EXPECT_TRUE(program.endBy(SIGTERM));
}

} // namespace
