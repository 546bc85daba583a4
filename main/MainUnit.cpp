#include "MainUnit.h"

#include "MainLog.h"
#include "browser/BrowserControl.h"
#include "config/ConfigUnit.h"
#include "core/Defaults.h"
#include "core/ErrorReport.h"
#include "core/OperationError.h"
#include "settings/SettingsFiles.h"
#include "walk/DelayConversion.h"
#include "walk/WalkController.h"
#include "walk/WalkTimer.h"
#include "widgets/AboutBox.h"
#include "widgets/ClassicLook.h"
#include "widgets/FlatHint.h"
#include "widgets/MemoEdit.h"
#include "widgets/PaintHold.h"
#include "widgets/PictureList.h"
#include "widgets/SvgPicture.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QWindowStateChangeEvent>

const QString TMainForm::makerHint = Defaults::makerHomePage;

namespace {

// Toolbar geometry, in pixels.
constexpr int buttonWidth = 23;
constexpr int buttonHeight = 22;
constexpr int separatorWidth = 8;
constexpr int toolBarEdge = 2;
constexpr int toolBarHeight = buttonHeight + 2 * toolBarEdge;
// Long enough for the engine to send a page's request after a navigation starts, short enough
// that nobody sees the status bar lag.
constexpr int statusPaintHoldMs = 100;

} // namespace

