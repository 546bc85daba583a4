#include "PageRecord.h"

PageRecorder::PageRecorder(WalkEvents *events, Clock clock)
    : QObject(events)
    , m_clock(std::move(clock))
{
    connect(events, &WalkEvents::pageStarted, this, &PageRecorder::startPage);
    connect(events, &WalkEvents::pageShown, this, &PageRecorder::showPage);
    connect(events, &WalkEvents::scriptErrorReported, this, &PageRecorder::addScriptError);
    connect(events, &WalkEvents::requestRefused, this, &PageRecorder::addRefusal);
    connect(events, &WalkEvents::stepTaken, this, &PageRecorder::addStep);
}

void PageRecorder::finish()
{
    // Taken first: a subscriber may end the run, which finishes the recorder again.
    const std::optional<PageRecord> record = std::exchange(m_current, std::nullopt);
    if (record && std::exchange(m_shown, false)) {
        emit pageRecorded(*record);
    }
}

void PageRecorder::startPage()
{
    finish();
    m_current.emplace();
}

void PageRecorder::showPage(const PageShown &page)
{
    // A completion with no start of its own (a frame) completes the page on screen once more.
    if (!m_current || m_shown) {
        finish();
        m_current.emplace();
    }
    m_current->shown = page;
    m_current->shownAt = m_clock();
    m_shown = true;
}

void PageRecorder::addScriptError(const ScriptError &error)
{
    if (!m_current) {
        return;
    }
    if (m_current->scriptErrors.size() < PageRecord::maxScriptErrors) {
        m_current->scriptErrors.append(error);
    }
    ++m_current->scriptErrorCount;
}

void PageRecorder::addRefusal(const Refusal &refusal)
{
    if (m_current) {
        m_current->refusals.append(refusal);
    }
}

void PageRecorder::addStep(const StepTaken &step)
{
    // The step leaves the page on screen; one that did not read its links counts none.
    const bool readThePage = !step.fallback || step.fallback == FallbackReason::NoLinks
        || step.fallback == FallbackReason::NoLinkPassed;
    if (m_current && m_shown && readThePage) {
        m_current->linkCount = step.linkCount;
        m_current->draws = step.draws;
    }
}

#include "moc_PageRecord.cpp"
