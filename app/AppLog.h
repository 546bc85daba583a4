#pragma once

#include <QLoggingCategory>

// The program as a whole: its start, its mode, the system's requests to end it.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
