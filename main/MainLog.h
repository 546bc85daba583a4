#pragma once

#include <QLoggingCategory>

// The main window's decisions: a close refused, settings replaced by their defaults.
Q_DECLARE_LOGGING_CATEGORY(lcMain)
