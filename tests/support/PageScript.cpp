/*
 * Makes the engine's callback-style scripts blocking by running the event loop until the answer or
 * the timeout.
 */
#include "PageScript.h"

#include <QTest>
#include <QWebEnginePage>
#include <memory>

namespace PageScript {

std::optional<QVariant> evaluate(QWebEnginePage &page, const QString &script, int timeoutMs)
{
    // Shared with the callback: an answer that comes after the timeout still has a place to go.
    const auto result = std::make_shared<std::optional<QVariant>>();
    page.runJavaScript(script, [result](const QVariant &value) { *result = value; });
    // An answer without a value still fills the outer optional with an invalid QVariant, so
    // nullopt means a timeout alone.
    return QTest::qWaitFor([&] { return result->has_value(); }, timeoutMs) ? *result : std::nullopt;
}

QPoint centreOf(QWebEnginePage &page, const QString &id)
{
    const QVariantList centre
        = evaluate(page,
                   QStringLiteral("(() => { const box = document.getElementById('%1')"
                                  ".getBoundingClientRect();"
                                  "return [box.left + box.width / 2, box.top + box.height / 2];"
                                  " })()")
                       .arg(id))
              .value_or(QVariant())
              .toList();
    // A missing element makes the script throw, which leaves no list, as a timeout does. A box at
    // 10 with width 25 has its centre at 22.5, rounded to 23.
    return centre.size() == 2 ? QPoint(qRound(centre[0].toDouble()), qRound(centre[1].toDouble()))
                              : QPoint();
}

} // namespace PageScript
