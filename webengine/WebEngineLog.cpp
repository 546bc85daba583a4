/*
 * Defines both logging categories, silent below info level by default.
 */
#include "WebEngineLog.h"

Q_LOGGING_CATEGORY(lcWebEngine, "flanoir.webengine", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPage, "flanoir.page", QtInfoMsg)
