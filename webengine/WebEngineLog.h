#pragma once

#include <QLatin1String>
#include <QLoggingCategory>
#include <QMetaEnum>

// What the browser decided, for the operator who reads the journal: refusals at info level, lost
// pages and renderers as warnings, each load's start and end at debug level (off unless
// QT_LOGGING_RULES switches it on).
Q_DECLARE_LOGGING_CATEGORY(lcWebEngine)
// What the pages themselves write to their console: debug level only, since a site's scripts may
// write a line every second and the journal is the operator's.
Q_DECLARE_LOGGING_CATEGORY(lcPage)

// The engine's own name of one of its values, for the journal.
template<typename Enum> QLatin1String nameOf(Enum value)
{
    return QLatin1String(QMetaEnum::fromType<Enum>().valueToKey(int(value)));
}
