#include "walk/WalkStep.h"

#include "support/FakeLinkSource.h"
#include "support/ReferenceWalk.h"

#include <QEventLoop>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>
#include <random>

using namespace LinkWalk;

namespace {

// Also the fallback: the tests expect this address when no drawn link can be taken.
const QString baseUrl = QStringLiteral("http://site.fr/");
const QString here = QStringLiteral("http://site.fr/ici.htm");

Settings walkSettings()
{
    // The passing links of pageLinks start with baseUrl and end in .htm, so a change here must be
    // matched there.
    return { baseUrl, { ".htm", ".html", ".php", ".php3" }, {} };
}

// Links of which those at the given indexes pass the tests; the others lie outside the site.
QStringList pageLinks(int count, const std::function<bool(int)> &passes)
{
    QStringList links;
    links.reserve(count);
    for (int i = 0; i < count; ++i) {
        links.append(passes(i) ? QStringLiteral("http://site.fr/p/%1.htm").arg(i)
                               : QStringLiteral("http://ailleurs.fr/p/%1.htm").arg(i));
    }
    return links;
}

// A seeded draw: every copy replays the same sequence.
DrawSequence::Draw seededDraw(unsigned seed)
{
    // The generator is held by value, so copying the function copies its state too. Both bounds
    // are inclusive, hence count - 1; count must be at least 1.
    return [generator = std::mt19937(seed)](int count) mutable {
        return std::uniform_int_distribution<int>(0, count - 1)(generator);
    };
}

// Draws that replay a script, then the last index for ever.
DrawSequence::Draw scriptedDraw(const QList<int> &script)
{
    return [script, next = qsizetype(0)](int) mutable {
        return script.at(qMin(next++, script.size() - 1));
    };
}

std::string drawText(const QList<int> &draws)
{
    std::string text;
    for (const int index : draws) {
        text += std::to_string(index) + ' ';
    }
    return text;
}

// The draws passed on, counted.
DrawSequence::Draw countedDraw(DrawSequence::Draw draw, int &made)
{
    return [draw = std::move(draw), &made](int count) {
        ++made;
        return draw(count);
    };
}

// Waits on the step's answer in an event loop of its own, which thousands of steps a test can
// afford; a step that never answers fails the test after a few seconds instead of holding it.
std::optional<QString> runStep(LinkSource &source, const DrawSequence::Draw &draw,
                               const Settings &settings = walkSettings(),
                               const QString &currentUrl = here)
{
    std::optional<QString> target;
    WalkStep step(&source, settings, currentUrl, draw);
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    step.start([&](const QString &chosen) {
        target = chosen;
        loop.quit();
    });
    if (!target) {
        loop.exec();
    }
    EXPECT_TRUE(target.has_value());
    return target;
}

// One page for the comparison: its size, and which of its indexes pass.
struct ScaleCase
{
    const char *why;
    int linkCount;
    std::function<bool(int)> passes;
};

} // namespace

// The asynchronous step reads links in batches or all at once; whatever it reads, it must end
// where the plain draw loop over every link ends, for the same draws.
TEST(WalkStep, ChoosesWhatThePlainDrawLoopChooses)
{
    const auto none = [](int) { return false; };
    const auto half = [](int i) { return i % 2 == 1; };
    const ScaleCase cases[] = {
        { "one link that fails: three draws, then the base URL", 1, none },
        { "one link that passes", 1, [](int) { return true; } },
        { "300 links, none passes: every link read at once", 300, none },
        { "300 links, only the last passes", 300, [](int i) { return i == 299; } },
        { "300 links, half pass", 300, half },
        { "5,000 links, none passes: batches, then every link", 5000, none },
        { "5,000 links, only one passes", 5000, [](int i) { return i == 2500; } },
        { "5,000 links, half pass: found in the first batch", 5000, half },
    };
    for (const ScaleCase &scale : cases) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(testing::Message() << scale.why << ", seed " << seed);
            const QStringList links = pageLinks(scale.linkCount, scale.passes);
            FakeLinkSource source(links);
            EXPECT_EQ(runStep(source, seededDraw(seed)),
                      ReferenceWalk::chooseTarget(walkSettings(), here, links, seededDraw(seed)));
        }
    }
}

