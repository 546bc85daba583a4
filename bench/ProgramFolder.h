#pragma once

#include <QString>

// The folder a driver runs the built program from, to measure it from outside: a copy of the
// executable (a symbolic link would not do: the program reads its files beside its resolved
// executable), a Flanoir.cfg with the base URL and the delay, written as the program saves it,
// and a welcome.htm whose meta refresh opens the first page, which starts the walk.
namespace ProgramFolder {

// The copy's path, or empty, with the file and the reason on standard error, when the folder
// cannot be written.
QString prepare(const QString &folder, const QString &executable, const QString &baseUrl,
                const QString &firstPage, int delaySeconds);

} // namespace ProgramFolder
