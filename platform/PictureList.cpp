/*
 * Renders SVG files numbered from 0 into pixmaps, so that a picture's list position matches its
 * file's number.
 */
#include "PictureList.h"

#include <QPainter>
#include <QSvgRenderer>

PictureList::PictureList(const QString &prefix, int count)
{
    for (int index = 0; index < count; ++index) {
        QSvgRenderer renderer(QStringLiteral("%1%2.svg").arg(prefix).arg(index));
        QPixmap picture(pictureSize, pictureSize);
        // A new QPixmap holds undefined pixels, so it is cleared before drawing.
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        renderer.render(&painter);
        painter.end();
        m_pictures.append(picture);
    }
}
