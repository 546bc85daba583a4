/*
 * Shows the widgets' toolTip texts in the program's own flat boxes, each with an arrow in the
 * corner nearest the pointer, in place of the system tooltips. A filter on the application follows
 * the mouse and gives pointerOver() the widget whose hint applies; that starts the show alarm, and
 * showPendingHint() then measures, places and shows the box until the hide alarm, a click, a key
 * or the pointer's leaving takes it down. m_target is the widget last pointed at, kept even after
 * its hint has gone so that the hint does not come straight back. Measuring and painting use the
 * same font, margins and line layout and must change together.
 */
#include "FlatHint.h"

#include "ClassicLook.h"
#include "widgets/SystemColors.h"

#include <QApplication>
#include <QFont>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QScreen>
#include <QTextLayout>
#include <QToolTip>
#include <QWidget>
#include <cmath>

namespace {

constexpr int borderWidth = 1;
constexpr int textMarginX = 4;
constexpr int textMarginY = 2;
constexpr int arrowSize = 7;
constexpr int arrowMargin = 2;
// What the border, the arrow strip and the margins leave of the widest box: the borders and
// margins take 10 pixels besides the strip. hintSize() adds the same amounts back, so the widest
// text fills maxHintWidth exactly.
constexpr int maxTextWidth
    = FlatHint::maxHintWidth - 2 * borderWidth - FlatHint::arrowStripWidth - 2 * textMarginX;
// Comes to 15 pixels: 2 of border, 4 of margins round the arrow, 7 of arrow and 2 to spare.
constexpr int minHintHeight = 2 * borderWidth + 2 * arrowMargin + arrowSize + 2;
// The box starts this far below the pointer so the cursor shape does not cover its text.
constexpr int pointerClearance = 20;
// Above the pointer a small gap is enough, since the usual arrow cursor hangs below its hot spot.
constexpr int pointerGapAbove = 2;

bool arrowOnLeft(FlatHint::ArrowSide side)
{
    return side == FlatHint::ArrowSide::TopLeft || side == FlatHint::ArrowSide::BottomLeft;
}

bool arrowAtTop(FlatHint::ArrowSide side)
{
    return side == FlatHint::ArrowSide::TopLeft || side == FlatHint::ArrowSide::TopRight;
}

// Hints come with Windows or Unix line ends; QTextLayout breaks lines only at its own separator.
QString withLineSeparators(const QString &text)
{
    QString lines = text;
    // The pairs go first: "a\r\nb" becomes "a\nb" and then one separator. Replacing "\n" alone
    // would leave a stray "\r" at the end of each line.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return lines;
}

// Sizing and painting share this layout so the box always fits what is drawn in it.
QSize layOutText(QTextLayout &layout)
{
    QTextOption option(Qt::AlignLeft);
    // A word longer than the line, such as a file path, is broken inside rather than running out
    // of the box.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal width = 0;
    qreal height = 0;
    // createLine() gives an invalid line once the text is used up. Each line is placed below the
    // heights added up so far, and the widest natural width is kept, so a short hint gets a narrow
    // box.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(maxTextWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = qMax(width, line.naturalTextWidth());
    }
    layout.endLayout();
    // Rounded up so that no fraction of a pixel is cut off: 57.2 by 26.4 gives 58 by 27.
    return QSize(qMin(int(std::ceil(width)), maxTextWidth), int(std::ceil(height)));
}

// The owning QWidget toolTip that a hint request on this widget resolves to, the way
// QWidget passes an unanswered hint request on to its parent, never beyond its window.
QWidget *hintTarget(QWidget *widget)
{
    // A window is itself tested before the walk ends, so a dialog's own toolTip counts but not
    // that of the window that owns it. A null widget gives null.
    for (QWidget *candidate = widget; candidate != nullptr;
         candidate = candidate->isWindow() ? nullptr : candidate->parentWidget()) {
        if (!candidate->toolTip().isEmpty()) {
            return candidate;
        }
    }
    return nullptr;
}

// As with the system tooltips: no hints over windows of an application in the background.
bool showsHintsFor(QWidget *target)
{
    // Goes from the target's window up through its owners: a tool window shows hints while its
    // main window is active, but a main window shows none while a dialog it owns is the active
    // one, unless the attribute is set on the way.
    for (QWidget *window = target->window(); window != nullptr;
         window = window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr) {
        if (window->isActiveWindow() || window->testAttribute(Qt::WA_AlwaysShowToolTips)) {
            return true;
        }
    }
    return false;
}

// Draws whatever setHint() stored last, over its whole area; the caller gives it the size that
// hintSize() found. It lets input through and takes no focus, so the widget under it goes on
// receiving the mouse.
class HintWindow : public QWidget
{
public:
    HintWindow()
        : QWidget(nullptr,
                  Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
                      | Qt::WindowDoesNotAcceptFocus)
    {
        // If showing the box made it active, the target's window would lose its activation, on
        // which showsHintsFor() depends.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("flatHintWindow"));
    }

