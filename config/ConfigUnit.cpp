#include "ConfigUnit.h"

#include "controls/STXWizard.h"
#include "core/Defaults.h"
#include "core/ErrorReport.h"
#include "walk/WalkController.h"
#include "widgets/ClassicLook.h"
#include "widgets/MemoEdit.h"
#include "widgets/OneLineEdit.h"
#include "widgets/SvgPicture.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHideEvent>
#include <QLabel>
#include <QShowEvent>
#include <QTabWidget>
#include <algorithm>
#include <iterator>
#include <limits>

namespace {

constexpr int clientWidth = 433;
constexpr int clientHeight = 314;
constexpr int iconSize = 32;
// Narrower than this, a stand-in font gets hard to read: better let a label clip.
constexpr int minimumStretch = 70;

// Only the weight is set: family and size still come from the dialog.
void setBold(QWidget *widget)
{
    QFont bold;
    bold.setBold(true);
    widget->setFont(bold);
}

// Labels draw their text from the top-left corner, wrapped or not, whatever their height.
QLabel *makeLabel(QWidget *parent, const QString &text, QRect geometry)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(geometry);
    return label;
}

bool textFits(const QLabel *label)
{
    if (label->wordWrap()) {
        return label->heightForWidth(label->width()) <= label->height();
    }
    return QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width();
}

void setWhiteBackground(QWidget *widget, QPalette::ColorRole role)
{
    QPalette palette = widget->palette();
    palette.setColor(role, Qt::white);
    widget->setPalette(palette);
    if (role == QPalette::Window) {
        widget->setAutoFillBackground(true);
    }
}

void setUpLineEdit(OneLineEdit *edit, QRect geometry)
{
    edit->setGeometry(geometry);
    // The field holds whatever the settings files hold, however long.
    edit->setMaxLength(std::numeric_limits<int>::max());
    setWhiteBackground(edit, QPalette::Base);
}

void setUpMemo(MemoEdit *memo, QRect geometry)
{
    memo->setGeometry(geometry);
    setWhiteBackground(memo, QPalette::Base);
}

} // namespace

