#pragma once

#include "core/ProcessTree.h"
#include "support/LocalHttpServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

struct SoakOptions
{
    QString walkerPath;
    // The program reads its settings and welcome page beside its executable; the bare walker
    // takes them as arguments.
    bool runsProgram = true;
    QString label;
    QString siteRoot;
    QString startPath;
    int minutes = 15;
    // The run also ends once the walker asks for the page after this many; 0 for no limit.
    int pageLimit = 0;
    int delaySeconds = 1;
    QString outputDirectory;
    // Page counts at which the report also shows the memory, to compare walks of unequal length.
    QList<int> reportedPageCounts;
};

struct PageRequest
{
    qint64 atMs = 0;
    QString path;
};

struct MemoryMark
{
    // Pages shown before the sample: a mark is taken as the next page is asked for.
    int pages = 0;
    qint64 atMs = 0;
    ProcessTree::Sample sample;
};

struct SoakResult
{
    SoakOptions options;
    QString baseUrl;
    QList<PageRequest> pages;
    int requests = 0;
    // One mark per page request, and the last at the end of the run.
    QList<MemoryMark> marks;
    // Every sample: the marks and one a second.
    QList<MemoryMark> samples;
    MemoryMark peakRss;
    MemoryMark peakPss;
    qint64 endMs = 0;
    bool walkerEndedEarly = false;
};

// One soak run: serves the site, starts the walker in a folder of its own, samples the walker's
// processes every second and at each page request, and stops the walker when the time is up.
class SoakRun : public QObject
{
    Q_OBJECT

public:
    explicit SoakRun(SoakOptions options, QObject *parent = nullptr);
    ~SoakRun() override;

    // False, with the reason on standard error, when the run cannot start.
    bool start();
    const SoakResult &result() const { return m_result; }

signals:
    void finished();

private:
    bool prepareWalkerFolder();
    void logRequest(const LocalHttpServer::Request &request, const LocalHttpServer::Reply &reply);
    void handlePageRequest(const QString &path, qint64 atMs);
    MemoryMark mark();
    void notePeaks(const MemoryMark &mark);
    void writeSample(const MemoryMark &mark, const char *event);
    void finish();
    void stopWalker();

    SoakResult m_result;
    QElapsedTimer m_clock;
    QTemporaryDir m_walkerFolder;
    QString m_programCopy;
    QFile m_requestLog;
    QFile m_samples;
    LocalHttpServer *m_server = nullptr;
    QProcess m_walker;
    QTimer m_sampleTimer;
    QTimer m_endTimer;
    bool m_finished = false;
};
