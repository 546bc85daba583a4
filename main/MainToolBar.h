#pragma once

#include <QFrame>
#include <QIcon>

class QAction;
class QLabel;
class QProgressBar;
class QToolButton;

// The main window's toolbar, ToolBar1: the maker's logo, the commands' buttons at their pixel
// places, the download progress and the about button, left to right.
class MainToolBar : public QFrame
{
    Q_OBJECT

public:
    struct Commands
    {
        QAction *prevPage;
        QAction *nextPage;
        QAction *upd;
        QAction *stop;
        QAction *blackUrl;
        QAction *appConfig;
        QAction *fullScreen;
        QAction *exit;
        QIcon aboutIcon;
    };

    MainToolBar(const Commands &commands, QWidget *parent);

    // Image1, on the panel PubPanel.
    QLabel *logo() const { return m_logo; }
    QProgressBar *progressBar() const { return m_progressBar; }
    // ToolButton14, which opens the about box.
    QToolButton *aboutButton() const { return m_aboutButton; }
    // The items by name, left to right, as they are laid out.
    QList<QWidget *> items() const;
    // Only what a visitor may use stays: the logo, back, forward, refresh and the progress,
    // which closes up to the refresh button.
    void showVisitorCommandsOnly();

    static constexpr int buttonWidth = 23;
    static constexpr int buttonHeight = 22;
    static constexpr int edge = 2;
    static constexpr int height = buttonHeight + 2 * edge;

private:
    QToolButton *addButton(const QString &name, int left, QAction *action);
    void addSeparator(const QString &name, int left);

    QWidget *m_items;
    QLabel *m_logo = nullptr;
    QFrame *m_progressPanel = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QToolButton *m_aboutButton = nullptr;
};
