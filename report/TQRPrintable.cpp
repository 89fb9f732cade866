/*
 * Stores an item's box and converts it to device or screen pixels for the derived classes.
 */
#include "TQRPrintable.h"

#include <QtMath>

TQRPrintable::TQRPrintable(QObject *parent)
    : QObject(parent)
{
}

void TQRPrintable::setBounds(double left, double top, double width, double height)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
}

QRectF TQRPrintable::DeviceRect(double scale) const
{
    return QRectF(m_left * scale, m_top * scale, m_width * scale, m_height * scale);
}

int TQRPrintable::ScreenPixels(double tenths)
{
    // 100 tenths give 100 * 96 / 254 = 37.8, hence 38 pixels.
    return qRound(tenths * kPixelsEcranParPouce / kDixiemesParPouce);
}
