#include "ErrorReport.h"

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

bool &boxOpen()
{
    static bool open = false;
    return open;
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

void show(const QString &message)
{
    if (boxOpen()) {
        return;
    }
    const QString shown = withFullStop(message);
    if (!currentSink()) {
        qWarning("%s", qUtf8Printable(shown));
        return;
    }
    boxOpen() = true;
    const auto closed = qScopeGuard([] { boxOpen() = false; });
    currentSink()(title(QCoreApplication::applicationFilePath()), shown);
}

bool guarded(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const OperationError &error) {
        show(error.message());
    } catch (const std::bad_alloc &) {
        show(QStringLiteral("Mémoire insuffisante"));
    } catch (const std::exception &error) {
        show(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        show(QStringLiteral("Erreur non spécifiée"));
    }
    return false;
}

} // namespace ErrorReport
