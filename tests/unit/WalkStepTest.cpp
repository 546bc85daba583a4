/*
 * Runs the asynchronous step against a fake link source and checks the address it ends on.
 * pageLinks builds lists in which a predicate picks the links that lie within the site, a draw
 * function supplies the indexes to try, and runStep turns the event loop until the step answers.
 * On that base the tests compare the step with chooseTarget, count the reads it costs, and make
 * reads short, shrunken or failing. The last one drives a step by hand, since it must delete it
 * between a request and its answer.
 */
#include "walk/WalkStep.h"

#include "support/FakeLinkSource.h"

#include <QPointer>
#include <QTest>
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
DrawSequence::Draw scriptedDraw(QList<int> script)
{
    // The count passed in is ignored, so a script must hold indexes below the page's link count.
    // It must not be empty either, as the last index would then be -1. A script of { 10, 20 }
    // yields 10, 20, 20, 20 and so on.
    return [script, next = qsizetype(0)](int) mutable {
        return script.at(qMin(next++, script.size() - 1));
    };
}

// Gives the step five seconds to answer. On a timeout the result is empty, which equals no
// address, so the caller's comparison fails as well.
std::optional<QString> runStep(LinkSource &source, const DrawSequence::Draw &draw)
{
    // Declared before the step, so it outlives the callback that writes to it.
    std::optional<QString> target;
    WalkStep step(&source, walkSettings(), here, draw);
    step.start([&target](const QString &chosen) { target = chosen; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return target.has_value(); }, 5000));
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
            // Each side gets a generator of its own, started from the same seed. Sharing one
            // generator's state would hand the second side the later numbers of the sequence.
            EXPECT_EQ(runStep(source, seededDraw(seed)),
                      chooseTarget(walkSettings(), here, links, seededDraw(seed)));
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
