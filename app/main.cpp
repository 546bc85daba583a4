#include "config/ConfigUnit.h"
#include "main/MainUnit.h"
#include "platform/ErrorBox.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Flanoir"));
    QApplication::setOrganizationName(QStringLiteral("Ternisk"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.1.4"));
    ErrorBox::install();

    TMainForm mainForm;
    TConfigForm configForm(&mainForm, mainForm.Timer, mainForm.WebBrowser);
    mainForm.setConfigForm(&configForm);

    mainForm.show();
    return application.exec();
}
