/*
 * Checks the title and text of error reports, and the guard that runs a handler and stops its
 * exceptions. The guard tests replace the sink that receives a report, so the title and message
 * land in lists instead of on screen. The result of guarded tells whether the handler ran to its
 * end.
 */
#include "core/ErrorReport.h"

#include "core/OperationError.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

TEST(ErrorReport, TitleIsTheExecutableNameWithItsFirstLetterAsIs)
{
    // The folder and the extension go, the first letter stays and the others are lower-cased:
    // FLANOIR.EXE gives Flanoir.
    EXPECT_EQ(ErrorReport::title("/opt/x/Flanoir"), "Flanoir");
    EXPECT_EQ(ErrorReport::title("C:/Programmes/FLANOIR.EXE"), "Flanoir");
    EXPECT_EQ(ErrorReport::title("/usr/bin/flanoir"), "flanoir");
    EXPECT_EQ(ErrorReport::title("/x/unit_TESTS"), "unit_tests");
}

TEST(ErrorReport, AddsAFullStopAfterCharactersThatSortAfterIt)
{
    // The last character's code decides: '/' (2F) and '?' (3F) come after '.' (2E) and get a stop,
    // while '-' (2D) and '!' (21) do not. An empty message stays empty.
    const struct
    {
        const char16_t *message;
        const char16_t *shown;
    } cases[] = { { u"Erreur", u"Erreur." },
                  { u"Fin.", u"Fin." },
                  { u"Quoi ?", u"Quoi ?." },
                  { u"Vu !", u"Vu !" },
                  { u"a-", u"a-" },
                  { u"a/", u"a/." },
                  { u"'x' n'est pas", u"'x' n'est pas." },
                  { u"café", u"café." },
                  { u"", u"" } };
    for (const auto &c : cases) {
        EXPECT_EQ(ErrorReport::withFullStop(QString::fromUtf16(c.message)),
                  QString::fromUtf16(c.shown));
    }
}

class ErrorReportGuard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ErrorReport::setSink([this](const QString &title, const QString &message) {
            titles.append(title);
            messages.append(message);
            // Runs inside the sink call, so the guard still counts the first report as open.
            if (nested) {
                nested();
            }
        });
    }
    // The sink captures this fixture, which is destroyed after each test, so it must be removed
    // here.
    void TearDown() override { ErrorReport::setSink({}); }

    QStringList titles;
    QStringList messages;
    std::function<void()> nested;
};

TEST_F(ErrorReportGuard, AnErrorEndsTheHandlerAtItsStep)
{
    QStringList steps;
    const bool ok = ErrorReport::guarded([&] {
        steps.append("before");
        // The throw leaves the lambda, so "after" must not appear in steps.
        throw OperationError("Erreur non spécifiée");
        steps.append("after");
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(steps, QStringList { "before" });
    EXPECT_EQ(messages, QStringList { "Erreur non spécifiée." });
    EXPECT_EQ(titles.size(), 1);
}

TEST_F(ErrorReportGuard, AHandlerWithoutErrorShowsNothing)
{
    EXPECT_TRUE(ErrorReport::guarded([] {}));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ErrorReportGuard, NoExceptionEscapes)
{
    EXPECT_FALSE(ErrorReport::guarded([] { throw std::runtime_error("boom"); }));
    EXPECT_FALSE(ErrorReport::guarded([] { throw 42; }));
    // A standard exception is shown with its own text; a thrown int has none and gets the general
    // message.
    EXPECT_EQ(messages, (QStringList { "boom.", "Erreur non spécifiée." }));
}

TEST_F(ErrorReportGuard, ErrorsWhileABoxIsOpenAreDropped)
{
    // The box runs its own message loop, in which a failing tick may raise again.
    nested = [this] {
        nested = nullptr;
        ErrorReport::guarded([] { throw OperationError("second"); });
    };
    ErrorReport::guarded([] { throw OperationError("first"); });
    EXPECT_EQ(messages, QStringList { "first." });
    // Once the first report has returned, errors are shown again, so "third" arrives while
    // "second" stays lost.
    ErrorReport::guarded([] { throw OperationError("third"); });
    EXPECT_EQ(messages, (QStringList { "first.", "third." }));
}

} // namespace
