#include "TQRImage.h"

#include "TImage.h"

#include <QPainter>

TQRImage::TQRImage(QObject *parent)
    : TQRPrintable(parent)
{
}

const QImage &TQRImage::Picture() const
{
    if (m_picture.isNull() && !m_file.isEmpty() && m_picture.load(m_file))
        m_picture.setDevicePixelRatio(TImage::DensityOfFileName(m_file));
    return m_picture;
}

void TQRImage::setPicture(const QImage &picture)
{
    m_file.clear();
    m_picture = picture;
}

void TQRImage::setPictureFile(const QString &file)
{
    m_file = file;
    m_picture = QImage();
}

void TQRImage::Print(QPainter &p, double scale) const
{
    const QImage &picture = Picture();
    if (picture.isNull())
        return;
    const QRectF boite = DeviceRect(scale);
    const double devicePixelsParPixelEcran = scale * kDixiemesParPouce / kPixelsEcranParPouce;
    const QRectF cible(boite.topLeft(), picture.deviceIndependentSize() * devicePixelsParPixelEcran);
    p.save();
    p.setClipRect(boite, Qt::IntersectClip);
    p.drawImage(cible, picture);
    p.restore();
}
