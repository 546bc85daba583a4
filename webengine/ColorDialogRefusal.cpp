#include "ColorDialogRefusal.h"

#include <QChildEvent>
#include <QColorDialog>

ColorDialogRefusal::ColorDialogRefusal(QWidget *view)
    : QObject(view)
{
    view->installEventFilter(this);
}

bool ColorDialogRefusal::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded) {
        // A new child is still being built and cannot be told from the others yet.
        if (QObject *child = static_cast<QChildEvent *>(event)->child(); child->isWidgetType()) {
            child->installEventFilter(this);
        }
        return false;
    }
    auto *dialog = qobject_cast<QColorDialog *>(watched);
    if (!dialog) {
        return false;
    }
    switch (event->type()) {
    case QEvent::WindowTitleChange:
        // The dialog names itself while it is being built, before it decides whether the
        // platform's own colour dialog stands in for it: a platform dialog (GTK's) would reach
        // the screen before any event could stop it. A dialog that is not shown on the screen
        // never hands over to the platform.
        dialog->setAttribute(Qt::WA_DontShowOnScreen);
        break;
    case QEvent::Show:
        // Sent before the window reaches the screen; the dialog clears the attribute as it shows.
        // The dialog is visible to Qt already, so setting the attribute shows it again off the
        // screen, and Qt lists a modal window shown so among the modal windows, blocking every
        // other window of the program. Made modeless only afterwards, it would never be taken off
        // that list when it hides, and its deletion drops it from the list without unblocking the
        // windows, which then hear no click or tap any more: it is made modeless first. It is
        // rejected once the engine's call that opens it has returned.
        dialog->setWindowModality(Qt::NonModal);
        dialog->setAttribute(Qt::WA_DontShowOnScreen);
        QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        emit dialogRefused();
        break;
    default:
        break;
    }
    return false;
}

#include "moc_ColorDialogRefusal.cpp"
