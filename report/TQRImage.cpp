#include "TQRImage.h"

#include "TImage.h"

#include <QPainter>
#include <QTimer>

TQRImage::TQRImage(QObject *parent)
    : TQRPrintable(parent)
{
    m_liberation.setSingleShot(true);
    m_liberation.setInterval(kGardeMs);
    connect(&m_liberation, &QTimer::timeout, this, [this] { m_picture = QImage(); });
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
    // A picture given as a file is decoded when a page needs it and let go a moment after the
    // last page: made for the printer, it weighs megabytes that a program printing one page now
    // and then need not keep, while a batch of pages decodes it once.
    const QImage &picture = Picture();
    if (!m_file.isEmpty())
        m_liberation.start();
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
