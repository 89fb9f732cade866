/*
 * Stores a band's box and items, and prints them with one painter and scale.
 */
#include "TQRBand.h"

#include "TQRPrintable.h"

#include <QPainter>

TQRBand::TQRBand(QObject *parent)
    : QObject(parent)
{
}

void TQRBand::setBounds(double left, double top, double width, double height)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
}

void TQRBand::AddItem(TQRPrintable *item)
{
    item->setParent(this);
    m_items.append(item);
}

void TQRBand::Print(QPainter &p, double scale) const
{
    p.fillRect(QRectF(m_left * scale, m_top * scale, m_width * scale, m_height * scale), m_color);
    // Item boxes count from the sheet's corner too, so setBounds() moves the background alone.
    for (const TQRPrintable *item : m_items)
        item->Print(p, scale);
}
