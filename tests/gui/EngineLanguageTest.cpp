/*
 * Checks two separate language choices: the Accept-Language value worked out from a locale, and
 * the French the engine uses for its own texts. The first test calls a function on a table of
 * locales and needs no browser. The others share one engine start per suite and get a new server,
 * browser and probe each: the browser navigates, the probe waits for the page to complete, and the
 * result is read by script or from the headers the server recorded.
 */
#include "webengine/EngineLanguage.h"

#include "support/BrowserProbe.h"
#include "support/LocalHttpServer.h"
#include "support/PageScript.h"
#include "webengine/WebEngineBrowser.h"

#include <QLocale>
#include <QTcpServer>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

// The engine reads its language once per process, when it starts: this executable runs on a
// machine left in the C locale (see tests/CMakeLists.txt), and starts the engine in French once.

namespace {

TEST(EngineLanguage, AcceptLanguageFollowsTheMachineAndIsFrenchWhenItNamesNoLanguage)
{
    const struct
    {
        const char *locale;
        const char *acceptLanguage;
        const char *why;
    } cases[] = {
        { "C", "fr-FR,fr;q=0.9", "no language: the program's own" },
        { "POSIX", "fr-FR,fr;q=0.9", "another name of the same" },
        { "fr_FR", "fr-FR,fr;q=0.9", "a region, then its plain language" },
        { "en_US", "en-US,en;q=0.9", "the machine's language, even if the program is French" },
        { "de_CH", "de-CH,de;q=0.9", "the plain language after the regional one" },
        { "zh_TW", "zh-TW,zh;q=0.9", "the region tells the script" },
        { "sr_Latn_RS", "sr-Latn-RS,sr-Latn;q=0.9,sr;q=0.8",
          "the region does not tell the script" },
    };
    // Each further, less specific tag weighs 0.1 less: sr_Latn_RS gives sr-Latn-RS with no weight,
    // then sr-Latn at 0.9 and sr at 0.8.
    for (const auto &machine : cases) {
        EXPECT_EQ(EngineLanguage::acceptLanguage(QLocale(QString::fromLatin1(machine.locale))),
                  machine.acceptLanguage)
            << machine.why;
    }
}

class EngineLanguageTest : public ::testing::Test
{
protected:
    // Runs once, before the first fixture object and so before any WebEngineBrowser exists: the
    // language must be set before the engine starts.
    static void SetUpTestSuite()
    {
        // Left as it is, the engine would speak the machine's language: English for C.
        ASSERT_EQ(QLocale().language(), QLocale::C);
        EngineLanguage::startEngineInFrench();
    }

    void SetUp() override
    {
        browser.widget()->resize(800, 600);
        browser.widget()->show();
    }

    // A script that yields no value gives an empty string, so the caller's comparison fails with a
    // readable message.
    QString evaluate(const QString &script)
    {
        return PageScript::evaluate(*browser.view()->page(), script)
            .value_or(QVariant())
            .toString();
    }

    // Members are destroyed in reverse order, so the server outlives the browser that loads from
    // it.
    LocalHttpServer server { QStringLiteral(FLANOIR_FIXTURES_DIR "/site") };
    // With a profile of its own, as the program makes it.
    WebEngineBrowser browser;
    // Built from the browser, so it must stay declared after it.
    BrowserProbe probe { browser };
};

TEST_F(EngineLanguageTest, TheEnginesOwnTextsAreFrench)
{
    // Listening without a port number makes the system pick a free one. The port is read before
    // close(), which resets it, and then nothing answers at that address.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const QString unreachable = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();
    browser.navigate(unreachable);
    ASSERT_TRUE(probe.waitForComplete());
    EXPECT_TRUE(evaluate("document.body.innerText").contains("Ce site est inaccessible"))
        << evaluate("document.body.innerText").toStdString();

    browser.navigate(server.url("a.htm"));
    ASSERT_TRUE(probe.waitForComplete());
    // An empty required field is invalid by itself, so the engine supplies its message without a
    // form or a user.
    EXPECT_EQ(evaluate("(() => { const field = document.createElement('input');"
                       " field.required = true; return field.validationMessage; })()"),
              "Veuillez renseigner ce champ.");
}

TEST_F(EngineLanguageTest, SitesAreAskedForTheMachinesLanguagesOrFrench)
{
    browser.navigate(server.url("a.htm"));
    ASSERT_TRUE(probe.waitForComplete());
    // The first request must be the page itself for the first recorded headers to be the page's
    // own.
    ASSERT_EQ(server.requests.constFirst(), "a.htm");
    EXPECT_EQ(server.headers.constFirst().value("accept-language"), "fr-FR,fr;q=0.9");
    // Scripts see the same languages in the same order, without the weights.
    EXPECT_EQ(evaluate("navigator.languages.join(',')"), "fr-FR,fr");
}

} // namespace
