#pragma once

#include <QLoggingCategory>

// The end of a run and its verdict.
Q_DECLARE_LOGGING_CATEGORY(lcReport)
