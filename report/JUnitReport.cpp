/*
 * Turns a tally into an XML report: write() groups the addresses by site, counts the failures,
 * then streams suites and cases into a QSaveFile. An element's attributes must be written before
 * its children, which is why the failures are counted in loops of their own ahead of the cases.
 * Text that comes from pages goes through JsonLinesReport::cleaned(), as XML 1.0 forbids most
 * control characters even when escaped.
 */
#include "JUnitReport.h"

#include "JsonLinesReport.h"
#include "RunTally.h"
#include "core/OperationError.h"

#include <QMap>
#include <QSaveFile>
#include <QUrl>
#include <QXmlStreamWriter>

namespace {

// Leaves out the parts that are empty: a 404 with one referrer gives the outcome's name, " 404",
// then " ; liens depuis : " and that referrer. The joined text is cleaned once at the end, which
// covers the error text and the referrers too.
QString failureMessage(const RunTally::Address &address)
{
    QString message = outcomeName(address.outcome);
    if (address.httpStatus != 0) {
        message += QStringLiteral(" %1").arg(address.httpStatus);
    }
    if (!address.errorText.isEmpty()) {
        message += QStringLiteral(" : ") + address.errorText;
    }
    if (!address.referrers.isEmpty()) {
        message
            += QStringLiteral(" ; liens depuis : ") + address.referrers.join(QStringLiteral(", "));
    }
    return JsonLinesReport::cleaned(message);
}

// The case's name: the address within its site.
QString caseName(const RunTally::Address &address)
{
    const QString name = address.url.mid(address.site.size());
    return name.isEmpty() ? QStringLiteral("/") : JsonLinesReport::cleaned(name);
}

} // namespace

void JUnitReport::write(const QString &path, const RunTally &tally, double seconds)
{
    // QMap sorts the sites by name, so the suites' order does not depend on the walk; within a
    // site the addresses keep the order of their first showing.
    QMap<QString, QList<RunTally::Address>> sites;
    for (const RunTally::Address &address : tally.addresses()) {
        sites[address.site.isEmpty() ? QStringLiteral("local") : address.site].append(address);
    }
    int failures = 0;
    for (const auto &addresses : sites) {
        for (const auto &address : addresses) {
            failures += address.broken ? 1 : 0;
        }
    }

    // Until commit() succeeds, a report already at this path stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw OperationError(QStringLiteral("Impossible d'écrire le fichier JUnit « %1 » : %2")
                                 .arg(path, file.errorString()));
    }
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("testsuites"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("Flanoir"));
    xml.writeAttribute(QStringLiteral("tests"), QString::number(tally.distinctAddresses()));
    xml.writeAttribute(QStringLiteral("failures"), QString::number(failures));
    xml.writeAttribute(QStringLiteral("time"), QString::number(seconds, 'f', 3));
    for (auto site = sites.cbegin(); site != sites.cend(); ++site) {
        int siteFailures = 0;
        double siteSeconds = 0;
        for (const auto &address : *site) {
            siteFailures += address.broken ? 1 : 0;
            // Milliseconds to seconds: 1234 is written as 1.234. A suite's time adds up its loads,
            // while the root's is the duration the caller gave, so the two need not agree.
            siteSeconds += address.loadMs / 1000.0;
        }
        xml.writeStartElement(QStringLiteral("testsuite"));
        xml.writeAttribute(QStringLiteral("name"), JsonLinesReport::cleaned(site.key()));
        xml.writeAttribute(QStringLiteral("tests"), QString::number(site->size()));
        xml.writeAttribute(QStringLiteral("failures"), QString::number(siteFailures));
        // An address that broke is written as a failure, whatever its outcome, so these two stay
        // at zero.
        xml.writeAttribute(QStringLiteral("errors"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("skipped"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("time"), QString::number(siteSeconds, 'f', 3));
        for (const auto &address : *site) {
            xml.writeStartElement(QStringLiteral("testcase"));
            xml.writeAttribute(QStringLiteral("classname"), JsonLinesReport::cleaned(site.key()));
            xml.writeAttribute(QStringLiteral("name"), caseName(address));
            xml.writeAttribute(QStringLiteral("time"),
                               QString::number(address.loadMs / 1000.0, 'f', 3));
            if (address.broken) {
                xml.writeStartElement(QStringLiteral("failure"));
                xml.writeAttribute(QStringLiteral("type"), outcomeName(address.outcome));
                xml.writeAttribute(QStringLiteral("message"), failureMessage(address));
                xml.writeCharacters(JsonLinesReport::cleaned(address.url));
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // After a write error commit() is not reached, and the QSaveFile drops its temporary file when
    // the exception destroys it.
    if (xml.hasError() || !file.commit()) {
        throw OperationError(QStringLiteral("Impossible d'écrire le fichier JUnit « %1 » : %2")
                                 .arg(path, file.errorString()));
    }
}
