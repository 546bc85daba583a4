#pragma once

#include <QtGlobal>

// The engine's renderer processes, as the operating system sees them.
namespace RendererProcess {

// Ends the process at once, the way a crash would; false when there is no such process to end.
bool end(qint64 pid);

} // namespace RendererProcess
