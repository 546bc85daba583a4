// The simplest walker over Qt WebEngine, the reference the latency and soak drivers set the program
// against: a bare view that, the delay after each load ends (loadingChanged, the signal the
// program's browser layer uses), loads the next page. That page is either drawn from the links the
// page holds, read in one script call, among those in the site that name a page (the base URL when
// none does), or, with --next, the next page of a generated site, which it knows without reading
// anything: then what it takes is the engine's own cost, the floor of the walk's latency.

#include "BenchOptions.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// A link to a place in the current page is left out: the engine moves within the document and
// reports no load, which would end this walk.
bool isSitePage(const QString &address, const QString &baseUrl, const QString &currentPage)
{
    const QString page = address.section(u'#', 0, 0);
    if (!address.contains(baseUrl) || page == currentPage) {
        return false;
    }
    const QString path = page.section(u'?', 0, 0).toLower();
    return path.endsWith(QStringLiteral(".htm")) || path.endsWith(QStringLiteral(".html"));
}

void loadDrawnLink(QWebEngineView &view, const QString &baseUrl)
{
    view.page()->runJavaScript(
        QStringLiteral("Array.from(document.links, function (link) { return link.href; })"),
        [&view, baseUrl](const QVariant &result) {
            const QString current = view.url().toString(QUrl::FullyEncoded | QUrl::RemoveFragment);
            QStringList candidates;
            for (const QVariant &link : result.toList()) {
                if (isSitePage(link.toString(), baseUrl, current)) {
                    candidates.append(link.toString());
                }
            }
            view.load(QUrl(candidates.isEmpty() ? baseUrl
                                                : candidates.at(QRandomGenerator::global()->bounded(
                                                    int(candidates.size())))));
        });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    BenchOptions parser(
        "A bare view that walks a site: the reference for the latency and soak drivers.",
        {
            { "base", "Base URL: the links drawn lie under it.", "url" },
            { "start", "First page (default: the base URL).", "url" },
            { "delay", "Delay after each load, in whole seconds.", "s", "1" },
            { "next", "Read nothing: the page after step n is this template with %1 = n + 1.",
              "template" },
        });
    parser.process(application);
    const QString baseUrl = parser.text("base");
    const QString nextPage = parser.text("next");
    if (baseUrl.isEmpty() && nextPage.isEmpty()) {
        parser.showHelp(2);
    }

    QWebEngineView view;
    // About the browser area of the program's window.
    view.resize(862, 520);
    view.show();

    int step = 0;
    QTimer stepTimer;
    stepTimer.setSingleShot(true);
    stepTimer.setTimerType(Qt::PreciseTimer);
    stepTimer.setInterval(parser.number("delay") * 1000);
    QObject::connect(&stepTimer, &QTimer::timeout, &view, [&] {
        if (nextPage.isEmpty()) {
            loadDrawnLink(view, baseUrl);
        } else {
            view.load(QUrl(nextPage.arg(++step)));
        }
    });
    QObject::connect(view.page(), &QWebEnginePage::loadingChanged, &view,
                     [&](const QWebEngineLoadingInfo &info) {
                         if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
                             stepTimer.stop();
                         } else {
                             stepTimer.start();
                         }
                     });
    const QString start = parser.text("start");
    view.load(QUrl(!nextPage.isEmpty() ? nextPage.arg(step) : start.isEmpty() ? baseUrl : start));
    return application.exec();
}
