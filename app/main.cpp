#include "Program.h"
#include "ProgramOptions.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    Program::prepare();
    QApplication application(argc, argv);
    Program::nameApplication();
    Program program(ProgramOptions::fromCommandLine(QApplication::arguments()));
    if (const auto status = program.start()) {
        return *status;
    }
    return QApplication::exec();
}
