#include "ErrorReport.h"

#include "CoreLog.h"
#include "OperationError.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScopeGuard>

namespace ErrorReport {
namespace {

Sink &currentSink()
{
    static Sink sink;
    return sink;
}

// Boxes on screen: the one a sink shows while it runs, and those it leaves open after it returns.
int &openBoxes()
{
    static int open = 0;
    return open;
}

ErrorReport::Listener &currentListener()
{
    static ErrorReport::Listener listener;
    return listener;
}

void logError(const QString &shown)
{
    qCWarning(lcCore, "Erreur : %s", qUtf8Printable(shown));
    if (currentListener()) {
        currentListener()(shown);
    }
}

} // namespace

QString title(const QString &executablePath)
{
    const QString name = QFileInfo(executablePath).completeBaseName();
    if (name.isEmpty()) {
        return name;
    }
    return name.left(1) + name.mid(1).toLower();
}

QString withFullStop(const QString &message)
{
    if (!message.isEmpty() && message.back() > QChar(u'.')) {
        return message + u'.';
    }
    return message;
}

void setSink(Sink sink)
{
    currentSink() = std::move(sink);
}

void setListener(Listener listener)
{
    currentListener() = std::move(listener);
}

void show(const QString &message)
{
    const QString shown = withFullStop(message);
    // Every error reaches the log, those dropped below included: nobody may be there to read a
    // box.
    logError(shown);
    if (openBoxes() > 0 || !currentSink()) {
        return;
    }
    ++openBoxes();
    const auto closed = qScopeGuard([] { --openBoxes(); });
    currentSink()(title(QCoreApplication::applicationFilePath()), shown);
}

namespace {

// Runs handler and hands the message of whatever it raises to report.
bool caught(const std::function<void()> &handler,
            const std::function<void(const QString &)> &report)
{
    try {
        handler();
        return true;
    } catch (const OperationError &error) {
        report(error.message());
    } catch (const std::bad_alloc &) {
        report(QStringLiteral("Mémoire insuffisante"));
    } catch (const std::exception &error) {
        report(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        report(QStringLiteral("Erreur non spécifiée"));
    }
    return false;
}

} // namespace

bool guarded(const std::function<void()> &handler)
{
    return caught(handler, show);
}

bool logged(const std::function<void()> &handler)
{
    return caught(handler, [](const QString &message) { logError(withFullStop(message)); });
}

void keepBoxOpenWhile(QObject *box)
{
    ++openBoxes();
    QObject::connect(box, &QObject::destroyed, [] { --openBoxes(); });
}

} // namespace ErrorReport
