#include "StatusLog.h"

// Info and above reach the journal; debug only when QT_LOGGING_RULES asks for it.
Q_LOGGING_CATEGORY(lcStatus, "flanoir.status", QtInfoMsg)