// A page of n links gets at most 2n + 1 draws, tested in draw order; the step settles on the base
// URL as it was typed once they have all failed.
TEST(WalkStep, TakesTheFirstDrawThatPassesWithinTwiceTheLinksPlusOne)
{
    const QString other = QStringLiteral("http://autre.fr/a.htm");
    const QString passing = QStringLiteral("http://site.fr/b.htm");
    const struct
    {
        const char *why;
        Settings settings;
        QString currentUrl;
        QStringList links;
        QList<int> draws;
        QString target;
    } cases[] = {
        { "one failing link, drawn three times", walkSettings(), here, { other }, { 0 }, baseUrl },
        { "the fourth draw passes",
          walkSettings(),
          here,
          { other, passing },
          { 0, 0, 0, 1 },
          passing },
        { "five failed draws of two links",
          walkSettings(),
          here,
          { other, passing },
          { 0, 0, 0, 0, 0, 1 },
          baseUrl },
        { "only the page on screen would pass",
          { "C:\\site\\", { ".htm" }, {} },
          "file:///C:/site/a.htm",
          { "file:///C:/site/a.htm" },
          { 0 },
          "C:\\site\\" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        FakeLinkSource source(c.links);
        int made = 0;
        EXPECT_EQ(
            runStep(source, countedDraw(scriptedDraw(c.draws), made), c.settings, c.currentUrl),
            c.target);
        const qsizetype allDraws = 2 * c.links.size() + 1;
        if (c.target == c.settings.baseUrl) {
            EXPECT_EQ(made, allDraws);
        } else {
            EXPECT_LE(made, allDraws);
        }
    }
}

TEST(WalkStep, DrawsAreUniformOverTheLinks)
{
    std::mt19937 engine(7);
    const auto draw
        = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(engine); };
    const QStringList links { "http://site.fr/a.htm", "http://site.fr/b.htm",
                              "http://site.fr/c.htm" };
    QHash<QString, int> seen;
    for (int i = 0; i < 3000; ++i) {
        FakeLinkSource source(links);
        ++seen[runStep(source, draw).value_or(QString())];
    }
    for (const QString &link : links) {
        EXPECT_GT(seen[link], 850) << link.toStdString();
    }
}

// Each link is tested once per step and its verdict kept for the draws that bring it back. Every
// order of seven draws over three links, each passing or failing, must end where the plain loop
// ends: on a small page, read whole at once; on a larger one, read in batches, where the same
// indexes come back batch after batch.
TEST(WalkStep, AKeptVerdictHoldsWhateverOrderTheDrawsComeIn)
{
    const struct
    {
        const char *why;
        int linkCount;
        QList<int> drawn;
        bool readWhole;
    } pages[] = {
        { "three links, read whole", 3, { 0, 1, 2 }, true },
        { "24 links, read in batches", 24, { 3, 11, 19 }, false },
    };
    for (const auto &page : pages) {
        for (int passing = 0; passing < 8; ++passing) {
            const QStringList links = pageLinks(page.linkCount, [&](int i) {
                const qsizetype bit = page.drawn.indexOf(i);
                return bit >= 0 && (passing >> bit & 1) != 0;
            });
            for (int order = 0; order < 3 * 3 * 3 * 3 * 3 * 3 * 3; ++order) {
                QList<int> draws;
                for (int i = 0, rest = order; i < 7; ++i, rest /= 3) {
                    draws.append(page.drawn.at(rest % 3));
                }
                SCOPED_TRACE(testing::Message() << page.why << ", passing mask " << passing
                                                << ", draws " << drawText(draws));
                FakeLinkSource source(links);
                ASSERT_EQ(
                    runStep(source, scriptedDraw(draws)),
                    ReferenceWalk::chooseTarget(walkSettings(), here, links, scriptedDraw(draws)));
                ASSERT_EQ(source.fullReads > 0, page.readWhole);
            }
        }
    }
}

TEST(WalkStep, ReadsALargePageInBatchesBeforeReadingItWhole)
{
    // With no passing link the batches cannot settle the step, so it has to go on to the whole
    // page.
    FakeLinkSource source(pageLinks(5000, [](int) { return false; }));
    EXPECT_EQ(runStep(source, seededDraw(7)), baseUrl);
    // The number of batches is left open; the whole page must be read exactly once.
    EXPECT_GE(source.indexReads, 1);
    EXPECT_EQ(source.fullReads, 1);
}

TEST(WalkStep, APassingLinkInTheFirstBatchSparesReadingThePage)
{
    FakeLinkSource source(pageLinks(5000, [](int) { return true; }));
    // The script repeats 42 for ever, so the first draw already names a passing link and one batch
    // is enough.
    EXPECT_EQ(runStep(source, scriptedDraw({ 42 })), "http://site.fr/p/42.htm");
    EXPECT_EQ(source.indexReads, 1);
    EXPECT_EQ(source.fullReads, 0);
}

