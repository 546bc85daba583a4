#include "walk/WalkJournal.h"

#include "walk/WalkEvents.h"

#include <QLoggingCategory>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct Line
{
    QString category;
    QtMsgType type;
    QString text;
};

std::vector<Line> *capturedLines = nullptr;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    capturedLines->push_back({ QString::fromUtf8(context.category), type, text });
}

// The journal's lines while it lives, routine ones included.
class JournalCapture
{
public:
    JournalCapture()
    {
        capturedLines = &lines;
        QLoggingCategory::setFilterRules(QStringLiteral("flanoir.*.debug=true"));
        m_previous = qInstallMessageHandler(capture);
    }
    ~JournalCapture()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
        capturedLines = nullptr;
    }

    std::vector<Line> lines;

private:
    QtMessageHandler m_previous;
};

struct Case
{
    const char *name;
    std::function<void(WalkEvents &)> publish;
    const char *category;
    QtMsgType type;
    const char *text;
};

class WalkJournalTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(WalkJournalTest, WritesTheLineOfEachEvent)
{
    WalkEvents events;
    new WalkJournal(&events);
    JournalCapture journal;
    GetParam().publish(events);
    ASSERT_FALSE(journal.lines.empty());
    const Line &line = journal.lines.front();
    EXPECT_EQ(line.category, GetParam().category);
    EXPECT_EQ(line.type, GetParam().type);
    EXPECT_EQ(line.text, QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Events, WalkJournalTest,
    ::testing::Values(
        Case { "Step",
               [](WalkEvents &events) {
                   emit events.stepTaken(
                       { 1, "http://site.fr/", "http://user:secret@site.fr/b.htm", 3, 1, {} });
               },
               "flanoir.walk", QtDebugMsg, "Étape vers http://site.fr/b.htm" },
        Case { "UnreadableLinks",
               [](WalkEvents &events) {
                   emit events.stepTaken({ 2, "http://site.fr/a.htm", "http://site.fr/", 0, 0,
                                           FallbackReason::LinksUnreadable });
               },
               "flanoir.walk", QtWarningMsg,
               "Liens illisibles sur http://site.fr/a.htm : retour à l'adresse de base "
               "http://site.fr/" },
        Case { "NewSession", [](WalkEvents &events) { emit events.visitorReleased(); },
               "flanoir.walk", QtInfoMsg, "Nouvelle session pour le prochain visiteur" },
        Case {
            "Download",
            [](WalkEvents &events) {
                emit events.requestRefused({ RefusalKind::Download, "http://site.fr/f.zip", {} });
            },
            "flanoir.webengine", QtInfoMsg, "Téléchargement refusé : http://site.fr/f.zip" },
        Case { "ProxyLogin",
               [](WalkEvents &events) {
                   emit events.requestRefused(
                       { RefusalKind::Login, "http://site.fr/", "proxy.local" });
               },
               "flanoir.webengine", QtInfoMsg,
               "Identification au proxy proxy.local annulée : http://site.fr/" },
        Case { "Permission",
               [](WalkEvents &events) {
                   emit events.requestRefused(
                       { RefusalKind::Permission, "http://site.fr/", "Geolocation" });
               },
               "flanoir.webengine", QtInfoMsg,
               "Permission refusée (Geolocation) : http://site.fr/" },
        Case { "RendererLost",
               [](WalkEvents &events) {
                   emit events.rendererTerminated({ "crashed", 11, "http://site.fr/", 0 });
               },
               "flanoir.webengine", QtWarningMsg,
               "Processus de rendu perdu (crashed, code de sortie 11) : http://site.fr/" },
        Case { "RendererEnded",
               [](WalkEvents &events) {
                   emit events.rendererTerminated({ "unresponsive", 0, "http://site.fr/", 4242 });
               },
               "flanoir.webengine", QtWarningMsg,
               "Page sans réponse, son processus de rendu 4242 est arrêté : http://site.fr/" },
        Case { "GivenUp",
               [](WalkEvents &events) {
                   PageShown page;
                   page.load.requestedUrl = "http://site.fr/lent.htm";
                   page.load.outcome = PageOutcome::GivenUp;
                   page.load.loadMs = 60000;
                   emit events.pageShown(page);
               },
               "flanoir.webengine", QtWarningMsg,
               "Chargement abandonné au bout de 60000 ms : http://site.fr/lent.htm" }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
