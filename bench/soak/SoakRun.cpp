/*
 * Runs a walker against a local server and records the memory its processes take as it goes from
 * page to page. start() opens the logs, the server and the walker's folder, then launches the
 * walker; from there the event loop drives the run. Page requests and a one-second timer each take
 * a mark(), which may raise the peaks and goes to the CSV file. The time limit, the page limit and
 * the walker's own exit all lead to finish(), which takes a last mark, stops the walker and emits
 * finished().
 */
#include "SoakRun.h"

#include "ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <csignal>

namespace {

constexpr int sampleIntervalMs = 1000;
constexpr int stopGraceMs = 10000;

double megabytes(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

} // namespace

SoakRun::SoakRun(SoakOptions options, QObject *parent)
    : QObject(parent)
{
    m_result.options = std::move(options);
    m_sampleTimer.setInterval(sampleIntervalMs);
    connect(&m_sampleTimer, &QTimer::timeout, this, [this] {
        // A tick goes to the samples and the peaks but not to the marks, which hold page requests
        // and the end.
        const MemoryMark sample = mark();
        notePeaks(sample);
        writeSample(sample, "tick");
    });
    m_endTimer.setSingleShot(true);
    connect(&m_endTimer, &QTimer::timeout, this, &SoakRun::finish);
    connect(&m_walker, &QProcess::finished, this, [this] {
        if (!m_finished) {
            m_result.walkerEndedEarly = true;
            finish();
        }
    });
}

SoakRun::~SoakRun()
{
    stopWalker();
}

bool SoakRun::start()
{
    const SoakOptions &options = m_result.options;
    QDir().mkpath(options.outputDirectory);
    const QString prefix = options.outputDirectory + QStringLiteral("/soak-") + options.label;
    m_requestLog.setFileName(prefix + QStringLiteral("-requests.log"));
    m_samples.setFileName(prefix + QStringLiteral("-samples.csv"));
    // WriteOnly empties existing files, so a second run with the same label and directory replaces
    // the first one's logs.
    if (!m_requestLog.open(QIODevice::WriteOnly) || !m_samples.open(QIODevice::WriteOnly)) {
        qCritical("Cannot write the logs under %s", qPrintable(options.outputDirectory));
        return false;
    }
    m_samples.write("ms,event,pages,rss_mb,pss_mb,cpu_s,processes,walker_rss_mb,walker_pss_mb,"
                    "largest_child_rss_mb,largest_child_pss_mb\n");

    m_clock.start();
    // The server comes before the folder and the arguments because both need its URL.
    m_server = new LocalHttpServer(options.siteRoot, LocalHttpServer::Manner::WebServer, this);
    connect(m_server, &LocalHttpServer::answered, this, &SoakRun::logRequest);
    m_result.baseUrl = m_server->url();
    if (!m_walkerFolder.isValid() || !prepareWalkerFolder()) {
        qCritical("Cannot prepare the walker's folder");
        return false;
    }

    // Drops the first character of the path: "/a/b.html" adds "a/b.html" to the base URL.
    const QString startUrl = m_result.baseUrl + options.startPath.mid(1);
    if (options.runsProgram) {
        m_walker.setProgram(m_programCopy);
    } else {
        m_walker.setProgram(options.walkerPath);
        m_walker.setArguments({ QStringLiteral("--base"), m_result.baseUrl,
                                QStringLiteral("--start"), startUrl, QStringLiteral("--delay"),
                                QString::number(options.delaySeconds) });
    }
    m_walker.setWorkingDirectory(m_walkerFolder.path());
    m_walker.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    m_walker.setStandardErrorFile(prefix + QStringLiteral("-walker-stderr.log"));
    m_walker.start();
    if (!m_walker.waitForStarted()) {
        qCritical("Cannot start %s", qPrintable(m_walker.program()));
        return false;
    }
    m_sampleTimer.start();
    // 15 minutes give 900000 ms. Both timers start only once the walker runs, so a failed start
    // leaves neither ticking.
    m_endTimer.start(options.minutes * 60 * 1000);
    return true;
}

bool SoakRun::prepareWalkerFolder()
{
    const SoakOptions &options = m_result.options;
    if (!options.runsProgram) {
        return true;
    }
    m_programCopy
        = ProgramFolder::prepare(m_walkerFolder.path(), options.walkerPath, m_result.baseUrl,
                                 m_result.baseUrl + options.startPath.mid(1), options.delaySeconds);
    return !m_programCopy.isEmpty();
}

// A page request is a GET of a document to show (Sec-Fetch-Dest: document), or of an HTML file
// when the client does not say.
void SoakRun::logRequest(const LocalHttpServer::Request &request,
                         const LocalHttpServer::Reply &reply)
{
    const qint64 atMs = m_clock.elapsed();
    ++m_result.requests;
    const QByteArray destination = request.headers.value("sec-fetch-dest");
    // An HTML file fetched with "iframe" as its destination is no page, while one sent as
    // "text/html; charset=utf-8" without the header is. The status plays no part: a document
    // answered with 404 counts too.
    const bool page = request.method == "GET"
        && (destination.isEmpty() ? reply.contentType.startsWith("text/html")
                                  : destination == "document");
    m_requestLog.write(QByteArray::number(atMs) + ' ' + (page ? "P " : "- ") + request.method + ' '
                       + QByteArray::number(reply.status) + ' '
                       + QByteArray::number(reply.body.size()) + " /" + request.path.toUtf8()
                       + '\n');
    if (page) {
        handlePageRequest(u'/' + request.path, atMs);
    }
}

void SoakRun::handlePageRequest(const QString &path, qint64 atMs)
{
    // Requests answered after the end are still counted and logged, but add no page or mark behind
    // the last.
    if (m_finished) {
        return;
    }
    m_result.pages.append({ atMs, path });
    MemoryMark pageMark = mark();
    m_result.marks.append(pageMark);
    notePeaks(pageMark);
    writeSample(pageMark, "page");
    // With a limit of 10, the eleventh page request gives a mark of 10 pages and ends the run.
    if (m_result.options.pageLimit > 0 && pageMark.pages >= m_result.options.pageLimit) {
        finish();
    }
}

MemoryMark SoakRun::mark()
{
    // The page just asked for is not shown yet.
    return { int(std::max<qsizetype>(m_result.pages.size() - 1, 0)), m_clock.elapsed(),
             ProcessTree::sample(m_walker.processId()) };
}

void SoakRun::notePeaks(const MemoryMark &mark)
{
    // The two peaks are kept apart, as they may fall in different samples; on a tie the earlier
    // mark stays.
    if (mark.sample.rssBytes > m_result.peakRss.sample.rssBytes) {
        m_result.peakRss = mark;
    }
    if (mark.sample.pssBytes > m_result.peakPss.sample.pssBytes) {
        m_result.peakPss = mark;
    }
}

void SoakRun::writeSample(const MemoryMark &mark, const char *event)
{
    m_result.samples.append(mark);
    // Where the memory lies: the walker's own process, and its largest child (the renderer).
    ProcessTree::Process walker;
    ProcessTree::Process largestChild;
    // The largest child is chosen by PSS, and its RSS column describes that same process, even if
    // another child has more RSS.
    for (const ProcessTree::Process &process : mark.sample.processes) {
        if (process.pid == m_walker.processId()) {
            walker = process;
        } else if (process.pssBytes > largestChild.pssBytes) {
            largestChild = process;
        }
    }
    // The pages column counts pages asked for, not mark.pages: at the fifth page request it says 5
    // while the mark holds 4.
    m_samples.write(QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11\n")
                        .arg(mark.atMs)
                        .arg(QLatin1StringView(event))
                        .arg(m_result.pages.size())
                        .arg(megabytes(mark.sample.rssBytes), 0, 'f', 1)
                        .arg(megabytes(mark.sample.pssBytes), 0, 'f', 1)
                        .arg(mark.sample.cpuSeconds, 0, 'f', 2)
                        .arg(mark.sample.processes.size())
                        .arg(megabytes(walker.rssBytes), 0, 'f', 1)
                        .arg(megabytes(walker.pssBytes), 0, 'f', 1)
                        .arg(megabytes(largestChild.rssBytes), 0, 'f', 1)
                        .arg(megabytes(largestChild.pssBytes), 0, 'f', 1)
                        .toUtf8());
    // Readable while the run goes on.
    m_samples.flush();
    m_requestLog.flush();
}

void SoakRun::finish()
{
    if (m_finished) {
        return;
    }
    // Set before stopWalker(), whose wait makes the process report its exit: the handler would
    // otherwise take that for an early end. The last mark also has to come first, while the
    // processes still exist to be measured.
    m_finished = true;
    m_sampleTimer.stop();
    m_endTimer.stop();
    m_result.endMs = m_clock.elapsed();
    MemoryMark endMark = mark();
    // mark() leaves out the latest page, but the end mark counts it: 11 page requests give 11
    // here, not 10.
    endMark.pages = int(m_result.pages.size());
    notePeaks(endMark);
    writeSample(endMark, "end");
    m_result.marks.append(endMark);
    stopWalker();
    m_requestLog.flush();
    m_samples.flush();
    emit finished();
}

void SoakRun::stopWalker()
{
    if (m_walker.state() == QProcess::NotRunning) {
        return;
    }
    // Listed before the walker is told to end: once it is gone, its children get another parent
    // and can no longer be found from its id.
    const QList<qint64> started = ProcessTree::members(m_walker.processId());
    m_walker.terminate();
    if (!m_walker.waitForFinished(stopGraceMs)) {
        m_walker.kill();
        m_walker.waitForFinished(stopGraceMs);
    }
    // The engine's helpers end with the walker; any left behind are ended here, by their ids.
    QThread::msleep(500);
    for (const qint64 pid : started) {
        if (QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid))) {
            ::kill(pid_t(pid), SIGKILL);
        }
    }
}

#include "moc_SoakRun.cpp"
