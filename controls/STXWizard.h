#pragma once

#include "core/WinColor.h"

#include <QWidget>

class QPainter;

// What the banner looks like; the control holds one and the painter draws from it.
struct StxWizardLook
{
    bool gradient = false;
    quint32 gradientStart = 0x00CC6633;
    quint32 gradientEnd = clWhite;
    int gradientHeight = 5;
};

// The banner's gradient is a fixed number of flat bands; their edges and colours come from
// integer arithmetic so the strip looks the same at every size and on every platform.
namespace StxGradient {

constexpr int bandCount = 63;

// Offset from the strip's left edge where band starts (band == bandCount gives the right end).
int bandOffset(int band, int stripWidth);
// One 8-bit channel of band's colour, going from `from` in the first band to `to` in the last.
int bandChannel(int band, int from, int to);

} // namespace StxGradient

// Draws the banner filling clientRect: white, the optional gradient strip along the bottom,
// then an etched edge all round. Nothing is drawn outside clientRect.
void paintStxWizard(QPainter &painter, const QRect &clientRect, const StxWizardLook &look);

// The white banner with an etched edge heading the wizard pages, with an optional thin colour
// gradient along its bottom. It only draws itself.
class TStxWizard : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool Gradient READ Gradient WRITE setGradient)
    Q_PROPERTY(quint32 GradientStart READ GradientStart WRITE setGradientStart)
    Q_PROPERTY(quint32 GradientEnd READ GradientEnd WRITE setGradientEnd)
    Q_PROPERTY(int GraduientHeight READ GraduientHeight WRITE setGraduientHeight)

public:
    explicit TStxWizard(QWidget *parent = nullptr);

    bool Gradient() const { return m_look.gradient; }
    quint32 GradientStart() const { return m_look.gradientStart; }
    quint32 GradientEnd() const { return m_look.gradientEnd; }
    int GraduientHeight() const { return m_look.gradientHeight; }

    // Each setter repaints at once when the value changes, so a shown banner is up to date
    // before the setter returns.
    void setGradient(bool gradient);
    void setGradientStart(quint32 color);
    void setGradientEnd(quint32 color);
    void setGraduientHeight(int height);

    const StxWizardLook &look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    StxWizardLook m_look;
};
