/*
 * Rasterises an SVG file at the screen's physical resolution.
 */
#include "SvgPicture.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace SvgPicture {

QPixmap render(const QString &path, QSize size, qreal pixelRatio)
{
    QSvgRenderer renderer(path);
    // Size 16 at ratio 1.5 gives 24 pixels, which the ratio set below shows as 16 again.
    QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    image.setDevicePixelRatio(pixelRatio);
    return QPixmap::fromImage(image);
}

} // namespace SvgPicture
