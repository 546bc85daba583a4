#pragma once

#include "walk/WalkEvents.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <optional>

// Everything the walk's events told of one page: how it came and ended, what its scripts
// reported and what it asked for and was refused while it was on its way or on screen, and how
// many links the step that left it found and drew.
struct PageRecord
{
    PageShown shown;
    QDateTime shownAt;
    // The first maxScriptErrors of them, and how many there were.
    QList<ScriptError> scriptErrors;
    int scriptErrorCount = 0;
    QList<Refusal> refusals;
    std::optional<int> linkCount;
    std::optional<int> draws;

    static constexpr int maxScriptErrors = 10;
};

// Gathers the walk's events into one record per page shown. A record is complete when the next
// navigation starts, or when the run ends (finish()); a navigation that never completed (stopped)
// leaves none.
class PageRecorder : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;
    explicit PageRecorder(WalkEvents *events, Clock clock = &QDateTime::currentDateTime);

    // Completes the page on screen, if any.
    void finish();

signals:
    void pageRecorded(const PageRecord &record);

private:
    void startPage();
    void showPage(const PageShown &page);
    void addScriptError(const ScriptError &error);
    void addRefusal(const Refusal &refusal);
    void addStep(const StepTaken &step);

    Clock m_clock;
    // The page whose navigation runs or that is on screen; shown once its completion came.
    std::optional<PageRecord> m_current;
    bool m_shown = false;
};
