#pragma once

#include <QtGlobal>

// The figures that Prometheus' client libraries export for a process, read from /proc when they
// are asked for, and the memory of the engine's processes, where a walk's memory goes.
struct ProcessFigures
{
    qint64 residentBytes = 0;
    double cpuSeconds = 0;
    // Unix time.
    double startTimeSeconds = 0;
    int openFileDescriptors = 0;
    // The program's descendants, summed.
    qint64 engineResidentBytes = 0;

    static ProcessFigures read();
};
