#pragma once

#include <QLoggingCategory>

// What every module shares: the errors the program reports.
Q_DECLARE_LOGGING_CATEGORY(lcCore)

class QString;

// An address as the log shows it: without its user-info ("user:password@"), which may hold a
// password.
QString addressForLog(const QString &address);
