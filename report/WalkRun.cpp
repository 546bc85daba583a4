/*
 * Keeps the books of a walk and turns them into an exit status. The constructor hangs the
 * recorder, the tally and the optional report on the walk's events; start() starts the clock and
 * the time bound; finish() closes the last page, settles the status and writes the outputs. A
 * bound that is reached is only announced, through boundReached(): nothing here stops the walk.
 */
#include "WalkRun.h"

#include "JUnitReport.h"
#include "ReportLog.h"
#include "core/OperationError.h"

#include <QTextStream>
#include <cstdio>

WalkRun::WalkRun(WalkEvents *events, RunOptions options, const JsonLinesReport::Run &description)
    : m_options(std::move(options))
    , m_description(description)
    , m_recorder(new PageRecorder(events))
    , m_tally(new RunTally(m_recorder, m_options.failOn))
{
    // The recorder made itself a child of the events object; moved here it lives as long as the
    // run, and so do its own children, the tally and the report.
    m_recorder->setParent(this);
    if (!m_options.reportPath.isEmpty()) {
        m_report = new JsonLinesReport(m_options.reportPath, m_recorder);
        m_report->writeRun(m_description);
    }
    connect(events, &WalkEvents::pageShown, this, &WalkRun::countPage);
    m_duration.setSingleShot(true);
    connect(&m_duration, &QTimer::timeout, this, [this] { emit boundReached("duration"); });
}

void WalkRun::start()
{
    m_elapsed.start();
    if (m_options.durationMs) {
        // QTimer takes an int: longer durations are cut to 2147483647 ms, about 24.8 days, instead
        // of overflowing.
        m_duration.start(int(qMin<qint64>(*m_options.durationMs, std::numeric_limits<int>::max())));
    }
}

void WalkRun::countPage(const PageShown &page)
{
    // As the tally counts them, but at once: the last page's record completes only with the
    // next navigation.
    if (RunTally::counts(page) && m_options.pages && ++m_pagesShown == *m_options.pages) {
        emit boundReached(QStringLiteral("pages"));
    }
}

int WalkRun::verdict() const
{
    // Tested before the broken pages: a run where every load failed gives runFailed, not
    // pagesBroke.
    if (!m_tally->siteAnswered()) {
        return runFailed;
    }
    return m_tally->brokenPages() > 0 ? pagesBroke : passed;
}

int WalkRun::finish(const QString &reason, int status)
{
    if (m_finished) {
        return status;
    }
    // Set before the recorder finishes, because a subscriber to its last record may call finish()
    // again; that call just returns the status it was given.
    m_finished = true;
    m_duration.stop();
    // The last page has to be counted before the verdict and totals below are read.
    m_recorder->finish();
    if (m_options.bounded()) {
        status = verdict();
    }
    if (m_report) {
        m_report->writeEnd({ QDateTime::currentDateTime(), reason, m_tally->pagesShown(),
                             m_tally->distinctAddresses(), m_tally->brokenPages(),
                             m_tally->scriptErrors(), status });
    }
    if (!m_options.junitPath.isEmpty()) {
        // A JUnit file that cannot be written changes the status but does not leave finish(), so
        // the summary is still printed.
        try {
            JUnitReport::write(m_options.junitPath, *m_tally, m_elapsed.elapsed() / 1000.0);
        } catch (const OperationError &error) {
            QTextStream(stderr) << error.message() << '\n';
            status = runFailed;
        }
    }
    if (m_options.bounded() || m_options.reports()) {
        // The report may be on standard output, which a reader parses.
        std::FILE *out = m_options.reportPath == QLatin1String("-") ? stderr : stdout;
        QTextStream(out) << summary();
    }
    qCInfo(lcReport, "Fin de la promenade (%s) : %d pages, %d en erreur, statut %d",
           qUtf8Printable(reason), m_tally->pagesShown(), m_tally->brokenPages(), status);
    return status;
}

QString WalkRun::summary() const
{
    QString text;
    QTextStream out(&text);
    out << QStringLiteral("Flanoir : %1 pages affichées, %2 adresses distinctes, %3 pages en "
                          "erreur, %4 erreurs de script.\n")
               .arg(m_tally->pagesShown())
               .arg(m_tally->distinctAddresses())
               .arg(m_tally->brokenPages())
               .arg(m_tally->scriptErrors());
    if (!m_tally->siteAnswered()) {
        out << QStringLiteral("Aucune page du site n'a été affichée.\n");
    }
    bool heading = false;
    // One line per address, while the total above counts showings, so the list may be shorter.
    for (const RunTally::Address &address : m_tally->addresses()) {
        if (!address.broken) {
            continue;
        }
        if (!heading) {
            out << QStringLiteral("Pages en erreur :\n");
            heading = true;
        }
        // Both texts go in with one arg() call: chained calls could take a "%20" in the address
        // for a place marker.
        out << QStringLiteral("  %1 (%2").arg(address.url, outcomeName(address.outcome));
        if (address.httpStatus != 0) {
            out << ' ' << address.httpStatus;
        }
        out << ')';
        if (!address.referrers.isEmpty()) {
            out << QStringLiteral(", liens depuis : ")
                << address.referrers.join(QStringLiteral(", "));
        }
        out << '\n';
    }
    out << QStringLiteral("Graine : %1 (pour rejouer la promenade : --seed %1)\n")
               .arg(m_description.seed);
    return text;
}

#include "moc_WalkRun.cpp"
