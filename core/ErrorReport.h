#pragma once

#include <QString>
#include <functional>

class QObject;

// The standard error box and the guard that every event handler runs in: an error ends the
// handler at the step that raised it, shows its message, and the program goes on.
namespace ErrorReport {

// The box's title: the executable's file name without its extension, all letters after the
// first in lower case.
QString title(const QString &executablePath);
// The message with a "." added when its last character sorts after ".".
QString withFullStop(const QString &message);

// Receives (title, message) for every error shown. The default, installed by the UI library,
// opens a modal message box; tests install their own.
using Sink = std::function<void(const QString &title, const QString &message)>;
void setSink(Sink sink);
// Writes message to the log (category flanoir.core, as a warning) and shows it through the sink.
// While an earlier box is still open, the message is logged only: a tick that fails each second
// must not bury the screen in boxes.
void show(const QString &message);

// Receives the message of every error, shown or logged only, before the sink: an observer of the
// walk's events. Empty by default.
using Listener = std::function<void(const QString &message)>;
void setListener(Listener listener);

// For a sink whose box stays on screen after it returns: until box is destroyed, the messages
// that follow are logged only, as while a box that the sink waits on is open.
void keepBoxOpenWhile(QObject *box);

// Runs handler; returns false when it raised an error, which has then been shown.
bool guarded(const std::function<void()> &handler);
// Runs handler; returns false when it raised an error, which has then been logged and not shown,
// for when nobody may be there to close a box (the system ending the program).
bool logged(const std::function<void()> &handler);

} // namespace ErrorReport
