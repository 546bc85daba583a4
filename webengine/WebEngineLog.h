#pragma once

#include <QLatin1String>
#include <QLoggingCategory>
#include <QMetaEnum>

// What the browser does, for whoever follows it: each load's start and end and each move of its
// state at debug level (off unless QT_LOGGING_RULES switches it on); a link to another program
// refused, at info level, since no report carries the engine's code for it. What the browser
// reports (completions, refusals, script errors, renderers' ends) reaches the journal through the
// program's subscribers, not from here.
Q_DECLARE_LOGGING_CATEGORY(lcWebEngine)
// What the pages themselves write to their console: debug level only, since a site's scripts may
// write a line every second and the journal is the operator's.
Q_DECLARE_LOGGING_CATEGORY(lcPage)

// The engine's own name of one of its values, for the journal.
template<typename Enum> QLatin1String nameOf(Enum value)
{
    return QLatin1String(QMetaEnum::fromType<Enum>().valueToKey(int(value)));
}
