/*
 * Runs the whole program on the real web engine and checks pages opened from disk: the welcome
 * page and demo laid beside the executable, and a page the test writes itself. Each test first
 * puts its files in the harness's folder and only then shows the program, which has to find them
 * there. What the page holds is then read through scripts, while the walk, the browser address and
 * the collected errors tell how the program behaved.
 */
#include "core/FlanoirVersion.h"
#include "support/LocalHttpServer.h"
#include "support/PageScript.h"
#include "support/ProgramHarness.h"
#include "walk/WalkTimer.h"
#include "webengine/WebEngineBrowser.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The program on the real engine, showing pages written on disk.
class ShippedPagesTest : public ::testing::Test
{
protected:
    void show() { ASSERT_TRUE(program.showUntilWelcomed()); }

    TMainForm &form() { return program.mainForm(); }
    QWebEnginePage &page() { return *program.engine().view()->page(); }

    // What the script gives on the page on screen, once the engine has answered.
    QVariant evaluate(const QString &script)
    {
        // No answer within 15 s fails the test but does not stop it: the caller gets an invalid
        // QVariant, which reads as an empty string or 0.
        const std::optional<QVariant> result = PageScript::evaluate(page(), script, 15000);
        EXPECT_TRUE(result.has_value()) << script.toStdString();
        return result.value_or(QVariant());
    }

    ProgramHarness program;
};

// The shipped files, as the build lays them beside the executable.
const QDir shipped(QStringLiteral(FLANOIR_PROGRAM_DIR));

// Copies the tree with its subfolders: source/img/a.png lands in target/img/a.png. A fatal failure
// returns from this function alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
void copyFolder(const QString &source, const QString &target)
{
    QDirIterator files(source, QDir::Files, QDirIterator::Subdirectories);
    // A missing or empty source would otherwise copy nothing and pass.
    ASSERT_TRUE(files.hasNext()) << source.toStdString();
    while (files.hasNext()) {
        const QString file = files.next();
        const QString copy = QDir(target).filePath(QDir(source).relativeFilePath(file));
        // QFile::copy creates no folders, so the target's must exist first.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).path()));
        ASSERT_TRUE(QFile::copy(file, copy)) << file.toStdString();
    }
}

TEST_F(ShippedPagesTest, TheWelcomePageLeadsIntoTheDemoWhereTheWalkStays)
{
    QFile welcome(shipped.filePath("welcome.htm"));
    ASSERT_TRUE(welcome.open(QIODevice::ReadOnly));
    program.writeWelcomePage(welcome.readAll());
    ASSERT_NO_FATAL_FAILURE(
        copyFolder(shipped.filePath("demo"), program.folder() + QStringLiteral("/demo")));
    // The final slash lets file names be appended, and keeps the prefix checks below from
    // accepting a sibling folder such as demo2.
    const QString demo
        = QUrl::fromLocalFile(program.folder() + QStringLiteral("/demo/")).toString();
    program.writeConfig(demo, QStringLiteral("1"));
    show();

    EXPECT_EQ(page().title(), QStringLiteral("Bienvenue dans Flanoir"));
    EXPECT_EQ(evaluate("document.querySelector('footer').textContent").toString(),
              QStringLiteral("Ternisk Flanoir — version " FLANOIR_VERSION));
    // The base URL the welcome page tells the user to enter is the demo's.
    EXPECT_EQ(evaluate("document.getElementById('adresse-demo').textContent").toString(), demo);

    // Set before the click, so that no step of the walk goes unrecorded.
    QSignalSpy steps(&program.walk(), &WalkController::stepNavigated);
    evaluate("document.querySelector('a.demo').click()");
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.walk().timer()->isEnabled(); }, 15000));
    EXPECT_EQ(program.browser().locationUrl(), demo + QStringLiteral("index.htm"));
    for (int step = 0; step < 4; ++step) {
        // Each wait needs a new step, so four more must follow, every one with an address under
        // the demo.
        ASSERT_TRUE(steps.wait(15000)) << step;
        EXPECT_TRUE(steps.constLast().first().toString().startsWith(demo))
            << steps.constLast().first().toString().toStdString();
    }
    EXPECT_TRUE(program.browser().locationUrl().startsWith(demo));
    EXPECT_TRUE(program.errors.isEmpty()) << program.errors.join('\n').toStdString();
}

TEST_F(ShippedPagesTest, LocalPagesLoadPicturesAndScriptsFromTheWeb)
{
    QTemporaryDir web;
    ASSERT_TRUE(web.isValid());
    // An odd size, 7 by 5, so that the width read back can only come from this picture.
    QImage picture(7, 5, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(web.filePath("logo.png")));
    QFile script(web.filePath("titre.js"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("document.title = 'Script du site';\n");
    // Closing flushes the script to disk before the server has to read it.
    script.close();
    LocalHttpServer server { web.path() };

    program.writeWelcomePage(
        QStringLiteral("<!DOCTYPE html><html><head><title>Accueil</title></head><body>"
                       "<img id='logo' src='%1'><script src='%2'></script></body></html>")
            .arg(server.url("logo.png"), server.url("titre.js"))
            .toUtf8());
    show();

    EXPECT_TRUE(server.requests.contains("logo.png")) << server.requests.join(' ').toStdString();
    EXPECT_TRUE(server.requests.contains("titre.js")) << server.requests.join(' ').toStdString();
    EXPECT_EQ(page().title(), QStringLiteral("Script du site"));
    // A picture that failed to load would give 0 here; the request alone does not prove that it
    // was decoded.
    EXPECT_EQ(evaluate("document.getElementById('logo').naturalWidth").toInt(), 7);
    EXPECT_TRUE(program.errors.isEmpty()) << program.errors.join('\n').toStdString();
}

} // namespace