TMainForm::TMainForm(BrowserControl *browser, WalkController *walk, QWidget *parent)
    : QMainWindow(parent)
    , WebBrowser(browser)
    , Timer(walk->timer())
    , StatusBar(new QStatusBar(this))
    , GrayImageList(new PictureList(QStringLiteral(":/icons/gray-"), 9, devicePixelRatioF()))
    , ColorImageList(new PictureList(QStringLiteral(":/icons/color-"), 9, devicePixelRatioF()))
    , m_flatHint(new FlatHint(this))
    , m_statusPanel(new QLabel(StatusBar))
    , m_walk(walk)
    , m_settingsLocation(SettingsLocation::forCurrentUser(QCoreApplication::applicationDirPath()))
{
    setWindowTitle(QStringLiteral("Ternisk Flanoir"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/flanoir.svg")));
    setFont(ClassicLook::font());
    setPalette(ClassicLook::onButtonFace(palette()));
    setContextMenuPolicy(Qt::NoContextMenu);

    createActions();
    createToolBar();
    setMenuWidget(ToolBar1);
    WebBrowser->setParent(this);
    // A browser without a view leaves the area blank, as a browser shows nothing before its first
    // page.
    QWidget *view = WebBrowser->widget();
    setCentralWidget(view ? view : new QWidget(this));
    StatusBar->setFixedHeight(19);
    StatusBar->setSizeGripEnabled(true);
    // A long address must not widen the window: the panel shows what fits.
    m_statusPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The texts come from web pages (a hovered link's address): never read as markup.
    m_statusPanel->setTextFormat(Qt::PlainText);
    m_statusPanel->setMinimumWidth(1);
    StatusBar->addWidget(m_statusPanel, 1);
    setStatusBar(StatusBar);
    m_statusPaintHold = new PaintHold({ StatusBar, ProgressBar }, statusPaintHoldMs, this);
    resize(outerSize - QSize(8, 34));

    connect(WebBrowser, &BrowserControl::navigationStarted, this,
            guarded(&TMainForm::WebBrowserBeforeNavigate2));
    connect(WebBrowser, &BrowserControl::documentComplete, this,
            guarded(&TMainForm::WebBrowserDocumentComplete));
    connect(WebBrowser, &BrowserControl::requestRefused, m_walk,
            &WalkController::handleRequestRefused);
    connect(WebBrowser, &BrowserControl::statusTextChanged, this,
            guarded(&TMainForm::WebBrowserStatusTextChange));
    connect(WebBrowser, &BrowserControl::progressChanged, this,
            guarded(&TMainForm::WebBrowserProgressChange));
    connect(Timer, &WalkTimer::timeout, this, guarded(&TMainForm::TimerTimer));

    guarded (&TMainForm::FormCreate)();
}

TMainForm::~TMainForm()
{
    // The browser goes first, with its view, while the window it sends events to still exists.
    delete WebBrowser;
    delete GrayImageList;
    delete ColorImageList;
}

QAction *TMainForm::createAction(const QString &name, const QString &caption, const QString &hint,
                                 int picture, void (TMainForm::*handler)())
{
    auto *action = new QAction(toolBarIcon(picture), caption, this);
    action->setObjectName(name);
    action->setToolTip(hint);
    action->setStatusTip(QString());
    action->setProperty("pictureIndex", picture);
    action->setProperty("category", QStringLiteral("General"));
    connect(action, &QAction::triggered, this, guarded(handler));
    return action;
}

QIcon TMainForm::toolBarIcon(int picture) const
{
    QIcon icon;
    icon.addPixmap(GrayImageList->picture(picture), QIcon::Normal);
    icon.addPixmap(GrayImageList->picture(picture), QIcon::Disabled);
    icon.addPixmap(ColorImageList->picture(picture), QIcon::Active);
    return icon;
}

void TMainForm::createActions()
{
    AppConfig = createAction(QStringLiteral("AppConfig"), QStringLiteral("Configuration"),
                             QStringLiteral("Configurer"), 0, &TMainForm::AppConfigExecute);
    PrevPage = createAction(QStringLiteral("PrevPage"), QStringLiteral("PrevPage"),
                            QStringLiteral("Page précédente"), 1, &TMainForm::PrevPageExecute);
    NextPage = createAction(QStringLiteral("NextPage"), QStringLiteral("NextPage"),
                            QStringLiteral("Page suivante"), 2, &TMainForm::NextPageExecute);
    Upd = createAction(QStringLiteral("Upd"), QStringLiteral("Upd"), QStringLiteral("Actualiser"),
                       3, &TMainForm::UpdExecute);
    Stop = createAction(QStringLiteral("Stop"), QStringLiteral("Stop"),
                        QStringLiteral("Arréter le défilement"), 4, &TMainForm::StopExecute);
    BlackUrl = createAction(QStringLiteral("BlackUrl"), QStringLiteral("BlackUrl"),
                            QStringLiteral("Ajouter cette URL à la liste noire"), 5,
                            &TMainForm::BlackUrlExecute);
    Exit = createAction(QStringLiteral("Exit"), QStringLiteral("Exit"),
                        QStringLiteral("Quitter Flanoir"), 6, &TMainForm::ExitExecute);
    // Checked before its handler runs, so the handler reads the new state.
    FullScreen
        = createAction(QStringLiteral("FullScreen"), QStringLiteral("FullScreen"),
                       QStringLiteral("Affiche en plein écran"), 7, &TMainForm::FullScreenExecute);
    FullScreen->setCheckable(true);
}

void TMainForm::createToolBar()
{
    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(toolBarHeight);
    // Edges on the left, top and bottom sides, none on the right.
    ToolBar1->setStyleSheet(QStringLiteral(
        "#ToolBar1 { border-style: solid; border-width: 1px 0px 1px 1px;"
        " border-color: palette(dark) palette(light) palette(light) palette(dark); }"));
    auto *items = new QWidget(ToolBar1);
    items->setObjectName(QStringLiteral("ToolBar1Items"));
    items->move(toolBarEdge, toolBarEdge);
    items->resize(4096, buttonHeight);

    const auto addButton = [&](const QString &name, int left, QAction *action) {
        auto *button = new QToolButton(items);
        button->setObjectName(name);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setIconSize(QSize(PictureList::pictureSize, PictureList::pictureSize));
        button->setFocusPolicy(Qt::NoFocus);
        if (action) {
            button->setDefaultAction(action);
        }
        button->setGeometry(left, 0, buttonWidth, buttonHeight);
        return button;
    };
    const auto addSeparator = [&](const QString &name, int left) {
        auto *separator = new QFrame(items);
        separator->setObjectName(name);
        separator->setGeometry(left, 0, separatorWidth, buttonHeight);
        auto *line = new QFrame(separator);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(separatorWidth / 2 - 1, 1, 2, buttonHeight - 2);
    };

    PubPanel = new QFrame(items);
    PubPanel->setObjectName(QStringLiteral("PubPanel"));
    PubPanel->setGeometry(0, 0, 153, buttonHeight);
    Image1 = new QLabel(PubPanel);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 153, buttonHeight);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(SvgPicture::render(QStringLiteral(":/icons/logo.svg"), QSize(150, 22),
                                         devicePixelRatioF()));
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->setToolTip(makerHint);
    Image1->installEventFilter(this);

    addSeparator(QStringLiteral("ToolButton13"), 153);
    addButton(QStringLiteral("ToolButton2"), 161, PrevPage);
    addButton(QStringLiteral("ToolButton3"), 184, NextPage);
    addSeparator(QStringLiteral("ToolButton5"), 207);
    addButton(QStringLiteral("ToolButton4"), 215, Upd);
    addButton(QStringLiteral("ToolButton7"), 238, Stop);
    addSeparator(QStringLiteral("ToolButton8"), 261);
    addButton(QStringLiteral("ToolButton9"), 269, BlackUrl);
    addSeparator(QStringLiteral("ToolButton6"), 292);
    addButton(QStringLiteral("ToolButton1"), 300, AppConfig);

    ProgressPanel = new QFrame(items);
    ProgressPanel->setObjectName(QStringLiteral("ProgressPanel"));
    ProgressPanel->setGeometry(323, 0, 185, buttonHeight);
    ProgressBar = new QProgressBar(ProgressPanel);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(18, 2, 150, 17);
    ProgressBar->setOrientation(Qt::Horizontal);
    ProgressBar->setTextVisible(false);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);

    auto *fullScreenButton = addButton(QStringLiteral("ToolButton11"), 508, FullScreen);
    fullScreenButton->setCheckable(true);
    addSeparator(QStringLiteral("ToolButton12"), 531);
    ToolButton14 = addButton(QStringLiteral("ToolButton14"), 539, nullptr);
    ToolButton14->setIcon(toolBarIcon(8));
    ToolButton14->setToolTip(QStringLiteral("A propos..."));
    connect(ToolButton14, &QToolButton::clicked, this, guarded(&TMainForm::ToolButton14Click));
    addButton(QStringLiteral("ToolButton10"), 562, Exit);
}

QList<QWidget *> TMainForm::toolBarItems() const
{
    const auto *items = ToolBar1->findChild<QWidget *>(QStringLiteral("ToolBar1Items"));
    QList<QWidget *> ordered;
    for (QObject *child : items->children()) {
        if (auto *widget = qobject_cast<QWidget *>(child)) {
            ordered.append(widget);
        }
    }
    std::sort(ordered.begin(), ordered.end(),
              [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    return ordered;
}

void TMainForm::setConfigForm(TConfigForm *configForm)
{
    m_configForm = configForm;
}

TConfigForm *TMainForm::configForm() const
{
    return m_configForm;
}

QString TMainForm::welcomePagePath() const
{
    return QDir::toNativeSeparators(m_settingsLocation.readPath(QStringLiteral("welcome.htm")));
}

QString TMainForm::statusText() const
{
    return m_statusPanel->text();
}

void TMainForm::enterKioskMode()
{
    m_kiosk = true;
    showVisitorCommandsOnly();
    Image1->setCursor(Qt::ArrowCursor);
    Image1->setToolTip(QString());
    StatusBar->hide();
    FullScreen->setChecked(true);
    setWindowFlag(Qt::FramelessWindowHint, true);
    setWindowState(Qt::WindowFullScreen);
}

void TMainForm::showVisitorCommandsOnly()
{
    static const QStringList visitorItems {
        QStringLiteral("PubPanel"),     QStringLiteral("ToolButton13"),
        QStringLiteral("ToolButton2"),  QStringLiteral("ToolButton3"),
        QStringLiteral("ToolButton5"),  QStringLiteral("ToolButton4"),
        QStringLiteral("ProgressPanel")
    };
    for (QWidget *item : toolBarItems()) {
        item->setVisible(visitorItems.contains(item->objectName()));
    }
    for (QAction *command : { Stop, BlackUrl, AppConfig, FullScreen, Exit }) {
        command->setVisible(false);
        command->setEnabled(false);
    }
    // The progress closes up to the last command left, where the configuration command stood.
    ProgressPanel->move(findChild<QWidget *>(QStringLiteral("ToolButton4"))->geometry().right() + 1,
                        ProgressPanel->y());
}

bool TMainForm::closeForSystem()
{
    ErrorReport::logged([this] { FormCloseQuery(); });
    return ErrorReport::logged([this] { FormClose(); });
}

void TMainForm::FormCreate()
{
    m_walk->reset();
}

void TMainForm::FormShow()
{
    loadSettingsOrDefaults();
    m_walk->openWelcomePage(welcomePagePath());
}

void TMainForm::loadSettingsOrDefaults()
{
    m_settingsGuard.load(
        m_kiosk ? SettingsGuard::Mode::Kiosk : SettingsGuard::Mode::Ordinary, m_settingsLocation,
        *m_configForm, [](const QString &delay) { DelayConversion::toIntervalMs(delay); },
        [](const OperationError &error) { ErrorReport::show(error.message()); });
}

void TMainForm::FormCloseQuery()
{
    m_walk->halt();
}

void TMainForm::FormClose()
{
    m_settingsGuard.save(m_settingsLocation, *m_configForm);
}

void TMainForm::WebBrowserBeforeNavigate2(NavigationCause cause)
{
    m_walk->handleNavigationStarted(cause);
}

void TMainForm::WebBrowserDocumentComplete()
{
    m_walk->handleDocumentComplete();
}

void TMainForm::WebBrowserStatusTextChange(const QString &text)
{
    m_statusPaintHold->hold();
    m_statusPanel->setText(text);
}

void TMainForm::WebBrowserProgressChange(int progress, int progressMax)
{
    m_statusPaintHold->hold();
    // The bar cannot show a range below its minimum of 0: such a report leaves it idle.
    if (progressMax < 0) {
        ProgressBar->setMaximum(100);
        ProgressBar->setValue(0);
        return;
    }
    ProgressBar->setMaximum(progressMax);
    ProgressBar->setValue(progress);
}

void TMainForm::TimerTimer()
{
    m_walk->takeStep();
}

void TMainForm::PrevPageExecute()
{
    historyMove([this] { m_walk->goBack(); });
}

void TMainForm::NextPageExecute()
{
    historyMove([this] { m_walk->goForward(); });
}

void TMainForm::historyMove(const std::function<void()> &move)
{
    if (!m_kiosk) {
        move();
        return;
    }
    // A visitor who finds no page to go to needs no box to close.
    try {
        move();
    } catch (const OperationError &error) {
        qCDebug(lcMain, "Historique : %s", qUtf8Printable(error.message()));
    }
}

void TMainForm::UpdExecute()
{
    m_walk->refresh();
}

void TMainForm::StopExecute()
{
    m_walk->stop();
}

void TMainForm::BlackUrlExecute()
{
    m_walk->dropStep();
    m_configForm->appendExcludedEntry(WebBrowser->locationUrl());
    m_walk->openBaseUrl();
}

void TMainForm::ExitExecute()
{
    close();
}

void TMainForm::FullScreenExecute()
{
    m_walk->pause();
    const bool fullScreen = FullScreen->isChecked();
    StatusBar->setVisible(!fullScreen);
    if (fullScreen) {
        m_normalGeometry = normalGeometry();
    }
    m_switchingFullScreen = true;
    setWindowFlag(Qt::FramelessWindowHint, fullScreen);
    // Full screen, not maximised: a maximised window leaves the desktop's panels on screen.
    setWindowState(fullScreen ? Qt::WindowFullScreen : Qt::WindowNoState);
    // Placed before it is shown again: left to the window manager, the framed window comes back
    // shifted by its frame at every switch.
    if (!fullScreen && m_normalGeometry.isValid()) {
        setGeometry(m_normalGeometry);
    }
    show();
    m_switchingFullScreen = false;
    m_walk->restartFromBaseUrl();
}

void TMainForm::AppConfigExecute()
{
    m_configForm->exec();
}

void TMainForm::Image1Click()
{
    // A browser opened over the kiosk would stay there.
    if (m_kiosk) {
        return;
    }
    QDesktopServices::openUrl(QUrl(Defaults::makerHomePage));
}

void TMainForm::ToolButton14Click()
{
    AboutBox::show(this);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease
        && Image1->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
        guarded (&TMainForm::Image1Click)();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::placeAtFirstShow()
{
    // Outer size 870 x 600 whatever the frame, centred on the screen. A window manager tells the
    // frame only once the window is mapped: until then the frame of a classic caption is assumed.
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(outerSize - (frame.isNull() ? QSize(8, 34) : frame));
    if (const QScreen *screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        move(available.center() - QPoint(outerSize.width() / 2, outerSize.height() / 2));
    }
    if (frame.isNull()) {
        QTimer::singleShot(frameSettleMs, this, [this] {
            const QSize settled = frameGeometry().size() - geometry().size();
            if (!settled.isNull() && windowState() == Qt::WindowNoState
                && frameGeometry().size() != outerSize) {
                resize(outerSize - settled);
            }
        });
    }
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        if (!m_kiosk) {
            placeAtFirstShow();
        }
    }
    // A window restored from minimised is shown by the system, not by the program.
    if (!event->spontaneous() && !m_switchingFullScreen) {
        guarded (&TMainForm::FormShow)();
    }
}

void TMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Whatever the window manager offers a passer-by (minimise, restore, a window menu), the kiosk
    // comes back full screen. Some window managers also report a plain state while they map the
    // window, before they give it the full screen it asked for: that is put right silently.
    if (m_kiosk && event->type() == QEvent::WindowStateChange
        && windowState() != Qt::WindowFullScreen) {
        const bool leftFullScreen
            = static_cast<QWindowStateChangeEvent *>(event)->oldState() == Qt::WindowFullScreen;
        QTimer::singleShot(0, this, [this, leftFullScreen] {
            if (windowState() == Qt::WindowFullScreen) {
                return;
            }
            if (leftFullScreen) {
                qCInfo(lcMain, "Plein écran rétabli");
            }
            setWindowState(Qt::WindowFullScreen);
        });
    }
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (m_kiosk) {
        qCInfo(lcMain, "Fermeture de la fenêtre refusée : seul le système arrête la borne");
        event->ignore();
        return;
    }
    if (!ErrorReport::guarded([this] { FormCloseQuery(); })
        || !ErrorReport::guarded([this] { FormClose(); })) {
        event->ignore();
        return;
    }
    event->accept();
}

#include "moc_MainUnit.cpp"
