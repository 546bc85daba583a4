#include "ErrorBox.h"

#include "core/ErrorReport.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

namespace ErrorBox {
namespace {

QWidget *owner()
{
    if (QWidget *modal = QApplication::activeModalWidget()) {
        return modal;
    }
    // Visible from the start of its show event, before the system has shown it or made it active.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(window) && window->isVisible()) {
            return window;
        }
    }
    return QApplication::activeWindow();
}

} // namespace

void install()
{
    ErrorReport::setSink([](const QString &title, const QString &message) {
        QMessageBox box(QMessageBox::Critical, title, message, QMessageBox::Ok, owner());
        box.setTextFormat(Qt::PlainText);
        box.exec();
    });
}

} // namespace ErrorBox
