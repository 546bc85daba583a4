/*
 * Lays the toolbar out at fixed pixel places, without a layout manager. The constructor puts the
 * items side by side on the inner widget m_items, with addButton() and addSeparator() for the
 * repeated kinds, and gives them object names. Those names are what showVisitorCommandsOnly()
 * selects by, so renaming an item changes what a visitor sees. Commands arrive as actions made by
 * the caller; the logo and the about button have none, and the caller must react to their clicks
 * itself.
 */
#include "MainToolBar.h"

#include "core/Defaults.h"
#include "widgets/PictureList.h"
#include "widgets/SvgPicture.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

namespace {

// Added to a separator's left, it gives the next item's place: 153 + 8 = 161.
constexpr int separatorWidth = 8;

} // namespace

// An item starts where the one before it ends: the button at 161 is 23 wide, so the next stands at
// 184, then a separator at 207 and a button at 215. Inserting or widening an item means shifting
// those to its right by hand.
MainToolBar::MainToolBar(const Commands &commands, QWidget *parent)
    : QFrame(parent)
    , m_items(new QWidget(this))
{
    // The style sheet below selects by this name, which keeps the border off the child widgets.
    setObjectName(QStringLiteral("ToolBar1"));
    setFixedHeight(height);
    // Edges on the left, top and bottom sides, none on the right.
    setStyleSheet(QStringLiteral(
        "#ToolBar1 { border-style: solid; border-width: 1px 0px 1px 1px;"
        " border-color: palette(dark) palette(light) palette(light) palette(dark); }"));
    m_items->setObjectName(QStringLiteral("ToolBar1Items"));
    m_items->move(edge, edge);
    // Far wider than the items, which end at 562 + 23 = 585; the toolbar clips the rest, so this
    // needs no resizing with the window.
    m_items->resize(4096, buttonHeight);

    auto *pubPanel = new QFrame(m_items);
    pubPanel->setObjectName(QStringLiteral("PubPanel"));
    pubPanel->setGeometry(0, 0, 153, buttonHeight);
    // A child of the panel, not of m_items: items() lists the panel, and the logo is shown or
    // hidden with it.
    m_logo = new QLabel(pubPanel);
    m_logo->setObjectName(QStringLiteral("Image1"));
    m_logo->setGeometry(0, 0, 153, buttonHeight);
    m_logo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_logo->setPixmap(SvgPicture::render(QStringLiteral(":/icons/logo.svg"), QSize(150, 22),
                                         devicePixelRatioF()));
    m_logo->setCursor(Qt::PointingHandCursor);
    m_logo->setToolTip(Defaults::makerHomePage);

    addSeparator(QStringLiteral("ToolButton13"), 153);
    addButton(QStringLiteral("ToolButton2"), 161, commands.prevPage);
    addButton(QStringLiteral("ToolButton3"), 184, commands.nextPage);
    addSeparator(QStringLiteral("ToolButton5"), 207);
    addButton(QStringLiteral("ToolButton4"), 215, commands.upd);
    addButton(QStringLiteral("ToolButton7"), 238, commands.stop);
    addSeparator(QStringLiteral("ToolButton8"), 261);
    addButton(QStringLiteral("ToolButton9"), 269, commands.blackUrl);
    addSeparator(QStringLiteral("ToolButton6"), 292);
    addButton(QStringLiteral("ToolButton1"), 300, commands.appConfig);

    m_progressPanel = new QFrame(m_items);
    m_progressPanel->setObjectName(QStringLiteral("ProgressPanel"));
    m_progressPanel->setGeometry(323, 0, 185, buttonHeight);
    m_progressBar = new QProgressBar(m_progressPanel);
    m_progressBar->setObjectName(QStringLiteral("ProgressBar"));
    m_progressBar->setGeometry(18, 2, 150, 17);
    m_progressBar->setOrientation(Qt::Horizontal);
    m_progressBar->setTextVisible(false);
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);

    addButton(QStringLiteral("ToolButton11"), 508, commands.fullScreen)->setCheckable(true);
    addSeparator(QStringLiteral("ToolButton12"), 531);
    // Without an action to copy from, the button gets its icon and hint here.
    m_aboutButton = addButton(QStringLiteral("ToolButton14"), 539, nullptr);
    m_aboutButton->setIcon(commands.aboutIcon);
    m_aboutButton->setToolTip(QStringLiteral("A propos..."));
    addButton(QStringLiteral("ToolButton10"), 562, commands.exit);
}

QToolButton *MainToolBar::addButton(const QString &name, int left, QAction *action)
{
    auto *button = new QToolButton(m_items);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIconSize(QSize(PictureList::pictureSize, PictureList::pictureSize));
    // A click must not take the keyboard focus away from the page.
    button->setFocusPolicy(Qt::NoFocus);
    if (action) {
        // From here the button follows the action's icon, hint and enabled state, and a click
        // triggers it.
        button->setDefaultAction(action);
    }
    button->setGeometry(left, 0, buttonWidth, buttonHeight);
    return button;
}

void MainToolBar::addSeparator(const QString &name, int left)
{
    auto *separator = new QFrame(m_items);
    separator->setObjectName(name);
    separator->setGeometry(left, 0, separatorWidth, buttonHeight);
    auto *line = new QFrame(separator);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    // Centred: 8 / 2 - 1 = 3, so the 2-pixel line leaves 3 pixels free on both sides.
    line->setGeometry(separatorWidth / 2 - 1, 1, 2, buttonHeight - 2);
}

// Sorts by the current x because children() does not follow positions. Only direct children count,
// so the progress bar and the separators' lines are left out.
QList<QWidget *> MainToolBar::items() const
{
    QList<QWidget *> ordered;
    for (QObject *child : m_items->children()) {
        if (auto *widget = qobject_cast<QWidget *>(child)) {
            ordered.append(widget);
        }
    }
    std::sort(ordered.begin(), ordered.end(),
              [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    return ordered;
}

void MainToolBar::showVisitorCommandsOnly()
{
    static const QStringList visitorItems {
        QStringLiteral("PubPanel"),     QStringLiteral("ToolButton13"),
        QStringLiteral("ToolButton2"),  QStringLiteral("ToolButton3"),
        QStringLiteral("ToolButton5"),  QStringLiteral("ToolButton4"),
        QStringLiteral("ProgressPanel")
    };
    // Never null after the loop, as the constructor always creates ToolButton4.
    QWidget *lastCommand = nullptr;
    for (QWidget *item : items()) {
        item->setVisible(visitorItems.contains(item->objectName()));
        if (item->objectName() == QLatin1String("ToolButton4")) {
            lastCommand = item;
        }
    }
    // The progress closes up to the last command left, where the configuration command stood.
    m_progressPanel->move(lastCommand->geometry().right() + 1, m_progressPanel->y());
    // The logo stays visible but no longer looks like a link.
    m_logo->setCursor(Qt::ArrowCursor);
    m_logo->setToolTip(QString());
}

#include "moc_MainToolBar.cpp"
