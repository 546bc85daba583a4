// The simplest walker over Qt WebEngine, as a reference for the soak runner: after each page
// finishes, it waits the delay, reads every link address in one script call, draws one of those
// in the site that name a page, and loads it; with none, it loads the base URL.
#include <QApplication>
#include <QCommandLineParser>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// A link to a place in the current page is left out: the engine moves within the document and
// reports no finished load, which would end this walk.
bool isSitePage(const QString &address, const QString &baseUrl, const QString &currentPage)
{
    const QString page = address.section(u'#', 0, 0);
    if (!address.contains(baseUrl) || page == currentPage) {
        return false;
    }
    const QString path = page.section(u'?', 0, 0).toLower();
    return path.endsWith(QStringLiteral(".htm")) || path.endsWith(QStringLiteral(".html"));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption base(QStringLiteral("base"), QStringLiteral("Base URL."),
                                  QStringLiteral("url"));
    const QCommandLineOption start(QStringLiteral("start"), QStringLiteral("First page."),
                                   QStringLiteral("url"));
    const QCommandLineOption delay(QStringLiteral("delay"), QStringLiteral("Delay in seconds."),
                                   QStringLiteral("s"), QStringLiteral("1"));
    parser.addOptions({ base, start, delay });
    parser.addHelpOption();
    parser.process(application);
    const QString baseUrl = parser.value(base);

    QWebEngineView view;
    // The size of the program's browser in its default window.
    view.resize(862, 500);
    view.show();

    QTimer stepTimer;
    stepTimer.setSingleShot(true);
    stepTimer.setInterval(parser.value(delay).toInt() * 1000);
    QObject::connect(&view, &QWebEngineView::loadStarted, &stepTimer, &QTimer::stop);
    QObject::connect(&view, &QWebEngineView::loadFinished, &stepTimer, qOverload<>(&QTimer::start));
    QObject::connect(&stepTimer, &QTimer::timeout, &view, [&] {
        view.page()->runJavaScript(
            QStringLiteral("Array.from(document.links, function (link) { return link.href; })"),
            [&](const QVariant &result) {
                const QString current
                    = view.url().toString(QUrl::FullyEncoded | QUrl::RemoveFragment);
                QStringList candidates;
                for (const QVariant &link : result.toList()) {
                    if (isSitePage(link.toString(), baseUrl, current)) {
                        candidates.append(link.toString());
                    }
                }
                view.load(QUrl(candidates.isEmpty()
                                   ? baseUrl
                                   : candidates.at(QRandomGenerator::global()->bounded(
                                       int(candidates.size())))));
            });
    });
    view.load(QUrl(parser.value(parser.isSet(start) ? start : base)));
    return application.exec();
}
