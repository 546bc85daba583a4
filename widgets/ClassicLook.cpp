/*
 * Builds the font and palette of the classic look as plain values, keeping no state.
 */
#include "ClassicLook.h"

namespace ClassicLook {

QFont font()
{
    QFont font;
    font.setFamilies({ QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                       QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                       QStringLiteral("Arimo") });
    font.setStyleHint(QFont::SansSerif);
    // A size in pixels does not change with the screen's logical DPI.
    font.setPixelSize(11);
    return font;
}

QPalette onButtonFace(QPalette palette)
{
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    return palette;
}

} // namespace ClassicLook
