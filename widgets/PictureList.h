#pragma once

#include <QList>
#include <QPixmap>
#include <QString>

// A list of 16 x 16 pictures with transparency, drawn from the SVG files <prefix>0.svg,
// <prefix>1.svg, ... of the program's resources, sharp on a screen of the given pixel ratio.
class PictureList
{
public:
    static constexpr int pictureSize = 16;

    PictureList(const QString &prefix, int count, qreal pixelRatio);

    int count() const { return int(m_pictures.size()); }
    QPixmap picture(int index) const { return m_pictures.value(index); }

private:
    QList<QPixmap> m_pictures;
};
