#include "ErrorBox.h"

#include "core/ErrorReport.h"

#include <QApplication>
#include <QMessageBox>

namespace ErrorBox {

void install()
{
    ErrorReport::setSink([](const QString &title, const QString &message) {
        QMessageBox box(QMessageBox::Critical, title, message, QMessageBox::Ok,
                        QApplication::activeWindow());
        box.exec();
    });
}

} // namespace ErrorBox
