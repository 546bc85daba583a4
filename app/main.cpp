#include "browser/WebEngineBrowser.h"
#include "config/ConfigUnit.h"
#include "core/FlanoirVersion.h"
#include "main/MainUnit.h"
#include "widgets/ErrorBox.h"

#include <QApplication>

// The start-up order, and the one place where the parts are wired together.
int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Flanoir"));
    QApplication::setOrganizationName(QStringLiteral("Ternisk"));
    QApplication::setApplicationVersion(QStringLiteral(FLANOIR_VERSION));
    ErrorBox::install();

    TMainForm mainForm(new WebEngineBrowser);
    TConfigForm configForm(&mainForm, mainForm.Timer, mainForm.WebBrowser);
    mainForm.setConfigForm(&configForm);

    mainForm.show();
    return application.exec();
}
