/*
 * Renders the pictures up front, so picture() only looks up; an index out of range gives a null
 * pixmap.
 */
#include "PictureList.h"

#include "SvgPicture.h"

PictureList::PictureList(const QString &prefix, int count, qreal pixelRatio)
{
    for (int index = 0; index < count; ++index) {
        m_pictures.append(SvgPicture::render(QStringLiteral("%1%2.svg").arg(prefix).arg(index),
                                             QSize(pictureSize, pictureSize), pixelRatio));
    }
}