TConfigForm::TConfigForm(QWidget *mainWindow, WalkController *walk)
    : QDialog(mainWindow,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
    , PageControl(new QTabWidget(this))
    , TabSheet1(new QWidget)
    , TabSheet3(new QWidget)
    , Label1(makeLabel(TabSheet1,
                       QStringLiteral("Autoriser la navigation vers des documents de ces types :"),
                       QRect(8, 48, 329, 13)))
    , TypeMemo(new MemoEdit(TabSheet1))
    , Label2(makeLabel(TabSheet1, QStringLiteral("Durée entre deux changements de page :"),
                       QRect(8, 152, 236, 13)))
    , TimerEdit(new OneLineEdit(TabSheet1))
    , SecLabel(makeLabel(TabSheet1, QStringLiteral("seconde(s)."), QRect(320, 180, 55, 13)))
    , BlackMemo(new MemoEdit(TabSheet3))
    , StxWizard1(new TStxWizard(this))
    , Label12(new QLabel(QStringLiteral("Ternisk Flanoir..."), this))
    , StaticText1(makeLabel(this, QStringLiteral("Configuration du module Flanoir"),
                            QRect(64, 20, 361, 31)))
    , Image1(new QLabel(this))
    , StaticText2(makeLabel(TabSheet3,
                            QStringLiteral("Les U.R.L. commencant par les chaînes ci-dessous "
                                           "seront exclues de la navigation automatique "
                                           "(Attention à la case [Majuscules - minuscules]) :"),
                            QRect(8, 8, 393, 29)))
    , Label11(makeLabel(TabSheet1, QStringLiteral("U.R.L. de base :"), QRect(8, 12, 95, 13)))
    , BaseUrlEdit(new OneLineEdit(TabSheet1))
    , m_mainWindow(mainWindow)
    , m_walk(walk)
{
    setWindowTitle(QStringLiteral("Configuration"));
    setFixedSize(clientWidth, clientHeight);
    setSizeGripEnabled(false);

    PageControl->setGeometry(8, 64, 417, 241);
    PageControl->setUsesScrollButtons(false);
    PageControl->setElideMode(Qt::ElideNone);
    PageControl->addTab(TabSheet1, QStringLiteral("Navigation automatique"));
    PageControl->addTab(TabSheet3, QStringLiteral("Pages à ignorer"));
    PageControl->setCurrentWidget(TabSheet1);

    setFont(ClassicLook::font());
    setPalette(ClassicLook::onButtonFace(palette()));

    // The banner goes beneath the title, the icon and the subtitle drawn over it.
    StxWizard1->setGeometry(0, 0, clientWidth, 57);
    StxWizard1->setGradient(true);
    StxWizard1->setGradientStart(0x00B58112);
    StxWizard1->lower();

    for (QLabel *label : { Label12, Label11, Label1, Label2 }) {
        setBold(label);
    }
    StaticText2->setWordWrap(true);
    narrowFontToFit();

    Label12->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label12->setGeometry(48, 4, Label12->sizeHint().width(), 13);
    setWhiteBackground(Label12, QPalette::Window);
    setWhiteBackground(StaticText1, QPalette::Window);

    Image1->setGeometry(10, 10, 33, 33);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setScaledContents(false);

    setUpLineEdit(BaseUrlEdit, QRect(112, 8, 265, 21));
    setUpMemo(TypeMemo, QRect(32, 72, 345, 65));
    setUpLineEdit(TimerEdit, QRect(32, 176, 281, 21));
    setUpMemo(BlackMemo, QRect(32, 40, 337, 161));

    setTabOrder(BaseUrlEdit, TypeMemo);
    setTabOrder(TypeMemo, TimerEdit);

    BaseUrlEdit->setText(Defaults::baseUrl);
    TimerEdit->setText(Defaults::delay);
    TypeMemo->setText(Defaults::allowedTypes);
    BlackMemo->setText(Defaults::excludedPrefixes);

    ErrorReport::guarded([this] { FormCreate(); });
}

QString TConfigForm::baseUrlText() const
{
    return BaseUrlEdit->text();
}

void TConfigForm::setBaseUrlText(const QString &text)
{
    BaseUrlEdit->setText(text);
}

QString TConfigForm::delayText() const
{
    return TimerEdit->text();
}

void TConfigForm::setDelayText(const QString &text)
{
    TimerEdit->setText(text);
}

QString TConfigForm::typesText() const
{
    return TypeMemo->text();
}

void TConfigForm::setTypesText(const QString &text)
{
    TypeMemo->setText(text);
}

QString TConfigForm::excludedText() const
{
    return BlackMemo->text();
}

void TConfigForm::setExcludedText(const QString &text)
{
    BlackMemo->setText(text);
}

void TConfigForm::FormCreate()
{
    // Drawn from the same picture as the window and desktop icons, at the size those show it.
    Image1->setPixmap(SvgPicture::render(QStringLiteral(":/icons/flanoir.svg"),
                                         QSize(iconSize, iconSize), devicePixelRatioF()));
}

void TConfigForm::FormShow()
{
    m_walk->pause();
    if (!m_shownBefore) {
        centerOnMainWindow();
        m_shownBefore = true;
    }
}

void TConfigForm::FormClose()
{
    m_walk->applySettings();
}

void TConfigForm::FormHide()
{
    m_walk->resume();
}

void TConfigForm::reject() { }

void TConfigForm::showEvent(QShowEvent *event)
{
    // Spontaneous shows are the main window coming back from the taskbar, not an opening.
    if (!event->spontaneous()) {
        ErrorReport::guarded([this] { FormShow(); });
    }
    QDialog::showEvent(event);
}

void TConfigForm::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous()) {
        ErrorReport::guarded([this] { FormHide(); });
    }
    QDialog::hideEvent(event);
}

void TConfigForm::closeEvent(QCloseEvent *event)
{
    if (!isVisible()) {
        event->accept();
        return;
    }
    if (!ErrorReport::guarded([this] { FormClose(); })) {
        event->ignore();
        return;
    }
    // Ends exec() and hides; a close event that comes back from there is swallowed by QDialog.
    QDialog::done(QDialog::Rejected);
    event->accept();
}

// The labels were sized for MS Sans Serif, narrower than most fonts that stand in for it. Rather
// than clip their texts at those sizes, the stand-in is narrowed just enough for all to fit.
void TConfigForm::narrowFontToFit()
{
    const QLabel *labels[] = { Label11, Label1, Label2, SecLabel, StaticText1, StaticText2 };
    const auto allFit
        = [&labels] { return std::all_of(std::begin(labels), std::end(labels), textFits); };
    QFont narrowed = font();
    int stretch = QFont::Unstretched;
    while (!allFit() && stretch > minimumStretch) {
        --stretch;
        narrowed.setStretch(stretch);
        setFont(narrowed);
    }
}

void TConfigForm::centerOnMainWindow()
{
    if (!m_mainWindow) {
        return;
    }
    const QRect mainFrame = m_mainWindow->frameGeometry();
    QSize outerSize = frameGeometry().size();
    if (outerSize == size()) {
        // The window manager frames a window only once it is mapped: until then, count on the
        // frame it gave the main window.
        const QRect mainClient = m_mainWindow->geometry();
        outerSize += QSize(mainFrame.width() - mainClient.width(),
                           mainFrame.height() - mainClient.height());
    }
    const int left = mainFrame.left() + (mainFrame.width() - outerSize.width()) / 2;
    const int top = mainFrame.top() + (mainFrame.height() - outerSize.height()) / 2;
    move(qMax(left, 0), qMax(top, 0));
}

#include "moc_ConfigUnit.cpp"
