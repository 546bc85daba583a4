#pragma once

#include <QString>
#include <QtGlobal>

// How much text a list field holds, in characters, and what a larger text raises. The field and
// the settings files that fill it both hold to it.
namespace MemoCapacity {

inline constexpr qsizetype characters = 16 * 1024 * 1024;
inline const QString overCapacityMessage = QStringLiteral("Le texte dépasse la capacité du mémo");

} // namespace MemoCapacity
