#pragma once

#include <QString>

class QLocale;

// The language the engine speaks: its own pages (a site that cannot be reached), its form
// messages and the languages it asks sites for.
namespace EngineLanguage {

// Makes the engine speak French whatever the machine's locale: the engine takes its language
// from the application's default locale once, when it starts. Call it once, before the first
// engine object (profile, page or view) is made. The default locale becomes French for the whole
// program, whose own texts are French anyway. A --lang switch in QTWEBENGINE_CHROMIUM_FLAGS still
// wins over it.
void startEngineInFrench();

// The Accept-Language value for a machine with this locale (QLocale::system()): its languages in
// order of preference, each regional one followed by its plain form unless the machine lists it
// later, with decreasing q-values as browsers send them ("de-CH,de;q=0.9"). A locale that names no
// language (C, POSIX) asks for French, the language of the program.
QString acceptLanguage(const QLocale &locale);

} // namespace EngineLanguage
