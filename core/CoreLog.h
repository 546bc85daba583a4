#pragma once

#include <QLoggingCategory>

// What every module shares: the errors the program reports.
Q_DECLARE_LOGGING_CATEGORY(lcCore)

class QString;
class QUrl;

// An address as the log shows it: without its user-info ("user:password@"), which may hold a
// password that the journal must never hold.
QString addressForLog(const QString &address);
QString addressForLog(const QUrl &url);
// A title or an address as the reports, figures and status lines write it: without control
// characters, which could break a line or forge one.
QString withoutControlCharacters(const QString &text);
