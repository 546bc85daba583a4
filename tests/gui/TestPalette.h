#pragma once

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <string>

// Colours compare as text, so a failure names both colours.
inline std::string rgbText(const QColor &color)
{
    return QStringLiteral("(%1,%2,%3)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .toStdString();
}

// Every colour of the test palette is distinct and differs from white, so a pixel tells which
// role painted it.
inline QColor testColor(QPalette::ColorGroup group, QPalette::ColorRole role)
{
    return QColor(40 + 60 * int(group), 10 * int(role), 77);
}

// Puts the test palette on the application for its lifetime, then the palette it found back.
class TestPalette
{
public:
    TestPalette()
        : m_saved(QApplication::palette())
    {
        QPalette palette;
        for (int group = 0; group < QPalette::NColorGroups; ++group) {
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                const auto colorGroup = QPalette::ColorGroup(group);
                const auto colorRole = QPalette::ColorRole(role);
                palette.setColor(colorGroup, colorRole, testColor(colorGroup, colorRole));
            }
        }
        QApplication::setPalette(palette);
    }
    ~TestPalette() { QApplication::setPalette(m_saved); }
    TestPalette(const TestPalette &) = delete;
    TestPalette &operator=(const TestPalette &) = delete;

private:
    QPalette m_saved;
};
