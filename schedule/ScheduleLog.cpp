#include "ScheduleLog.h"

// Info and above reach the journal; debug only when QT_LOGGING_RULES asks for it.
Q_LOGGING_CATEGORY(lcSchedule, "flanoir.schedule", QtInfoMsg)
