/*
 * Defines the logging category for a run's end and verdict.
 */
#include "ReportLog.h"

Q_LOGGING_CATEGORY(lcReport, "flanoir.report", QtInfoMsg)
