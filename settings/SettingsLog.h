#pragma once

#include <QLoggingCategory>

// The settings files: which file could not be read or written.
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
