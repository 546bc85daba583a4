/*
 * GoogleTest finds these PrintTo overloads by argument-dependent lookup, so they stay in the
 * global namespace, where Qt declares the types.
 */
#pragma once

// Lets GoogleTest print Qt's text types readably in failure messages.
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << '{';
    // An empty list prints as { } and two items as { "a", "b" }.
    for (qsizetype i = 0; i < list.size(); ++i) {
        *out << (i ? ", " : " ") << '"' << list[i].toStdString() << '"';
    }
    *out << " }";
}

inline void PrintTo(const QRect &rect, std::ostream *out)
{
    *out << rect.x() << ',' << rect.y() << ' ' << rect.width() << 'x' << rect.height();
}
