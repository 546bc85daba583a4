/*
 * Checks how colorToRgb turns a 32-bit colour value into RGB. Plain values carry their own
 * channels, while system colours follow the application palette, including changes made while the
 * program runs. The fixture holds a TestPalette for the length of each test, and testColor gives
 * the colour expected for a palette group and role.
 */
#include "widgets/SystemColors.h"

#include "gui/TestPalette.h"

#include <gtest/gtest.h>

namespace {

class SystemColorsTest : public ::testing::Test
{
private:
    TestPalette m_palette;
};

TEST_F(SystemColorsTest, PlainColoursGiveTheirOwnRgb)
{
    // Red is in the lowest byte: 0x12 is 18, 0x81 is 129 and 0xB5 is 181.
    EXPECT_EQ(rgbText(colorToRgb(0x00B58112)), rgbText(QColor(18, 129, 181)));
    EXPECT_EQ(rgbText(colorToRgb(clWhite)), rgbText(Qt::white));
    EXPECT_EQ(rgbText(colorToRgb(clBlack)), rgbText(Qt::black));
}

struct SystemColorCase
{
    quint32 value;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

class SystemColorMapping : public SystemColorsTest,
                           public ::testing::WithParamInterface<SystemColorCase>
{
};

TEST_P(SystemColorMapping, FollowsTheApplicationPalette)
{
    const SystemColorCase &c = GetParam();
    EXPECT_EQ(rgbText(colorToRgb(c.value)), rgbText(testColor(c.group, c.role)))
        << "system colour " << systemColorIndex(c.value);
}

// clGrayText is the one case read from the Disabled group; the others come from Active.
INSTANTIATE_TEST_SUITE_P(
    Roles, SystemColorMapping,
    ::testing::Values(SystemColorCase { clBtnFace, QPalette::Active, QPalette::Button },
                      SystemColorCase { clBtnShadow, QPalette::Active, QPalette::Dark },
                      SystemColorCase { clBtnHighlight, QPalette::Active, QPalette::Light },
                      SystemColorCase { clBtnText, QPalette::Active, QPalette::ButtonText },
                      SystemColorCase { clWindow, QPalette::Active, QPalette::Base },
                      SystemColorCase { clWindowText, QPalette::Active, QPalette::Text },
                      SystemColorCase { clHighlight, QPalette::Active, QPalette::Highlight },
                      SystemColorCase { clHighlightText, QPalette::Active,
                                        QPalette::HighlightedText },
                      SystemColorCase { clGrayText, QPalette::Disabled, QPalette::Text },
                      SystemColorCase { clInfoBk, QPalette::Active, QPalette::ToolTipBase },
                      SystemColorCase { clInfoText, QPalette::Active, QPalette::ToolTipText },
                      SystemColorCase { cl3DDkShadow, QPalette::Active, QPalette::Shadow },
                      SystemColorCase { cl3DLight, QPalette::Active, QPalette::Midlight },
                      SystemColorCase { clMenu, QPalette::Active, QPalette::Window }));

TEST_F(SystemColorsTest, SystemColoursTrackAPaletteChange)
{
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Active, QPalette::Button, QColor(1, 2, 3));
    // The colour was set on a copy, so nothing changes until it is installed here. The lookup must
    // then give the new colour, not one kept from earlier.
    QApplication::setPalette(palette);
    EXPECT_EQ(rgbText(colorToRgb(clBtnFace)), rgbText(QColor(1, 2, 3)));
}

TEST_F(SystemColorsTest, UnknownSystemColourIsBlack)
{
    // As a plain value, 0x000000FF would be pure red. With the top byte set it is taken as a
    // system colour, one without a palette role, and gives black.
    EXPECT_EQ(rgbText(colorToRgb(0xFF0000FF)), rgbText(Qt::black));
}

} // namespace
