#include "TQRImage.h"

#include "TImage.h"

#include <QPainter>

TQRImage::TQRImage(QObject *parent)
    : TQRPrintable(parent)
{
}

const QImage &TQRImage::Picture() const
{
    if (m_picture.isNull() && !m_file.isEmpty())
        m_picture = LireFichier();
    return m_picture;
}

QImage TQRImage::LireFichier() const
{
    QImage picture;
    if (picture.load(m_file))
        picture.setDevicePixelRatio(TImage::DensityOfFileName(m_file));
    return picture;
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
    // A picture given as a file is decoded for each page and let go once drawn: made for the
    // printer, it weighs megabytes that a program printing one page now and then need not keep.
    const QImage picture = m_picture.isNull() && !m_file.isEmpty() ? LireFichier() : m_picture;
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
