#pragma once

#include <QByteArray>

struct ProcessFigures;
struct StatusSnapshot;
struct WalkHealth;

// The walk's figures in Prometheus' text format (version 0.0.4).
namespace MetricsText {

QByteArray write(const StatusSnapshot &snapshot, const WalkHealth &health,
                 const ProcessFigures &process);

} // namespace MetricsText
