/*
 * Turns the command line into a ProgramOptions, or into a French message saying why it cannot be
 * taken. parse() declares the options, lets Qt split the arguments, answers help and version, then
 * checks the options in turn and returns at the first one that does not hold. An optional field
 * stays empty when its option is absent, which tells the rest of the program to keep the value it
 * would use anyway. fromCommandLine() wraps parse() for a real start: it prints the message and
 * ends the process.
 */
#include "ProgramOptions.h"

#include "core/OperationError.h"
#include "status/StatusSettings.h"
#include "walk/DelayConversion.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <QUrl>
#include <cstdio>

namespace {

QCommandLineOption valued(const QString &name, const QString &description, const QString &value)
{
    // The name of the value is what makes Qt expect one: without it the option would be a plain
    // switch.
    return QCommandLineOption(name, description, value);
}

} // namespace

// Only the last character is looked at for a unit, and the rest must be a whole number. "90" and
// "90s" both give 90000, "2h" gives 2 × 3600000 = 7200000. "1h30m" loses its "m" and is refused,
// because "1h30" is no number; a capital "H" is refused too.
std::optional<qint64> ProgramOptions::durationMs(const QString &text)
{
    static const QList<std::pair<QChar, qint64>> units { { u's', 1000 },
                                                         { u'm', 60 * 1000 },
                                                         { u'h', 60 * 60 * 1000 } };
    QString number = text.trimmed();
    qint64 unit = 1000;
    for (const auto &[suffix, milliseconds] : units) {
        if (number.endsWith(suffix)) {
            number.chop(1);
            unit = milliseconds;
            break;
        }
    }
    bool ok = false;
    const qint64 value = number.toLongLong(&ok);
    // Zero and negative durations are refused. The limit is divided by the unit, instead of the
    // value being multiplied first, because an overflowing product could no longer be tested
    // afterwards.
    if (!ok || value <= 0 || value > std::numeric_limits<qint64>::max() / unit) {
        return std::nullopt;
    }
    return value * unit;
}

