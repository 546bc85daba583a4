#pragma once

#include <QtGlobal>

// Colours as the settings and the controls store them: 32-bit 0x00BBGGRR, red in the low byte.
// A value whose high byte is 0xFF names a system colour by the index in its low byte, so it
// follows the desktop's colour scheme instead of holding a fixed RGB.

// number * numerator / denominator through a 64-bit intermediate, rounded to the nearest
// integer with halves away from zero. A zero denominator, or a result outside 32 bits, gives -1:
// the gradient and layout arithmetic was tuned against exactly that rounding.
int mulDiv(int number, int numerator, int denominator);

constexpr bool isSystemColor(quint32 value)
{
    return (value >> 24) == 0xFF;
}

// Meaningful only when isSystemColor(value).
constexpr int systemColorIndex(quint32 value)
{
    return int(value & 0xFF);
}

constexpr int redOf(quint32 value)
{
    return int(value & 0xFF);
}

constexpr int greenOf(quint32 value)
{
    return int((value >> 8) & 0xFF);
}

constexpr int blueOf(quint32 value)
{
    return int((value >> 16) & 0xFF);
}

constexpr quint32 winRgb(int red, int green, int blue)
{
    return quint32(red & 0xFF) | (quint32(green & 0xFF) << 8) | (quint32(blue & 0xFF) << 16);
}

// System colours, by their index in the desktop's colour table.
constexpr quint32 clScrollBar = 0xFF000000;
constexpr quint32 clBackground = 0xFF000001;
constexpr quint32 clActiveCaption = 0xFF000002;
constexpr quint32 clInactiveCaption = 0xFF000003;
constexpr quint32 clMenu = 0xFF000004;
constexpr quint32 clWindow = 0xFF000005;
constexpr quint32 clWindowFrame = 0xFF000006;
constexpr quint32 clMenuText = 0xFF000007;
constexpr quint32 clWindowText = 0xFF000008;
constexpr quint32 clCaptionText = 0xFF000009;
constexpr quint32 clActiveBorder = 0xFF00000A;
constexpr quint32 clInactiveBorder = 0xFF00000B;
constexpr quint32 clAppWorkSpace = 0xFF00000C;
constexpr quint32 clHighlight = 0xFF00000D;
constexpr quint32 clHighlightText = 0xFF00000E;
constexpr quint32 clBtnFace = 0xFF00000F;
constexpr quint32 clBtnShadow = 0xFF000010;
constexpr quint32 clGrayText = 0xFF000011;
constexpr quint32 clBtnText = 0xFF000012;
constexpr quint32 clInactiveCaptionText = 0xFF000013;
constexpr quint32 clBtnHighlight = 0xFF000014;
constexpr quint32 cl3DDkShadow = 0xFF000015;
constexpr quint32 cl3DLight = 0xFF000016;
constexpr quint32 clInfoText = 0xFF000017;
constexpr quint32 clInfoBk = 0xFF000018;
constexpr quint32 clHotLight = 0xFF00001A;
constexpr quint32 clGradientActiveCaption = 0xFF00001B;
constexpr quint32 clGradientInactiveCaption = 0xFF00001C;
constexpr quint32 clMenuHighlight = 0xFF00001D;
constexpr quint32 clMenuBar = 0xFF00001E;

// Fixed colours.
constexpr quint32 clBlack = 0x00000000;
constexpr quint32 clWhite = 0x00FFFFFF;
