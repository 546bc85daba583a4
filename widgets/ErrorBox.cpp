#include "ErrorBox.h"

#include "core/ErrorReport.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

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

// Raises the box each time its owner comes onto the screen while the box is open. Without a window
// manager nothing keeps a dialog over its owner, and a main window whose show handler failed is
// mapped after the box that reports it, over it. Its system window may even be made anew meanwhile
// (Qt does so when a child that renders through the GPU first shows), so the owner's window is
// looked up at each event rather than watched.
class KeptAbove : public QObject
{
public:
    KeptAbove(QWidget *box, QWidget *owner)
        : QObject(box)
        , m_box(box)
        , m_owner(owner)
    {
        if (owner != nullptr) {
            qApp->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && m_owner && watched == m_owner->windowHandle()
            && m_box->isVisible()) {
            m_box->raise();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_box;
    QPointer<QWidget> m_owner;
};

} // namespace

void install()
{
    ErrorReport::setSink([](const QString &title, const QString &message) {
        QWidget *const parent = owner();
        QMessageBox box(QMessageBox::Critical, title, message, QMessageBox::Ok, parent);
        box.setTextFormat(Qt::PlainText);
        new KeptAbove(&box, parent);
        box.exec();
    });
}

void installUnattended(std::chrono::milliseconds closeAfter)
{
    ErrorReport::setSink([closeAfter](const QString &title, const QString &message) {
        QWidget *const parent = owner();
        auto *box = new QMessageBox(QMessageBox::Critical, title, message, QMessageBox::Ok, parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->setTextFormat(Qt::PlainText);
        new KeptAbove(box, parent);
        // Every message is in the log already; one box at a time is enough for the screen.
        ErrorReport::keepBoxOpenWhile(box);
        QTimer::singleShot(closeAfter, box, [box] { box->button(QMessageBox::Ok)->click(); });
        // Shown once the handler that failed has ended: a window being shown meanwhile (the
        // settings are read as the main window shows) goes on screen first, as it asked to.
        QTimer::singleShot(0, box, &QWidget::show);
    });
}

} // namespace ErrorBox
