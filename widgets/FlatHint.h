#pragma once

#include "core/Clock.h"
#include "core/WinColor.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <limits>
#include <memory>

class QFont;
class QPainter;
class QWidget;

// The program's own hints: a flat box with a coloured strip whose arrow points at the mouse
// pointer. While a FlatHint exists, every widget hint (QWidget::toolTip, so also the toolbar
// buttons' action hints) shows in this style with the program's own delays, and the system
// tooltip stays away. Widgets with no toolTip of their own (item views showing per-item hints)
// keep the system tooltip.
class FlatHint : public QObject
{
    Q_OBJECT

public:
    // The corner of the box nearest the pointer: the arrow strip runs down that side and the
    // arrow sits at that end, pointing out of the corner.
    enum class ArrowSide { TopLeft, TopRight, BottomLeft, BottomRight };

    struct Placement
    {
        QRect rect;
        ArrowSide side;
    };

    static constexpr quint32 colorBackground = winRgb(247, 246, 238);
    static constexpr quint32 colorBorder = winRgb(18, 129, 181);
    static constexpr quint32 colorArrowBackground = winRgb(18, 129, 181);
    static constexpr quint32 colorArrow = winRgb(247, 246, 238);
    static constexpr quint32 colorText = winRgb(18, 129, 181);

    static constexpr int maxHintWidth = 200;
    static constexpr int arrowStripWidth = 12;
    // Milliseconds: resting on an item, moving on from a hint to the next item, showing a hint.
    static constexpr int initialDelay = 500;
    static constexpr int reshowDelay = 25;
    static constexpr int hideDelay = 5000;
    // How long after leaving a shown hint the next item still gets the short delay, so gaps
    // between toolbar buttons do not bring back the long wait.
    static constexpr int reshowWindow = 1000;

    // Takes over the application's hints until destroyed, its delays counted on the steady clock.
    explicit FlatHint(QObject *parent = nullptr);
    // The same, its delays counted on the given clock, which must outlive it.
    explicit FlatHint(Clock &clock, QObject *parent = nullptr);
    ~FlatHint() override;

    static QFont hintFont();
    // The whole box for this text: at most maxHintWidth wide, wrapped at word breaks (a word
    // longer than a line is broken where it must).
    static QSize hintSize(const QString &text);
    static void paintHint(QPainter &painter, const QRect &rect, const QString &text,
                          ArrowSide side);
    // Beside the pointer, below and to the right where the screen allows, flipped otherwise.
    static Placement placeHint(const QPoint &pointer, const QSize &size, const QRect &screen);

    bool isHintVisible() const;
    QString shownText() const;
    QWidget *hintWindow() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pointerOver(QWidget *target, const QPoint &globalPos);
    void showPendingHint();
    void hideHint();
    void dismiss();

    Clock &m_clock;
    std::unique_ptr<QWidget> m_window;
    QPointer<QWidget> m_target;
    QPoint m_pointer;
    QString m_shownText;
    std::unique_ptr<Clock::Alarm> m_showAlarm;
    std::unique_ptr<Clock::Alarm> m_hideAlarm;
    // Until then, on the clock, the next item gets the short delay.
    qint64 m_quickReshowUntil = std::numeric_limits<qint64>::min();
    quint64 m_lastMoveTimestamp = 0;
    QPoint m_lastMovePos;
};
