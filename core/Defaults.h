#pragma once

#include <QString>

// The walk settings that stand until the settings files are read.
namespace Defaults {

inline const QString makerHomePage = QStringLiteral("http://www.ternisk.fr/");
inline const QString baseUrl = makerHomePage;
inline const QString delay = QStringLiteral("10");
inline const QString allowedTypes = QStringLiteral(".htm\r\n.html\r\n.php\r\n.php3\r\n");
inline const QString excludedPrefixes = QStringLiteral("http://www.ternisk.fr/inutile\r\n");

} // namespace Defaults