std::variant<ProgramOptions, QString> ProgramOptions::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Navigateur automatique dans l'arborescence d'un site Internet.\n\n"
        "Une promenade bornée (--pages, --duration) part seule, n'ouvre aucune boîte, "
        "n'enregistre aucun réglage et se termine avec le statut 0 si aucune page n'est en "
        "erreur, 2 sinon, 1 si elle n'a pu se faire."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption kiosk(
        QStringLiteral("kiosk"),
        QStringLiteral("Mode borne : plein écran, promenade lancée seule, seules les commandes "
                       "Page précédente, Page suivante et Actualiser ; le programme ne se ferme "
                       "que sur ordre du système et n'enregistre jamais ses réglages."));
    const auto baseUrl = valued(
        QStringLiteral("base-url"),
        QStringLiteral("Adresse de base de cette promenade (http, https ou file), au lieu des "
                       "réglages ; aucun fichier de réglages n'est alors écrit."),
        QStringLiteral("URL"));
    const auto delay = valued(QStringLiteral("delay"),
                              QStringLiteral("Délai entre deux pages, en secondes entières."),
                              QStringLiteral("S"));
    const auto type = valued(QStringLiteral("type"),
                             QStringLiteral("Type de document autorisé (.htm), à répéter ; "
                                            "--type \"\" autorise les adresses sans extension."),
                             QStringLiteral("EXT"));
    const auto exclude
        = valued(QStringLiteral("exclude"), QStringLiteral("Préfixe d'adresse exclu, à répéter."),
                 QStringLiteral("PRÉFIXE"));
    const auto hours = valued(
        QStringLiteral("hours"),
        QStringLiteral("Heures d'ouverture, en notation opening_hours : \"Mo-Fr 09:00-12:00,"
                       "14:00-19:00; Sa 10:00-18:00\", \"Sa 20:00-02:00; Su off\", \"24/7\". "
                       "Boutique fermée : écran noir, promenade arrêtée, écran éteint ; à "
                       "l'ouverture, nouvelle session depuis l'adresse de base."),
        QStringLiteral("HORAIRES"));
    const auto status = valued(
        QStringLiteral("status"),
        QStringLiteral("Serveur d'état (page, image de l'écran, JSON, santé, mesures Prometheus) "
                       "à cette adresse, au lieu de la section [Status] des réglages : "
                       "127.0.0.1:8470 ; hors de la boucle locale, jeton et HTTPS sont exigés."),
        QStringLiteral("ADRESSE:PORT"));
    const auto seed = valued(QStringLiteral("seed"),
                             QStringLiteral("Graine du tirage des liens, pour rejouer une "
                                            "promenade."),
                             QStringLiteral("N"));
    const auto report = valued(QStringLiteral("report"),
                               QStringLiteral("Rapport de la promenade, une ligne JSON par page "
                                              "(- : sortie standard), ajouté au fichier."),
                               QStringLiteral("FICHIER"));
    const auto junit = valued(QStringLiteral("junit"),
                              QStringLiteral("Fichier JUnit écrit à la fin, une adresse par cas."),
                              QStringLiteral("FICHIER"));
    const auto pages
        = valued(QStringLiteral("pages"),
                 QStringLiteral("Promenade bornée : s'arrête après N pages."), QStringLiteral("N"));
    const auto duration = valued(QStringLiteral("duration"),
                                 QStringLiteral("Promenade bornée : s'arrête après cette durée "
                                                "(90s, 30m, 2h)."),
                                 QStringLiteral("DURÉE"));
    const auto failOn = valued(
        QStringLiteral("fail-on"),
        QStringLiteral("Ce qui fait d'une page une page en erreur : http, load, renderer, js "
                       "(par défaut http,load,renderer)."),
        QStringLiteral("LISTE"));
    parser.addOptions({ kiosk, baseUrl, delay, type, exclude, hours, status, seed, report, junit,
                        pages, duration, failOn });

    // Qt's process() would print an error and end the program by itself; parse() leaves the error
    // to be returned, so a caller can examine it.
    if (!parser.parse(arguments)) {
        return parser.errorText();
    }
    // This comes before the values are checked, so --help answers even beside a wrong --delay. An
    // unknown option, however, has already been refused above. showHelp() and showVersion() end
    // the process and do not return.
    if (parser.isSet(help)) {
        parser.showHelp(0);
    }
    if (parser.isSet(version)) {
        parser.showVersion();
    }
    // No option takes two values, so in "--pages 5 10" the 10 is left over and refused here.
    if (!parser.positionalArguments().isEmpty()) {
        return QStringLiteral("Argument inattendu : %1").arg(parser.positionalArguments().first());
    }

    ProgramOptions options;
    options.kiosk = parser.isSet(kiosk);
    if (parser.isSet(baseUrl)) {
        const QString address = parser.value(baseUrl);
        // An address without a scheme is refused, for its scheme is empty. So is "localhost:8000",
        // where the part before the colon is read as the scheme. The address is stored as typed,
        // since it goes into a text field of the settings.
        const QString scheme = QUrl(address).scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https")
            && scheme != QLatin1String("file")) {
            return QStringLiteral("--base-url : « %1 » n'est pas une adresse http, https ou file")
                .arg(address);
        }
        options.baseUrl = address;
    }
    if (parser.isSet(delay)) {
        try {
            // Called only for the exception it throws on a delay it cannot convert. The result is
            // dropped and the text kept, because the settings field takes text and is converted
            // again from there.
            DelayConversion::toIntervalMs(parser.value(delay));
        } catch (const OperationError &error) {
            return QStringLiteral("--delay : %1").arg(error.message());
        }
        options.delay = parser.value(delay);
    }
    // The test is whether the option was given, not whether it has content: --type "" yields a
    // list with one empty entry, which must replace the types of the settings.
    if (parser.isSet(type)) {
        options.types = parser.values(type);
    }
    if (parser.isSet(exclude)) {
        options.exclusions = parser.values(exclude);
    }
    // Not checked here: ShopHours::make() parses the hours, and when they are wrong it logs the
    // reason and leaves the walk open all the time instead of stopping the program.
    if (parser.isSet(hours)) {
        options.hours = parser.value(hours);
    }
    if (parser.isSet(status)) {
        // Parsed here only so that a malformed address is refused at once; the text itself is kept
        // and examined again, with the other status settings, when the server is prepared.
        const auto listen = ListenAddress::parse(parser.value(status));
        if (const auto *error = std::get_if<QString>(&listen)) {
            return QStringLiteral("--status : %1").arg(*error);
        }
        options.status = parser.value(status);
    }
    if (parser.isSet(seed)) {
        bool ok = false;
        // The conversion fails on a negative number or one beyond 32 bits. Zero is a valid seed,
        // which the optional keeps apart from no seed at all.
        const uint value = parser.value(seed).toUInt(&ok);
        if (!ok) {
            return QStringLiteral("--seed : « %1 » n'est pas un entier de 0 à 4294967295")
                .arg(parser.value(seed));
        }
        options.seed = value;
    }
    // No isSet() is needed for the two paths: Qt returns an empty string for an option that was
    // not given.
    options.run.reportPath = parser.value(report);
    options.run.junitPath = parser.value(junit);
    if (parser.isSet(pages)) {
        bool ok = false;
        const int count = parser.value(pages).toInt(&ok);
        // Zero is refused along with negative numbers and text, and so is a count too large for an
        // int.
        if (!ok || count <= 0) {
            return QStringLiteral("--pages : « %1 » n'est pas un nombre de pages")
                .arg(parser.value(pages));
        }
        options.run.pages = count;
    }
    if (parser.isSet(duration)) {
        // The result goes straight into the option's field; an empty one at this point means that
        // the text was refused, since the option was given.
        options.run.durationMs = durationMs(parser.value(duration));
        if (!options.run.durationMs) {
            return QStringLiteral("--duration : « %1 » n'est pas une durée (90s, 30m, 2h)")
                .arg(parser.value(duration));
        }
    }
    // Without --fail-on the field keeps the default of RunOptions.
    if (parser.isSet(failOn)) {
        const auto parsed = FailOn::parse(parser.value(failOn));
        if (!parsed) {
            return QStringLiteral("--fail-on : « %1 » ne se compose pas de http, load, renderer, "
                                  "js")
                .arg(parser.value(failOn));
        }
        options.run.failOn = *parsed;
    }
    return options;
}

ProgramOptions ProgramOptions::fromCommandLine(const QStringList &arguments)
{
    auto parsed = parse(arguments);
    if (const QString *error = std::get_if<QString>(&parsed)) {
        // The application's name opens the message, so the application has to be named before this
        // is called.
        QTextStream(stderr) << QCoreApplication::applicationName() << " : " << *error << '\n';
        std::exit(WalkRun::runFailed);
    }
    return std::get<ProgramOptions>(std::move(parsed));
}
