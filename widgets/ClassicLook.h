#pragma once

#include <QFont>
#include <QPalette>

// The look the windows were laid out for: "MS Sans Serif" at 11 pixels on the button-face
// colour.
namespace ClassicLook {

// Where "MS Sans Serif" is missing, the fonts cut to Arial's metrics come nearest.
QFont font();
// palette with its window colour replaced by the button face.
QPalette onButtonFace(QPalette palette);

} // namespace ClassicLook
