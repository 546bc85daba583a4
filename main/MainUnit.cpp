/*
 * Ties the browser, the walk, the settings and the toolbar together in one window. Toolbar actions
 * and browser signals reach their handlers through guarded(), and the handlers mostly pass the
 * request on to the walk. Showing the window loads the settings and opens the welcome page;
 * closing it halts the walk, then saves. The flags m_kiosk, m_placed and m_switchingFullScreen
 * decide which of these steps a show or close event runs. setConfigForm() must be called before
 * the first show, and enterKioskMode() too if it is wanted.
 */
#include "MainUnit.h"

#include "FullScreenKeeper.h"
#include "MainLog.h"
#include "MainToolBar.h"
#include "NightCover.h"
#include "WindowPlacement.h"
#include "browser/BrowserControl.h"
#include "config/ConfigUnit.h"
#include "core/Defaults.h"
#include "core/ErrorReport.h"
#include "core/OperationError.h"
#include "walk/DelayConversion.h"
#include "walk/WalkController.h"
#include "widgets/AboutBox.h"
#include "widgets/ClassicLook.h"
#include "widgets/FlatHint.h"
#include "widgets/MemoEdit.h"
#include "widgets/PaintHold.h"
#include "widgets/PictureList.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QToolButton>

const QString TMainForm::makerHint = Defaults::makerHomePage;

namespace {

// Long enough for the engine to send a page's request after a navigation starts, short enough
// that nobody sees the status bar lag.
constexpr int statusPaintHoldMs = 100;

} // namespace

