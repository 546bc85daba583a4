#include "EngineLanguage.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>

namespace {

// Qt names the script of every language ("fr-Latn-FR"); browsers name it only where the language
// is written in more than one and the region does not tell which ("sr-Latn-RS").
QString withoutImpliedScript(const QString &language)
{
    QStringList parts = language.split(u'-');
    if (parts.size() < 3 || parts.at(1).size() != 4) {
        return language;
    }
    const QLocale written(language);
    if (QLocale(written.language(), written.territory()).script() != written.script()) {
        return language;
    }
    parts.removeAt(1);
    return parts.join(u'-');
}

} // namespace

namespace EngineLanguage {

void startEngineInFrench()
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}

QString acceptLanguage(const QLocale &locale)
{
    QStringList named;
    for (const QString &language : locale.uiLanguages()) {
        if (!language.isEmpty() && language != u"C" && language != u"POSIX") {
            named.append(withoutImpliedScript(language));
        }
    }
    QStringList languages;
    // The list grows with the plain forms it lacks.
    for (qsizetype i = 0; i < named.size(); ++i) {
        const QString language = named.at(i);
        if (languages.contains(language, Qt::CaseInsensitive)) {
            continue;
        }
        languages.append(language);
        // A site that has no page in the regional form of a language should still find its plain
        // form rather than fall back to its own default.
        const QString plain = language.section(u'-', 0, -2);
        if (!plain.isEmpty() && !named.contains(plain, Qt::CaseInsensitive)) {
            languages.append(plain);
            named.append(plain);
        }
    }
    if (languages.isEmpty()) {
        languages = QStringList { QStringLiteral("fr-FR"), QStringLiteral("fr") };
    }
    QString value = languages.constFirst();
    // Browsers lower the weight by a tenth for each further language, and never to nothing.
    for (qsizetype i = 1; i < languages.size(); ++i) {
        const int tenths = std::max(1, 10 - int(i));
        value += QStringLiteral(",%1;q=0.%2").arg(languages.at(i)).arg(tenths);
    }
    return value;
}

} // namespace EngineLanguage
