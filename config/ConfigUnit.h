#pragma once

#include "settings/SettingsFields.h"

#include <QDialog>

class MemoEdit;
class OneLineEdit;
class QCloseEvent;
class QHideEvent;
class QLabel;
class QShowEvent;
class QTabWidget;
class QWidget;
class TStxWizard;
class WalkController;

// The configuration dialog. Its four fields hold the walk settings while the program runs; it is
// created once, hidden, and shown again and again, never rebuilt, so it keeps its place and its
// open tab from one showing to the next.
//
// The walk pauses while it is open. Closing it hands the walk its settings, which sends the
// browser back to the base URL and takes the new delay; a delay that is not a whole number keeps
// it open. The main window opens it with
// exec(), which keeps the rest of the program out of reach until it hides.
class TConfigForm : public QDialog, public SettingsFields
{
    Q_OBJECT

public:
    TConfigForm(QWidget *mainWindow, WalkController *walk);

    QString baseUrlText() const override;
    void setBaseUrlText(const QString &text) override;
    QString delayText() const override;
    void setDelayText(const QString &text) override;
    QString typesText() const override;
    void setTypesText(const QString &text) override;
    QString excludedText() const override;
    void setExcludedText(const QString &text) override;

    // The handlers, each run inside ErrorReport::guarded by the events below.
    // At construction.
    void FormCreate();
    // Each time the dialog is shown.
    void FormShow();
    // Each time the user closes it; an error raised here cancels the close.
    void FormClose();
    // Each time it is hidden.
    void FormHide();

    // Escape does nothing: the dialog has no Cancel, and only its close button, the window menu
    // and Alt+F4 close it, through the close handler.
    void reject() override;

    QTabWidget *PageControl = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet3 = nullptr;
    QLabel *Label1 = nullptr;
    MemoEdit *TypeMemo = nullptr;
    QLabel *Label2 = nullptr;
    OneLineEdit *TimerEdit = nullptr;
    QLabel *SecLabel = nullptr;
    MemoEdit *BlackMemo = nullptr;
    TStxWizard *StxWizard1 = nullptr;
    QLabel *Label12 = nullptr;
    QLabel *StaticText1 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *StaticText2 = nullptr;
    QLabel *Label11 = nullptr;
    OneLineEdit *BaseUrlEdit = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void narrowFontToFit();
    void centerOnMainWindow();

    QWidget *m_mainWindow;
    WalkController *m_walk;
    bool m_shownBefore = false;
};