// Draws are tested one after another: a link that cannot be read ends the step on the base URL,
// but only when no draw before it has passed.
TEST(WalkStep, AnUnreadableLinkFallsBackOnlyWhenNoEarlierDrawPassed)
{
    struct Case
    {
        const char *why;
        int linkCount;
        // The most links one answer holds; INT_MAX sets no limit.
        int answerAtMost;
        // How many links remain once the page has been counted. With 100 left of 5000, a draw of
        // 4000 was valid for the count but finds no link.
        int linksLeftAfterCount;
        QList<int> draws;
        // Indexes whose links pass. With draws 10 and 20 and one link per answer, link 10 is read
        // and link 20 is missing: if 10 passes the step ends there, if only 20 passes it ends on
        // the base URL.
        QList<int> passing;
        QString expected;
    };
    const Case cases[] = {
        { "short answer, the draw before the gap passed",
          5000,
          1,
          INT_MAX,
          { 10, 20 },
          { 10 },
          "http://site.fr/p/10.htm" },
        { "short answer, the draw before the gap failed",
          5000,
          1,
          INT_MAX,
          { 10, 20 },
          { 20 },
          baseUrl },
        { "short answer, nothing read", 5000, 0, INT_MAX, { 10, 20 }, { 10, 20 }, baseUrl },
        { "page shrank, batched read, earlier draw passed",
          5000,
          INT_MAX,
          100,
          { 50, 4000 },
          { 50, 4000 },
          "http://site.fr/p/50.htm" },
        { "page shrank, batched read, earlier draw failed",
          5000,
          INT_MAX,
          100,
          { 50, 4000 },
          { 4000 },
          baseUrl },
        { "page shrank, whole read, earlier draw passed",
          300,
          INT_MAX,
          100,
          { 50, 200 },
          { 50, 200 },
          "http://site.fr/p/50.htm" },
        { "page shrank, whole read, earlier draw failed",
          300,
          INT_MAX,
          100,
          { 50, 200 },
          { 200 },
          baseUrl },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        FakeLinkSource source(pageLinks(c.linkCount, [&](int i) { return c.passing.contains(i); }));
        source.answerAtMost = c.answerAtMost;
        source.linksLeftAfterCount = c.linksLeftAfterCount;
        EXPECT_EQ(runStep(source, scriptedDraw(c.draws)), c.expected);
    }
}

TEST(WalkStep, AFailedReadFallsBackOnTheBaseUrl)
{
    const struct
    {
        const char *why;
        int linkCount;
        // Position of the failing read, counted from 0. Read 0 is the count; read 1 is the whole
        // of a small page or the first batch of a large one.
        int failingRead;
    } cases[] = {
        { "the count", 10, 0 },
        { "every link of a small page", 300, 1 },
        { "the first batch of a large page", 5000, 1 },
        { "every link, after a batch", 5000, 2 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        FakeLinkSource source(pageLinks(c.linkCount, [](int) { return false; }));
        source.failingReads = { c.failingRead };
        EXPECT_EQ(runStep(source, seededDraw(3)), baseUrl);
    }
}

TEST(WalkStep, APageWithoutLinksFallsBackWithoutDrawing)
{
    FakeLinkSource source;
    int draws = 0;
    // The comma operator counts the call, then returns index 0. The counter is captured by
    // reference, so copies of the function add to the same total.
    EXPECT_EQ(runStep(source, [&draws](int) { return ++draws, 0; }), baseUrl);
    EXPECT_EQ(draws, 0);
}

TEST(WalkStep, AStepDeletedDuringAReadNeverAnswers)
{
    FakeLinkSource source(pageLinks(5000, [](int) { return true; }));
    source.holdAnswers = true;
    bool answered = false;
    // On the heap, because the test has to end the step's life while a read is still open.
    auto *step = new WalkStep(&source, walkSettings(), here, seededDraw(5));
    step->start([&answered](const QString &) { answered = true; });
    source.releaseAnswers(); // the count: the step now reads its first batch
    // Proves that a read is in flight; without one, deleting the step would show nothing.
    ASSERT_EQ(source.pendingAnswers(), 1);
    delete step;
    // Lets the answer go to a step that no longer exists; the event loop then gets a turn in case
    // delivery is queued.
    source.releaseAnswers();
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
}
