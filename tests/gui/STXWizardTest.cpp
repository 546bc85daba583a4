/*
 * Checks the wizard panel at three levels: the arithmetic that splits a gradient into bands, the
 * pixels paintStxWizard leaves in an image, and the TStxWizard widget built on it. The painting
 * tests fill a StxWizardLook, render it over magenta and compare single pixels or whole rows as
 * colour text. Most use one example of 433 by 57 pixels, so the expected band edges and rows can
 * be worked out by hand. The widget tests then compare its drawing with the painter's and count
 * its paint events.
 */
#include "controls/STXWizard.h"

#include "gui/TestPalette.h"
#include "widgets/SystemColors.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int exampleWidth = 433;
constexpr int exampleHeight = 57;
// With 57 rows and a strip of five, the strip covers rows 52 to 56. The edge hides 55 and 56, so
// 53 is the middle of the three rows still visible.
constexpr int sampleRow = 53;

std::string rgbAt(const QImage &image, int x, int y)
{
    return rgbText(QColor(image.pixel(x, y)));
}

const std::string white = rgbText(Qt::white);

StxWizardLook exampleLook()
{
    StxWizardLook look;
    look.gradient = true;
    // Red is in the lowest byte: 0x12, 0x81 and 0xB5 make QColor(18, 129, 181), the start colour
    // the pixel tests expect.
    look.gradientStart = 0x00B58112;
    look.gradientEnd = clWhite;
    look.gradientHeight = 5;
    return look;
}

