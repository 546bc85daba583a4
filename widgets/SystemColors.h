#pragma once

#include "core/WinColor.h"

#include <QColor>

// The RGB a stored colour stands for right now. Plain values give their own RGB; system colours
// give the application palette's current colour for the matching role, so the controls follow
// the desktop scheme and any palette the program sets. An index the colour table does not
// hold gives black.
QColor colorToRgb(quint32 value);
