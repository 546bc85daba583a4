/*
 * Starts the program in a fixed order: engine and log settings, application object, names, then
 * the command line.
 */
#include "Program.h"
#include "ProgramOptions.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    Program::prepare();
    QApplication application(argc, argv);
    Program::nameApplication();
    Program program(ProgramOptions::fromCommandLine(QApplication::arguments()));
    program.show();
    return QApplication::exec();
}