    void setHint(const QString &text, FlatHint::ArrowSide side)
    {
        m_text = text;
        m_side = side;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        FlatHint::paintHint(painter, rect(), m_text, m_side);
    }

private:
    QString m_text;
    FlatHint::ArrowSide m_side = FlatHint::ArrowSide::TopLeft;
};

} // namespace

FlatHint::FlatHint(QObject *parent)
    : FlatHint(Clock::steady(), parent)
{ }

// Both alarms and the times read in pointerOver() come from the same clock, so the clock given
// here governs every delay.
FlatHint::FlatHint(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_window(std::make_unique<HintWindow>())
    , m_showAlarm(clock.makeAlarm([this] { showPendingHint(); }))
    , m_hideAlarm(clock.makeAlarm([this] { hideHint(); }))
{
    // Takes down a system tooltip already on the screen; the filter only keeps new ones from
    // opening. The application object must exist by now, and filtering on it reaches every widget
    // without registering any.
    QToolTip::hideText();
    QCoreApplication::instance()->installEventFilter(this);
}

FlatHint::~FlatHint()
{
    // The application may have gone first, and instance() is then null.
    if (QCoreApplication *application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
}

QFont FlatHint::hintFont()
{
    QFont font = ClassicLook::font();
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

QSize FlatHint::hintSize(const QString &text)
{
    QTextLayout layout(withLineSeparators(text), hintFont());
    const QSize textSize = layOutText(layout);
    const int width = textSize.width() + 2 * borderWidth + arrowStripWidth + 2 * textMarginX;
    const int height = textSize.height() + 2 * borderWidth + 2 * textMarginY;
    return QSize(qMin(width, maxHintWidth), qMax(height, minHintHeight));
}

void FlatHint::paintHint(QPainter &painter, const QRect &rect, const QString &text, ArrowSide side)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The whole box is filled with the border colour and the inside painted over it, which leaves
    // a frame one pixel wide.
    painter.fillRect(rect, colorToRgb(colorBorder));
    const QRect inner = rect.adjusted(borderWidth, borderWidth, -borderWidth, -borderWidth);
    painter.fillRect(inner, colorToRgb(colorBackground));

    const bool left = arrowOnLeft(side);
    const bool top = arrowAtTop(side);
    // QRect::right() is the last pixel inside, hence the + 1: with an inside ending at 100, a
    // strip 10 wide starts at 91 and ends at 100.
    const QRect strip(left ? inner.left() : inner.right() - arrowStripWidth + 1, inner.top(),
                      arrowStripWidth, inner.height());
    painter.fillRect(strip, colorToRgb(colorArrowBackground));

    // A right-angled triangle filling the strip's corner nearest the pointer reads as an arrow
    // pointing out of that corner.
    const int cornerX = left ? strip.left() + arrowMargin : strip.right() - arrowMargin;
    const int cornerY = top ? strip.top() + arrowMargin : strip.bottom() - arrowMargin;
    // The steps lead from the corner into the strip. In a box at (0, 0) with the arrow at the top
    // left, the corner is (3, 3) and the other points are (10, 3) and (3, 10); at the bottom right
    // both steps are -7.
    const int stepX = left ? arrowSize : -arrowSize;
    const int stepY = top ? arrowSize : -arrowSize;
    const QPolygon arrow({ QPoint(cornerX, cornerY), QPoint(cornerX + stepX, cornerY),
                           QPoint(cornerX, cornerY + stepY) });
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorToRgb(colorArrow));
    painter.drawPolygon(arrow);

    const QRect textArea
        = inner.adjusted(left ? arrowStripWidth + textMarginX : textMarginX, textMarginY,
                         left ? -textMarginX : -(arrowStripWidth + textMarginX), -textMarginY);
    QTextLayout layout(withLineSeparators(text), hintFont(), painter.device());
    const QSize textSize = layOutText(layout);
    // Centres a text lower than its area: 13 in 20 starts 3 pixels down. One that is too tall
    // starts at the top, so its first lines show and the clip cuts the end.
    const int centring = qMax(0, (textArea.height() - textSize.height()) / 2);
    painter.setPen(colorToRgb(colorText));
    painter.setClipRect(textArea);
    layout.draw(&painter, QPointF(textArea.left(), textArea.top() + centring));
    painter.restore();
}

FlatHint::Placement FlatHint::placeHint(const QPoint &pointer, const QSize &size,
                                        const QRect &screen)
{
    // The box hangs below and to the right of the pointer unless it would leave the screen there.
    // On a screen of 1920 by 1080 with the pointer at (1900, 1070), a box of 100 by 19 would end
    // at 1999 and 1108, so it is moved to end at 1900 and 1068, with its arrow at the bottom
    // right.
    QRect rect(QPoint(pointer.x(), pointer.y() + pointerClearance), size);
    bool left = true;
    bool top = true;
    if (rect.right() > screen.right()) {
        rect.moveRight(pointer.x());
        left = false;
    }
    if (rect.bottom() > screen.bottom()) {
        rect.moveBottom(pointer.y() - pointerGapAbove);
        top = false;
    }
    // A box wider or taller than the room on either side still stays on the screen.
    if (rect.left() < screen.left()) {
        rect.moveLeft(screen.left());
    }
    if (rect.top() < screen.top()) {
        rect.moveTop(screen.top());
    }
    // The side follows the flips alone: a box pushed back onto the screen afterwards keeps the
    // arrow it had.
    const ArrowSide side = top ? (left ? ArrowSide::TopLeft : ArrowSide::TopRight)
                               : (left ? ArrowSide::BottomLeft : ArrowSide::BottomRight);
    return { rect, side };
}

bool FlatHint::isHintVisible() const
{
    return m_window->isVisible();
}

QString FlatHint::shownText() const
{
    return isHintVisible() ? m_shownText : QString();
}

QWidget *FlatHint::hintWindow() const
{
    return m_window.get();
}

// Only a tooltip request that one of our hints answers is swallowed; every other event goes on to
// its receiver, the clicks and keys that dismiss a hint included.
bool FlatHint::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto *move = static_cast<QMouseEvent *>(event);
        // Moves with a button held are drags and leave the hint state as it is.
        if (widget == nullptr || widget == m_window.get() || move->buttons() != Qt::NoButton) {
            break;
        }
        // A move nobody takes is offered to each parent in turn; only the first offer, to the
        // widget actually under the pointer, says where the pointer is.
        const QPoint globalPos = move->globalPosition().toPoint();
        if (move->timestamp() == m_lastMoveTimestamp && globalPos == m_lastMovePos) {
            break;
        }
        m_lastMoveTimestamp = move->timestamp();
        m_lastMovePos = globalPos;
        pointerOver(hintTarget(widget), globalPos);
        break;
    }
    case QEvent::Leave:
        // No mouse move follows when the pointer goes out of the program's windows, so leaving the
        // target counts as pointing at nothing.
        if (widget != nullptr && widget == m_target) {
            pointerOver(nullptr, m_pointer);
        }
        break;
    case QEvent::Hide:
        // Clearing m_target makes the widget count as new when it is shown again; the pending
        // alarm is stopped so that it opens nothing for a hidden widget.
        if (widget != nullptr && widget == m_target) {
            hideHint();
            m_showAlarm->stop();
            m_target = nullptr;
        }
        break;
    case QEvent::ToolTip:
        // Ours are timed and drawn by us; the system tooltip would only show on top of them.
        if (widget != nullptr && hintTarget(widget) != nullptr) {
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        dismiss();
        break;
    case QEvent::ApplicationDeactivate:
        dismiss();
        // Unlike a click, which leaves the target quiet, this forgets it: back in the program, the
        // same widget can show its hint again.
        m_target = nullptr;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FlatHint::pointerOver(QWidget *target, const QPoint &globalPos)
{
    // Kept up to date even while the target stays the same: the alarm is not restarted, and the
    // hint opens where the pointer is when it fires.
    m_pointer = globalPos;
    if (target == m_target) {
        return;
    }
    // The short delay applies while a hint is up or within reshowWindow of the pointer's leaving
    // one: if that happens at 5000 ms, a target reached before 5000 + reshowWindow gets
    // reshowDelay, a later one initialDelay.
    bool quick = m_clock.nowMs() < m_quickReshowUntil;
    if (isHintVisible()) {
        hideHint();
        quick = true;
        m_quickReshowUntil = m_clock.nowMs() + reshowWindow;
    }
    m_target = target;
    m_showAlarm->stop();
    if (target != nullptr) {
        m_showAlarm->start(quick ? reshowDelay : initialDelay);
    }
}

void FlatHint::showPendingHint()
{
    // Everything is tested again, since the target may have been hidden, its window left or its
    // text changed during the delay. If nothing is shown, m_target stays, so there is no second
    // try until the pointer leaves the widget.
    QWidget *target = m_target;
    if (target == nullptr || !target->isVisible() || !showsHintsFor(target)) {
        return;
    }
    const QString text = target->toolTip();
    if (text.isEmpty()) {
        return;
    }
    // No screen holds a point that falls in a gap between monitors; the target's own screen then
    // serves. The available area keeps the box clear of task bars.
    QScreen *screen = QGuiApplication::screenAt(m_pointer);
    if (screen == nullptr) {
        screen = target->screen();
    }
    const Placement placement = placeHint(m_pointer, hintSize(text), screen->availableGeometry());
    static_cast<HintWindow *>(m_window.get())->setHint(text, placement.side);
    // Text and place are set before show(), so the box never appears with the last hint's.
    m_window->setGeometry(placement.rect);
    m_shownText = text;
    m_window->show();
    m_hideAlarm->start(hideDelay);
}

// Does no harm when no hint is up. It leaves the show alarm alone: callers that want no new hint
// stop that themselves.
void FlatHint::hideHint()
{
    m_hideAlarm->stop();
    m_shownText.clear();
    m_window->hide();
}

// The item under the pointer keeps quiet until the pointer moves on to another.
void FlatHint::dismiss()
{
    m_showAlarm->stop();
    if (isHintVisible()) {
        hideHint();
    }
    // No time is earlier than this value, so the next hint waits the full initialDelay.
    m_quickReshowUntil = std::numeric_limits<qint64>::min();
}

#include "moc_FlatHint.cpp"
