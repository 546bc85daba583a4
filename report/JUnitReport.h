#pragma once

#include <QString>

class RunTally;

// The run as a JUnit file, as CI servers read test reports: one test case per distinct address
// shown, in one suite per site; a page that broke is a failure that gives its outcome, status
// and error text and the first pages that linked to it.
namespace JUnitReport {

// Written whole to a temporary file, then put in place: a reader never sees half a file. Raises
// OperationError, in French, when it cannot be written.
void write(const QString &path, const RunTally &tally, double seconds);

} // namespace JUnitReport
