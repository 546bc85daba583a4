#pragma once

#include <QDateTime>
#include <QFile>
#include <QJsonObject>
#include <QObject>
#include <QStringList>

class PageRecorder;
struct PageRecord;

// The report of a walk as JSON Lines: one object a line, each line written and flushed as soon as
// it is whole, so the file can be followed live. The file is opened for appending, each run
// starting with its own first line ("type": "run"), one line per page shown ("type": "page") and a
// last line with the totals ("type": "end"). Addresses carry no user-info, and titles and
// addresses no control characters. The keys are stable; the README lists them.
class JsonLinesReport : public QObject
{
    Q_OBJECT

public:
    struct Run
    {
        QString version;
        QDateTime start;
        // "ordinary", "kiosk" or "bounded".
        QString mode;
        quint32 seed = 0;
        QString baseUrl;
        QString delay;
        QStringList types;
        QStringList exclusions;
    };

    struct End
    {
        QDateTime end;
        // "window_closed", "signal", "pages", "duration", "no_site".
        QString reason;
        int pages = 0;
        int distinctAddresses = 0;
        int brokenPages = 0;
        int scriptErrors = 0;
        // The program's exit status.
        int status = 0;
    };

    // "-" is the standard output. Raises OperationError, in French, when the file cannot be
    // opened.
    JsonLinesReport(const QString &path, PageRecorder *recorder);

    void writeRun(const Run &run);
    void writeEnd(const End &end);

    // The text as the report writes it: without control characters.
    static QString cleaned(const QString &text);
    static QJsonObject pageLine(const PageRecord &record);

private:
    void writeLine(const QJsonObject &line);

    QFile m_file;
};
