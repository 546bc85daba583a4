// The floor of the walk's latency: a bare view that, the delay after each load finished, opens the
// next page it already knows, reading nothing of the page. What it takes is the engine's own cost.
//
// Usage: latency_floor_walker <delay-ms> <page-url-template>, where %1 in the template is the step.

#include <QApplication>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 3) {
        qCritical("usage: latency_floor_walker <delay-ms> <page-url-template>");
        return 2;
    }
    const int delayMs = arguments.at(1).toInt();
    const QString pageTemplate = arguments.at(2);

    QWebEngineView view;
    // About the browser area of the program's window.
    view.resize(862, 520);
    view.show();

    int step = 0;
    QTimer walkTimer;
    walkTimer.setSingleShot(true);
    walkTimer.setTimerType(Qt::PreciseTimer);
    walkTimer.setInterval(delayMs);
    QObject::connect(&walkTimer, &QTimer::timeout, &view,
                     [&] { view.load(QUrl(pageTemplate.arg(++step))); });
    QObject::connect(view.page(), &QWebEnginePage::loadingChanged, &view,
                     [&](const QWebEngineLoadingInfo &info) {
                         if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus) {
                             walkTimer.start();
                         }
                     });
    view.load(QUrl(pageTemplate.arg(step)));
    return application.exec();
}