// Magenta marks pixels the painter left alone.
QImage render(const StxWizardLook &look, QSize imageSize, QRect clientRect)
{
    QImage image(imageSize, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    paintStxWizard(painter, clientRect, look);
    return image;
}

// The client rectangle covers the whole image here, so a pixel still magenta afterwards was missed
// by the painter.
QImage render(const StxWizardLook &look, QSize size = QSize(exampleWidth, exampleHeight))
{
    return render(look, size, QRect(QPoint(0, 0), size));
}

const QColor testButton = testColor(QPalette::Active, QPalette::Button);
const QColor testDark = testColor(QPalette::Active, QPalette::Dark);
const QColor testLight = testColor(QPalette::Active, QPalette::Light);

class StxWizardTest : public ::testing::Test
{
private:
    TestPalette m_palette;
};

// Gradient arithmetic

TEST(StxGradient, BandsAcross433PixelsAreSevenOrSixWide)
{
    // The widths must add up to the strip: 55 bands of 7 and 8 bands of 6 give 385 + 48 = 433.
    // Each band runs from its own offset to the next band's, so there are no gaps or overlaps
    // between them.
    int seven = 0;
    int six = 0;
    for (int band = 0; band < StxGradient::bandCount; ++band) {
        const int width = StxGradient::bandOffset(band + 1, exampleWidth)
            - StxGradient::bandOffset(band, exampleWidth);
        seven += width == 7 ? 1 : 0;
        six += width == 6 ? 1 : 0;
    }
    EXPECT_EQ(seven, 55);
    EXPECT_EQ(six, 8);
    EXPECT_EQ(StxGradient::bandOffset(0, exampleWidth), 0);
    EXPECT_EQ(StxGradient::bandOffset(StxGradient::bandCount, exampleWidth), exampleWidth);
}

// Ten pixels can't fill 63 bands: ten bands get one pixel each and the other 53 start and end at
// the same offset. The band count stays the same however narrow the strip is.
TEST(StxGradient, NarrowStripLeavesBandsEmpty)
{
    int empty = 0;
    for (int band = 0; band < StxGradient::bandCount; ++band) {
        empty += StxGradient::bandOffset(band + 1, 10) == StxGradient::bandOffset(band, 10) ? 1 : 0;
    }
    EXPECT_EQ(empty, 53);
}

struct ChannelCase
{
    int band;
    int from;
    int to;
    int expected;
};

class BandChannel : public ::testing::TestWithParam<ChannelCase>
{
};

TEST_P(BandChannel, StepsFromStartToEnd)
{
    const ChannelCase &c = GetParam();
    EXPECT_EQ(StxGradient::bandChannel(c.band, c.from, c.to), c.expected);
}

// Band 62, the last, reaches the end colour exactly, so there are 62 steps. Band 1 from 18 to 255
// is 18 + 237/62, about 21.8, giving 22. At band 31 the change is half the range and halves round
// away from the start: 118.5 becomes 119 and gives 137, while -127.5 becomes -128 and gives 127.
INSTANTIATE_TEST_SUITE_P(
    Values, BandChannel,
    ::testing::Values(ChannelCase { 0, 18, 255, 18 }, ChannelCase { 1, 18, 255, 22 },
                      ChannelCase { 31, 18, 255, 137 }, ChannelCase { 62, 18, 255, 255 },
                      ChannelCase { 31, 255, 0, 127 }, ChannelCase { 62, 255, 0, 0 },
                      ChannelCase { 40, 77, 77, 77 }));

// Painting

struct PixelCase
{
    int x;
    int y;
    QColor color;
};

class ExampleGradient : public StxWizardTest, public ::testing::WithParamInterface<PixelCase>
{
};

TEST_P(ExampleGradient, PaintsTheBandColour)
{
    const PixelCase &c = GetParam();
    EXPECT_EQ(rgbAt(render(exampleLook()), c.x, c.y), rgbText(c.color))
        << "at " << c.x << "," << c.y;
}

// The columns sit on both sides of band edges. Band 0 covers 0 to 6 and band 1 starts at 7; band
// 31 covers 213 to 219; the last band starts at 426 and is pure white.
INSTANTIATE_TEST_SUITE_P(
    Pixels, ExampleGradient,
    ::testing::Values(PixelCase { 3, sampleRow, QColor(18, 129, 181) },
                      PixelCase { 6, sampleRow, QColor(18, 129, 181) },
                      PixelCase { 7, sampleRow, QColor(22, 131, 182) },
                      PixelCase { 13, sampleRow, QColor(22, 131, 182) },
                      PixelCase { 212, sampleRow, QColor(133, 190, 217) },
                      PixelCase { 213, sampleRow, QColor(137, 192, 218) },
                      PixelCase { 219, sampleRow, QColor(137, 192, 218) },
                      PixelCase { 426, sampleRow, Qt::white },
                      PixelCase { 430, sampleRow, Qt::white },
                      // The strip is the bottom five rows, the lowest two under the edge.
                      PixelCase { 3, 51, Qt::white }, PixelCase { 3, 52, QColor(18, 129, 181) },
                      PixelCase { 3, 54, QColor(18, 129, 181) },
                      PixelCase { 216, 52, QColor(137, 192, 218) }, PixelCase { 3, 55, testDark },
                      PixelCase { 3, 56, testLight }));

TEST_F(StxWizardTest, PaintedBandWidthsMatchTheBandEdges)
{
    const QImage image = render(exampleLook());
    // Scan inside the edge; the first and last bands lose their two outer columns to it.
    std::vector<int> widths { 1 };
    // A change of colour starts a new run. This finds each band because neighbours differ: red
    // alone moves by almost 4 from one band to the next.
    for (int x = 3; x <= exampleWidth - 3; ++x) {
        if (image.pixel(x, sampleRow) == image.pixel(x - 1, sampleRow)) {
            ++widths.back();
        } else {
            widths.push_back(1);
        }
    }
    // Columns 0, 1, 431 and 432 lie under the edge and were not scanned. Adding them back lets the
    // first and last runs be compared with full band widths.
    widths.front() += 2;
    widths.back() += 2;

    std::vector<int> expected;
    for (int band = 0; band < StxGradient::bandCount; ++band) {
        expected.push_back(StxGradient::bandOffset(band + 1, exampleWidth)
                           - StxGradient::bandOffset(band, exampleWidth));
    }
    EXPECT_EQ(widths, expected);
}

// Every pixel of a row inside the edge, left to right.
std::vector<std::string> innerRow(const QImage &image, int y)
{
    std::vector<std::string> row;
    // The edge is two pixels thick on each side, so a row gives width - 4 entries, 429 for the
    // example.
    for (int x = 2; x < image.width() - 2; ++x) {
        row.push_back(rgbAt(image, x, y));
    }
    return row;
}

struct StripCase
{
    const char *name;
    bool gradient;
    int height;
    quint32 start;
    quint32 end;
    QColor expected; // every pixel of the sample row inside the edge
};

class UniformRow : public StxWizardTest, public ::testing::WithParamInterface<StripCase>
{
};

TEST_P(UniformRow, HasOneColourAcross)
{
    const StripCase &c = GetParam();
    StxWizardLook look;
    look.gradient = c.gradient;
    look.gradientHeight = c.height;
    look.gradientStart = c.start;
    look.gradientEnd = c.end;
    const QImage image = render(look);
    const std::vector<std::string> expected(exampleWidth - 4, rgbText(c.expected));
    EXPECT_EQ(innerRow(image, sampleRow), expected);
}

// The first three cases must draw no strip at all: a height of zero or less counts as no gradient
// even when the flag is on. The last two do draw one, but with equal ends each band gets the same
// colour.
INSTANTIATE_TEST_SUITE_P(
    Strips, UniformRow,
    ::testing::Values(StripCase { "Off", false, 5, 0x00B58112, clWhite, Qt::white },
                      StripCase { "HeightZero", true, 0, 0x00B58112, clWhite, Qt::white },
                      StripCase { "NegativeHeight", true, -3, 0x00B58112, clWhite, Qt::white },
                      StripCase { "EqualColours", true, 5, 0x00336699, 0x00336699,
                                  QColor(0x99, 0x66, 0x33) },
                      StripCase { "SystemColours", true, 5, clBtnFace, clBtnFace, testButton }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(StxWizardTest, SystemStartColourIsDrawnInItsCurrentValue)
{
    StxWizardLook look = exampleLook();
    look.gradientStart = clBtnFace;
    EXPECT_EQ(rgbAt(render(look), 3, sampleRow), rgbText(testButton));
    // Column 428 is in the last band, so it shows the end colour, which stays white whatever the
    // start colour is.
    EXPECT_EQ(rgbAt(render(look), 428, sampleRow), white);
}

TEST_F(StxWizardTest, WithoutGradientEverythingInsideTheEdgeIsWhite)
{
    StxWizardLook look = exampleLook();
    look.gradient = false;
    const QImage image = render(look);
    const std::vector<std::string> whiteRow(exampleWidth - 4, white);
    for (int y = 2; y < exampleHeight - 2; ++y) {
        EXPECT_EQ(innerRow(image, y), whiteRow) << "row " << y;
    }
}

// A height of 100 is cut to the 57 rows of the control. The client rectangle starts at row 20 of a
// taller image, so drawing from the wrong origin or past either end would overwrite the magenta
// rows around it.
TEST_F(StxWizardTest, TallStripFillsTheControlAndStaysInside)
{
    StxWizardLook look = exampleLook();
    look.gradientHeight = 100;
    const QImage image = render(look, QSize(exampleWidth, 80), QRect(0, 20, exampleWidth, 57));
    for (int y = 0; y < 20; ++y) {
        EXPECT_EQ(rgbAt(image, 100, y), rgbText(Qt::magenta)) << "row " << y;
    }
    // The control covers rows 20 to 76; without the two edge rows at each end, 22 to 74 remain.
    for (int y = 22; y < 75; ++y) {
        EXPECT_EQ(rgbAt(image, 3, y), rgbText(QColor(18, 129, 181))) << "row " << y;
    }
    EXPECT_EQ(rgbAt(image, 3, 20), rgbText(testDark));
    EXPECT_EQ(rgbAt(image, 3, 77), rgbText(Qt::magenta));
}

struct EdgeCase
{
    int x;
    int y;
    QColor color;
};

class EtchedEdge : public StxWizardTest, public ::testing::WithParamInterface<EdgeCase>
{
};

TEST_P(EtchedEdge, SunkenOuterRingAroundRaisedInnerRing)
{
    const EdgeCase &c = GetParam();
    // The same colour is expected with and without the gradient, which holds only if the edge is
    // drawn after the strip.
    for (const bool gradient : { false, true }) {
        StxWizardLook look = exampleLook();
        look.gradient = gradient;
        EXPECT_EQ(rgbAt(render(look), c.x, c.y), rgbText(c.color))
            << "at " << c.x << "," << c.y << (gradient ? " with" : " without") << " gradient";
    }
}

constexpr int right = exampleWidth - 1;
constexpr int bottom = exampleHeight - 1;

INSTANTIATE_TEST_SUITE_P(
    Pixels, EtchedEdge,
    ::testing::Values(
        // Outer ring: shadow top and left, highlight bottom and right.
        EdgeCase { 100, 0, testDark }, EdgeCase { 0, 30, testDark },
        EdgeCase { 100, bottom, testLight }, EdgeCase { right, 30, testLight },
        // Inner ring: the reverse.
        EdgeCase { 100, 1, testLight }, EdgeCase { 1, 30, testLight },
        EdgeCase { 100, bottom - 1, testDark }, EdgeCase { right - 1, 30, testDark },
        // Corners: bottom and right lines are drawn last and over the whole ring.
        EdgeCase { 0, 0, testDark }, EdgeCase { right, 0, testLight },
        EdgeCase { 0, bottom, testLight }, EdgeCase { right, bottom, testLight },
        EdgeCase { 1, 1, testLight }, EdgeCase { right - 1, 1, testDark },
        EdgeCase { 1, bottom - 1, testDark }, EdgeCase { right - 1, bottom - 1, testDark },
        // The inner ring sits over the ends of the gradient strip.
        EdgeCase { 1, sampleRow, testLight }, EdgeCase { right - 1, sampleRow, testDark },
        EdgeCase { 2, 2, Qt::white }));

// The control

class CountingWizard : public TStxWizard
{
public:
    int paints = 0;

protected:
    // Counts first, then lets the base class paint, so the widget under test still draws its real
    // content.
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        TStxWizard::paintEvent(event);
    }
};

TEST_F(StxWizardTest, StartsWithTheDefaultsAndNoSize)
{
    TStxWizard wizard;
    EXPECT_EQ(wizard.property("Gradient"), QVariant(false));
    EXPECT_EQ(wizard.property("GradientStart"), QVariant(quint32(0x00CC6633)));
    EXPECT_EQ(wizard.property("GradientEnd"), QVariant(quint32(0x00FFFFFF)));
    EXPECT_EQ(wizard.property("GraduientHeight"), QVariant(5));
    // The default 0x00CC6633 has 0x33 in the red byte, hence 51, 102, 204.
    EXPECT_EQ(rgbText(colorToRgb(wizard.GradientStart())), rgbText(QColor(51, 102, 204)));

    // A plain widget gives the size Qt starts with, so the comparison shows that the constructor
    // sets none of its own.
    QWidget plain;
    EXPECT_EQ(wizard.size(), plain.size());
}

TEST_F(StxWizardTest, WidgetDrawsWhatThePainterDraws)
{
    TStxWizard wizard;
    wizard.resize(exampleWidth, exampleHeight);
    // Only the flag and the start colour are set; the white end and the height of 5 come from the
    // defaults and already match exampleLook().
    wizard.setGradient(true);
    wizard.setGradientStart(0x00B58112);
    QImage image(wizard.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    wizard.render(&image);
    EXPECT_EQ(image, render(exampleLook()));
}

struct PropertyCase
{
    const char *name;
    QVariant other;
};

class PropertyChange : public StxWizardTest, public ::testing::WithParamInterface<PropertyCase>
{
};

TEST_P(PropertyChange, RepaintsAtOnceOnlyWhenTheValueChanges)
{
    const PropertyCase &c = GetParam();
    CountingWizard wizard;
    wizard.resize(exampleWidth, exampleHeight);
    wizard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    // Paints still queued from showing the window are handled before the counter is reset, so they
    // can't be taken for the setter's.
    QCoreApplication::processEvents();
    wizard.paints = 0;

    const QVariant current = wizard.property(c.name);
    // setProperty returns false for a name that isn't a declared property, so this also catches a
    // wrong name in the table. Events are processed next so that a repaint merely queued by the
    // setter would be counted too.
    ASSERT_TRUE(wizard.setProperty(c.name, current));
    QCoreApplication::processEvents();
    EXPECT_EQ(wizard.paints, 0);

    ASSERT_TRUE(wizard.setProperty(c.name, c.other));
    // No events are processed before this check: the setter itself must have painted before it
    // returned.
    EXPECT_EQ(wizard.paints, 1);
    EXPECT_EQ(wizard.property(c.name), c.other);
}

INSTANTIATE_TEST_SUITE_P(Properties, PropertyChange,
                         ::testing::Values(PropertyCase { "Gradient", QVariant(true) },
                                           PropertyCase { "GradientStart",
                                                          QVariant(quint32(0x00B58112)) },
                                           PropertyCase { "GradientEnd", QVariant(clBtnFace) },
                                           PropertyCase { "GraduientHeight", QVariant(9) }),
                         [](const auto &info) { return std::string(info.param.name); });

// Setters on a widget that was never shown must store the value without painting.
TEST_F(StxWizardTest, HiddenWidgetIsNotPaintedBySetters)
{
    CountingWizard wizard;
    wizard.setGradient(true);
    wizard.setGraduientHeight(8);
    EXPECT_EQ(wizard.paints, 0);
    EXPECT_TRUE(wizard.Gradient());
    EXPECT_EQ(wizard.GraduientHeight(), 8);
}

} // namespace
