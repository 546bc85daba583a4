/*
 * Turns the command line into plain values through a QCommandLineParser that lives only for the
 * call.
 */
#include "ProgramOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>

ProgramOptions ProgramOptions::fromCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Navigateur automatique dans l'arborescence d'un site Internet."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption kiosk(
        QStringLiteral("kiosk"),
        QStringLiteral("Mode borne : plein écran, promenade lancée seule, seules les commandes "
                       "Page précédente, Page suivante et Actualiser ; le programme ne se ferme "
                       "que sur ordre du système et n'enregistre jamais ses réglages."));
    parser.addOption(kiosk);
    // Prints the application's name and version for --version, so nameApplication() has to come
    // first; the lines below run only when the parser has accepted every argument.
    parser.process(arguments);

    ProgramOptions options;
    options.kiosk = parser.isSet(kiosk);
    return options;
}
