/*
 * Paints a white banner with an optional banded gradient along the bottom and a two-pixel etched
 * edge. paintStxWizard() works from a rectangle and a look alone, layering white, then gradient,
 * then rings, so later layers cover earlier ones. The widget keeps its look in m_look; a setter
 * that changes it repaints, and paintEvent() hands the look to that function.
 */
#include "controls/STXWizard.h"

#include "widgets/SystemColors.h"

#include <QPainter>

namespace StxGradient {

// A band ends where the next one starts, so the strip has no gaps. At a width of 126 each band is
// 2 pixels wide, and band 63 gives 126, the right end.
int bandOffset(int band, int stripWidth)
{
    return mulDiv(band, stripWidth, bandCount);
}

// Divides by 62, not 63, so that the last band reaches `to` exactly: from 51 to 255, band 0 gives
// 51, band 31 gives 153 and band 62 gives 255.
int bandChannel(int band, int from, int to)
{
    return (from + mulDiv(band, to - from, bandCount - 1)) & 0xFF;
}

} // namespace StxGradient

namespace {

// Edges are exclusive on the right and bottom, as the strip and ring arithmetic counts them.
struct Edges
{
    int left;
    int top;
    int right;
    int bottom;

    bool isEmpty() const { return right <= left || bottom <= top; }
};

void fillEdges(QPainter &painter, const Edges &edges, const QColor &color)
{
    // A strip narrower than 63 pixels leaves some bands without width; they are skipped here.
    if (!edges.isEmpty()) {
        painter.fillRect(
            QRect(edges.left, edges.top, edges.right - edges.left, edges.bottom - edges.top),
            color);
    }
}

void paintGradient(QPainter &painter, const Edges &strip, const QColor &start, const QColor &end)
{
    const int width = strip.right - strip.left;
    for (int band = 0; band < StxGradient::bandCount; ++band) {
        const QColor color(StxGradient::bandChannel(band, start.red(), end.red()),
                           StxGradient::bandChannel(band, start.green(), end.green()),
                           StxGradient::bandChannel(band, start.blue(), end.blue()));
        fillEdges(painter,
                  { strip.left + StxGradient::bandOffset(band, width), strip.top,
                    strip.left + StxGradient::bandOffset(band + 1, width), strip.bottom },
                  color);
    }
}

// One pixel wide. The bottom and right lines go last and over the full ring, so the bottom-left
// and top-right corners take their colour.
void paintRing(QPainter &painter, const Edges &ring, const QColor &topLeft,
               const QColor &bottomRight)
{
    // A client one or two pixels wide or high leaves no room for the inner ring, which then
    // arrives here empty.
    if (ring.isEmpty()) {
        return;
    }
    fillEdges(painter, { ring.left, ring.top, ring.right, ring.top + 1 }, topLeft);
    fillEdges(painter, { ring.left, ring.top, ring.left + 1, ring.bottom }, topLeft);
    fillEdges(painter, { ring.left, ring.bottom - 1, ring.right, ring.bottom }, bottomRight);
    fillEdges(painter, { ring.right - 1, ring.top, ring.right, ring.bottom }, bottomRight);
}

} // namespace

void paintStxWizard(QPainter &painter, const QRect &clientRect, const StxWizardLook &look)
{
    // Built from width and height because QRect::right() and bottom() name the last pixel inside,
    // one less than the exclusive edge needed here.
    const Edges client { clientRect.x(), clientRect.y(), clientRect.x() + clientRect.width(),
                         clientRect.y() + clientRect.height() };
    if (client.isEmpty()) {
        return;
    }
    fillEdges(painter, client, Qt::white);

    // A negative height inverts the strip, which leaves nothing to fill; a height beyond the
    // client is cut at its top.
    if (look.gradient && look.gradientHeight > 0) {
        // In a client 57 high, a height of 5 puts the strip's top at 52; a height of 80 would give
        // -23 and is held at 0.
        const Edges strip { client.left, qMax(client.top, client.bottom - look.gradientHeight),
                            client.right, client.bottom };
        paintGradient(painter, strip, colorToRgb(look.gradientStart), colorToRgb(look.gradientEnd));
    }

    // Etched: a sunken outer ring around a raised inner one.
    const QColor shadow = colorToRgb(clBtnShadow);
    const QColor highlight = colorToRgb(clBtnHighlight);
    // The rings are drawn after the strip and cover its outermost two pixels, so a gradient height
    // of 5 shows 3 rows.
    paintRing(painter, client, shadow, highlight);
    paintRing(painter, { client.left + 1, client.top + 1, client.right - 1, client.bottom - 1 },
              highlight, shadow);
}

TStxWizard::TStxWizard(QWidget *parent)
    : QWidget(parent)
{ }

void TStxWizard::setGradient(bool gradient)
{
    // An unchanged value returns early, which spares an immediate repaint.
    if (gradient == m_look.gradient) {
        return;
    }
    m_look.gradient = gradient;
    repaint();
}

void TStxWizard::setGradientStart(quint32 color)
{
    if (color == m_look.gradientStart) {
        return;
    }
    m_look.gradientStart = color;
    repaint();
}

void TStxWizard::setGradientEnd(quint32 color)
{
    if (color == m_look.gradientEnd) {
        return;
    }
    m_look.gradientEnd = color;
    repaint();
}

void TStxWizard::setGraduientHeight(int height)
{
    if (height == m_look.gradientHeight) {
        return;
    }
    m_look.gradientHeight = height;
    repaint();
}

void TStxWizard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintStxWizard(painter, rect(), look());
}

#include "moc_STXWizard.cpp"