// The browser becomes a child of the window, which deletes it; the walk is only borrowed and must
// stay alive as long as the window uses it.
TMainForm::TMainForm(BrowserControl *browser, WalkController *walk, QWidget *parent)
    : QMainWindow(parent)
    , WebBrowser(browser)
    , StatusBar(new QStatusBar(this))
    , GrayImageList(new PictureList(QStringLiteral(":/icons/gray-"), 9, devicePixelRatioF()))
    , ColorImageList(new PictureList(QStringLiteral(":/icons/color-"), 9, devicePixelRatioF()))
    , m_statusPanel(new QLabel(StatusBar))
    , m_walk(walk)
    , m_placement(new WindowPlacement(this, outerSize))
    , m_nightCover(new NightCover(this))
    , m_settingsLocation(SettingsLocation::forCurrentUser(QCoreApplication::applicationDirPath()))
{
    setWindowTitle(QStringLiteral("Ternisk Flanoir"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/flanoir.svg")));
    setFont(ClassicLook::font());
    setPalette(ClassicLook::onButtonFace(palette()));
    setContextMenuPolicy(Qt::NoContextMenu);
    // The hints of the whole application take the program's colours.
    new FlatHint(this);

    // Must precede the toolbar, which copies the action pointers: built earlier, its buttons would
    // get null actions and do nothing.
    createActions();
    ToolBar1 = new MainToolBar(
        { PrevPage, NextPage, Upd, Stop, BlackUrl, AppConfig, FullScreen, Exit, toolBarIcon(8) },
        this);
    ProgressBar = ToolBar1->progressBar();
    Image1 = ToolBar1->logo();
    // A QLabel has no click signal, so eventFilter() watches for the mouse release.
    Image1->installEventFilter(this);
    connect(ToolBar1->aboutButton(), &QToolButton::clicked, this,
            guarded(&TMainForm::ToolButton14Click));
    // The toolbar is a plain QFrame, not a QToolBar, so it takes the place of the menu bar.
    setMenuWidget(ToolBar1);
    WebBrowser->setParent(this);
    // A browser without a view leaves the area blank, as a browser shows nothing before its first
    // page.
    QWidget *view = WebBrowser->widget();
    setCentralWidget(view ? view : new QWidget(this));
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFixedHeight(19);
    StatusBar->setSizeGripEnabled(true);
    // A long address must not widen the window: the panel shows what fits.
    m_statusPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The texts come from web pages (a hovered link's address): never read as markup.
    m_statusPanel->setTextFormat(Qt::PlainText);
    m_statusPanel->setMinimumWidth(1);
    StatusBar->addWidget(m_statusPanel, 1);
    setStatusBar(StatusBar);
    // Needs ProgressBar, so it can only be made once the toolbar exists.
    m_statusPaintHold = new PaintHold({ StatusBar, ProgressBar }, statusPaintHoldMs, this);

    // Black while the shop is closed, until the opening or a command walks again.
    connect(m_walk->events(), &WalkEvents::stateChanged, this,
            [this](WalkState, WalkState to) { m_nightCover->cover(to == WalkState::Closed); });
    // The guard matters here: Qt does not support exceptions that leave a slot.
    connect(WebBrowser, &BrowserControl::statusTextChanged, this,
            guarded(&TMainForm::WebBrowserStatusTextChange));
    connect(WebBrowser, &BrowserControl::progressChanged, this,
            guarded(&TMainForm::WebBrowserProgressChange));

    // Last, so that a state change caused by the reset already reaches the night cover.
    guarded (&TMainForm::FormCreate)();
}

TMainForm::~TMainForm()
{
    // The browser goes first, with its view, while the window it sends events to still exists.
    delete WebBrowser;
    // The picture lists were given no parent, so nothing else would delete them.
    delete GrayImageList;
    delete ColorImageList;
}

// The action belongs to the window. The picture is an index into both picture lists: 0 to 7 for
// the actions, 8 for the about button, hence their size of 9.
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

// The grey picture is set for Disabled too, or Qt would derive a paler one. The coloured one shows
// while the mouse is over an auto-raise button.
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

QList<QWidget *> TMainForm::toolBarItems() const
{
    return ToolBar1->items();
}

// The form is not owned. The QPointer turns null if it is deleted, but the handlers that use it do
// not test for that, so it must outlive their use.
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
    // Read later by showEvent(), which then skips the ordinary first placement, and by
    // closeEvent(), which then refuses.
    m_kiosk = true;
    ToolBar1->showVisitorCommandsOnly();
    for (QAction *command : { Stop, BlackUrl, AppConfig, FullScreen, Exit }) {
        command->setVisible(false);
        command->setEnabled(false);
    }
    StatusBar->hide();
    m_nightCover->setWholeWindow(true);
    // setChecked() does not emit triggered(), so FullScreenExecute() does not run and the walk is
    // not paused or restarted.
    FullScreen->setChecked(true);
    m_placement->startFullScreen();
    // Made before the first show, so it sees that Show event as well; the window owns it.
    new FullScreenKeeper(this);
}

// The two steps are independent, unlike in closeEvent(): a walk that fails to halt does not
// prevent the save. The kiosk flag is not consulted; setSavesSettings(false) is what skips the
// save, and the result is then true.
bool TMainForm::closeForSystem()
{
    ErrorReport::logged([this] { FormCloseQuery(); });
    return ErrorReport::logged([this] { FormClose(); });
}

void TMainForm::FormCreate()
{
    m_walk->reset();
}

// Runs again whenever the program hides and shows the window, so settings are reread then. The
// override comes after the load, or the files would win. An exception from either step leaves the
// welcome page unopened.
void TMainForm::FormShow()
{
    loadSettingsOrDefaults();
    if (m_settingsOverride) {
        m_settingsOverride(*m_configForm);
    }
    m_walk->openWelcomePage(welcomePagePath());
}

void TMainForm::loadSettingsOrDefaults()
{
    // The converted delay is dropped: the first callback serves as a check, and can only report a
    // bad delay by throwing.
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
    if (!m_savesSettings) {
        return;
    }
    m_settingsGuard.save(m_settingsLocation, *m_configForm);
}

void TMainForm::WebBrowserStatusTextChange(const QString &text)
{
    // Held before the text changes, so that the repaint it causes falls under the hold.
    m_statusPaintHold->hold();
    m_statusPanel->setText(text);
}

// With 30 of 120 the bar runs from 0 to 120 and stands at a quarter. A maximum of 0 makes
// QProgressBar show its busy animation.
void TMainForm::WebBrowserProgressChange(int progress, int progressMax)
{
    m_statusPaintHold->hold();
    // The bar cannot show a range below its minimum of 0: such a report leaves it idle.
    if (progressMax < 0) {
        ProgressBar->setMaximum(100);
        ProgressBar->setValue(0);
        return;
    }
    // The maximum goes first because QProgressBar ignores a value outside its range: going from
    // 100 to 5000, a value of 3000 set first would be lost.
    ProgressBar->setMaximum(progressMax);
    ProgressBar->setValue(progress);
}

void TMainForm::PrevPageExecute()
{
    historyMove([this] { m_walk->goBack(); });
}

void TMainForm::NextPageExecute()
{
    historyMove([this] { m_walk->goForward(); });
}

// Outside the kiosk an error passes through to the guard around the action. In the kiosk only
// OperationError is swallowed; other exceptions still reach that guard.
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

// The address is read before openBaseUrl() navigates away; afterwards it could be another page's.
void TMainForm::BlackUrlExecute()
{
    m_walk->dropStep();
    m_configForm->appendExcludedEntry(WebBrowser->locationUrl());
    m_walk->openBaseUrl();
}

void TMainForm::ExitExecute()
{
    // Goes through closeEvent(), so the walk is halted and the settings saved as with the window's
    // own close button.
    close();
}

void TMainForm::FullScreenExecute()
{
    m_walk->pause();
    const bool fullScreen = FullScreen->isChecked();
    StatusBar->setVisible(!fullScreen);
    // Without the flag, the show caused by the switch would run FormShow(), which rereads the
    // settings and opens the welcome page.
    m_switchingFullScreen = true;
    m_placement->switchFullScreen(fullScreen);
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
    // The release must fall inside the logo, so dragging off it cancels the click. The button is
    // not tested: a right click counts too.
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease
        && Image1->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
        guarded (&TMainForm::Image1Click)();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Placement happens once; later shows keep the position the user chose.
    if (!m_placed) {
        m_placed = true;
        if (!m_kiosk) {
            m_placement->placeAtFirstShow();
        }
    }
    // A window restored from minimised is shown by the system, not by the program.
    if (!event->spontaneous() && !m_switchingFullScreen) {
        guarded (&TMainForm::FormShow)();
    }
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (m_kiosk) {
        qCInfo(lcMain, "Fermeture de la fenêtre refusée : seul le système arrête la borne");
        event->ignore();
        return;
    }
    // The || stops at the first failure: settings are saved only once the walk has halted. A
    // failed save keeps the window open, with the walk already halted.
    if (!ErrorReport::guarded([this] { FormCloseQuery(); })
        || !ErrorReport::guarded([this] { FormClose(); })) {
        event->ignore();
        return;
    }
    event->accept();
}

#include "moc_MainUnit.cpp"
