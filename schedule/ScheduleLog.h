#pragma once

#include <QLoggingCategory>

// The opening hours: each closing and opening, with the time of the next change.
Q_DECLARE_LOGGING_CATEGORY(lcSchedule)
