#pragma once

#include <QPoint>
#include <QVariant>
#include <optional>

class QWebEnginePage;

// Scripts run in a page on the real engine, waited for as a test waits.
namespace PageScript {

// What the script gives on the page on screen; nothing when the engine gives no answer in time.
std::optional<QVariant> evaluate(QWebEnginePage &page, const QString &script,
                                 int timeoutMs = 10000);
// Where a person touches the element of that id: its centre, in the view's coordinates; a null
// point when the page has no such element.
QPoint centreOf(QWebEnginePage &page, const QString &id);

} // namespace PageScript
