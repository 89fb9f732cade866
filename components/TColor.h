#pragma once

#include <QColor>
#include <QtGlobal>

// A chart colour as the program stores it: 0x00BBGGRR, red + 256 x green + 65536 x blue.
using TColor = quint32;

// The bar has no colour of its own and is drawn in its series' colour.
constexpr TColor clTeeColor = 0x80000000;
// The point is skipped when drawing.
constexpr TColor clNone = 0x1FFFFFFF;

inline QColor CouleurQt(TColor c)
{
    return QColor(int(c & 0xFFU), int((c >> 8U) & 0xFFU), int((c >> 16U) & 0xFFU));
}

inline TColor CouleurDe(const QColor &c)
{
    return TColor(c.red()) | (TColor(c.green()) << 8U) | (TColor(c.blue()) << 16U);
}
