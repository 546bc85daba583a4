#pragma once

#include "JsonLinesReport.h"
#include "RunTally.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <optional>

class WalkEvents;

// What a run of the walk writes, and when a bounded run ends.
struct RunOptions
{
    // JSON Lines report ("-": standard output); none when empty.
    QString reportPath;
    QString junitPath;
    // A bounded run ends after this many pages shown by the walk, or this long, whichever
    // comes first.
    std::optional<int> pages;
    std::optional<qint64> durationMs;
    FailOn failOn;

    bool bounded() const { return pages || durationMs; }
    bool reports() const { return !reportPath.isEmpty() || !junitPath.isEmpty(); }
};

// One run of the walk as its reports see it: the pages recorded and counted from the walk's
// events, the report written as they come, and at the end the totals, the JUnit file and a
// summary in French for the person who ran it.
//
// The verdict: 0 when no page broke, 2 when one did, 1 when the site never answered (no page of
// it shown at all, or only failed loads).
class WalkRun : public QObject
{
    Q_OBJECT

public:
    static constexpr int passed = 0;
    static constexpr int runFailed = 1;
    static constexpr int pagesBroke = 2;

    // Raises OperationError, in French, when the report cannot be opened.
    WalkRun(WalkEvents *events, RunOptions options, const JsonLinesReport::Run &description);

    // Starts the clock of a bounded run.
    void start();
    int verdict() const;
    // Writes what the end of the run writes, once: the last page, the totals, the JUnit file,
    // the summary. Gives the status the run ends with: status as given, or the verdict of a
    // bounded run; 1 when a file could not be written (the reason goes to standard error).
    int finish(const QString &reason, int status);
    QString summary() const;

signals:
    // A bounded run has shown its pages or run its time ("pages", "duration").
    void boundReached(const QString &reason);

private:
    void countPage(const PageShown &page);

    RunOptions m_options;
    JsonLinesReport::Run m_description;
    PageRecorder *m_recorder;
    RunTally *m_tally;
    JsonLinesReport *m_report = nullptr;
    QTimer m_duration;
    QElapsedTimer m_elapsed;
    int m_pagesShown = 0;
    bool m_finished = false;
};
