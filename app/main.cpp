#include "Program.h"
#include "ProgramOptions.h"
#include "core/FlanoirVersion.h"

#include <QApplication>

namespace {

// The command line is read before the window's application exists: --help, --version and a
// mistyped option print their text and end without needing a display (over SSH, say), which a
// QApplication cannot start without.
ProgramOptions readCommandLine(int argc, char *argv[])
{
    const QCoreApplication reader(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Flanoir"));
    QCoreApplication::setApplicationVersion(QStringLiteral(FLANOIR_VERSION));
    return ProgramOptions::fromCommandLine(QCoreApplication::arguments());
}

} // namespace

int main(int argc, char *argv[])
{
    Program::prepare();
    const ProgramOptions options = readCommandLine(argc, argv);
    QApplication application(argc, argv);
    Program::nameApplication();
    Program program(options);
    if (const auto status = program.start()) {
        return *status;
    }
    return QApplication::exec();
}
