#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

namespace SvgPicture {

// The SVG picture at path drawn at size (in device-independent pixels), sharp on a screen of the
// given pixel ratio; transparent where the picture does not paint.
QPixmap render(const QString &path, QSize size, qreal pixelRatio);

} // namespace SvgPicture
