#include "widgets/SystemColors.h"

#include <QApplication>
#include <QPalette>
#include <iterator>

namespace {

struct PaletteEntry
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// Indexed by the system colour index. The palette is the one source on every desktop, so a
// colour scheme change that reaches the palette reaches the controls too.
constexpr PaletteEntry paletteEntries[] = {
    { QPalette::Active, QPalette::Button }, // scroll bar
    { QPalette::Active, QPalette::Window }, // desktop background
    { QPalette::Active, QPalette::Highlight }, // active caption
    { QPalette::Inactive, QPalette::Highlight }, // inactive caption
    { QPalette::Active, QPalette::Window }, // menu
    { QPalette::Active, QPalette::Base }, // window
    { QPalette::Active, QPalette::Shadow }, // window frame
    { QPalette::Active, QPalette::WindowText }, // menu text
    { QPalette::Active, QPalette::Text }, // window text
    { QPalette::Active, QPalette::HighlightedText }, // caption text
    { QPalette::Active, QPalette::Button }, // active border
    { QPalette::Active, QPalette::Button }, // inactive border
    { QPalette::Active, QPalette::Mid }, // application workspace
    { QPalette::Active, QPalette::Highlight }, // highlight
    { QPalette::Active, QPalette::HighlightedText }, // highlight text
    { QPalette::Active, QPalette::Button }, // button face
    { QPalette::Active, QPalette::Dark }, // button shadow
    { QPalette::Disabled, QPalette::Text }, // grey text
    { QPalette::Active, QPalette::ButtonText }, // button text
    { QPalette::Inactive, QPalette::HighlightedText }, // inactive caption text
    { QPalette::Active, QPalette::Light }, // button highlight
    { QPalette::Active, QPalette::Shadow }, // 3D dark shadow
    { QPalette::Active, QPalette::Midlight }, // 3D light
    { QPalette::Active, QPalette::ToolTipText }, // tooltip text
    { QPalette::Active, QPalette::ToolTipBase }, // tooltip background
    { QPalette::Active, QPalette::NoRole }, // unused slot
    { QPalette::Active, QPalette::Link }, // hot-tracked item
    { QPalette::Active, QPalette::Highlight }, // active caption gradient
    { QPalette::Inactive, QPalette::Highlight }, // inactive caption gradient
    { QPalette::Active, QPalette::Highlight }, // menu highlight
    { QPalette::Active, QPalette::Window }, // menu bar
};

} // namespace

QColor colorToRgb(quint32 value)
{
    if (!isSystemColor(value)) {
        return QColor(redOf(value), greenOf(value), blueOf(value));
    }
    const int index = systemColorIndex(value);
    if (index >= int(std::size(paletteEntries)) || paletteEntries[index].role == QPalette::NoRole) {
        return QColor(Qt::black);
    }
    const PaletteEntry &entry = paletteEntries[index];
    const QColor color = QApplication::palette().color(entry.group, entry.role);
    // Stored colours carry no alpha; drop any the palette has.
    return QColor(color.red(), color.green(), color.blue());
}
