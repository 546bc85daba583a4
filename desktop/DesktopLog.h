#pragma once

#include <QLoggingCategory>

// The program's dealings with the desktop: the screen held awake and let go.
Q_DECLARE_LOGGING_CATEGORY(lcDesktop)
