#include "TQRImage.h"

#include <QPainter>

TQRImage::TQRImage(QObject *parent)
    : TQRPrintable(parent)
{
}

void TQRImage::Print(QPainter &p, double scale) const
{
    if (m_picture.isNull())
        return;
    const QRectF boite = DeviceRect(scale);
    const double devicePixelsParPixelEcran = scale * kDixiemesParPouce / kPixelsEcranParPouce;
    const QRectF cible(boite.topLeft(), QSizeF(m_picture.width(), m_picture.height()) * devicePixelsParPixelEcran);
    p.save();
    p.setClipRect(boite, Qt::IntersectClip);
    p.drawImage(cible, m_picture);
    p.restore();
}
