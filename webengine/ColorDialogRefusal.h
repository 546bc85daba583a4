#pragma once

#include <QObject>

class QWidget;

// Keeps the colour dialog that the engine opens for a page's colour field off an unattended
// screen: nobody would close it, and it would cover the walk. The engine gives the page no say in
// it (QWebEngineView makes a QColorDialog of its own, as its child, and opens it at once), so the
// dialog is caught as the view's child: never shown, and rejected once the engine has opened it,
// so the field keeps its colour.
class ColorDialogRefusal : public QObject
{
    Q_OBJECT

public:
    // The view that the engine makes its dialogs the children of.
    explicit ColorDialogRefusal(QWidget *view);

signals:
    // A dialog was caught before it reached the screen.
    void dialogRefused();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
