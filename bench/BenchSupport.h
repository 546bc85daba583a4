#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <functional>

// Small pieces the benchmark runs are made of: figures over repetitions, waits that let the
// event loop run without spinning, fixed-width table output and the machine's state.
namespace BenchSupport {

struct Figures
{
    double median = 0;
    double min = 0;
    qsizetype count = 0;
};

Figures figuresOf(QList<double> values);

// Largest less smallest: how far runs of one walker swing. NaN under two values.
double spread(const QList<double> &values);

// A walker's run figures against the reference's, both keyed by round: the median of their
// round-by-round differences, the swing (the larger spread of the two), and whether `difference`
// (the walker's figure less the reference's) goes beyond it. NaN where runs are too few.
struct Comparison
{
    double paired = 0;
    double swing = 0;
    QString verdict;
};
Comparison compareRuns(const QMap<int, double> &runs, const QMap<int, double> &referenceRuns,
                       double difference);

// Runs the event loop until done() holds, checking it every millisecond; false after timeoutMs.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 120000);
// Runs the event loop for ms milliseconds.
void pause(int ms);

// Milliseconds from nanoseconds.
inline double ms(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

// A text table printed with its columns padded to their widest cell.
class Table
{
public:
    explicit Table(QStringList header)
        : m_rows { std::move(header) }
    { }

    void add(QStringList row) { m_rows.append(std::move(row)); }
    void print(const QString &title) const;

private:
    QList<QStringList> m_rows;
};

QString number(double value, int decimals = 1);

// What the figures depend on besides the code: the cores this process may use (taskset narrows
// them, and the programs it starts inherit it) and how busy the machine is.
QString machineState();

} // namespace BenchSupport
