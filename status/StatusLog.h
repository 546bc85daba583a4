#pragma once

#include <QLoggingCategory>

// The status server: where it listens, why it does not, the first trouble a client caused.
Q_DECLARE_LOGGING_CATEGORY(lcStatus)
