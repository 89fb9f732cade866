#include "TImage.h"

#include <QPainter>

TImage::TImage(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void TImage::setPicture(const QImage &picture)
{
    m_picture = picture;
    preparer();
}

void TImage::setTransparent(bool transparent)
{
    if (transparent == m_transparent)
        return;
    m_transparent = transparent;
    preparer();
}

void TImage::setAutoSize(bool autoSize)
{
    if (autoSize == m_autoSize)
        return;
    m_autoSize = autoSize;
    preparer();
}

void TImage::preparer()
{
    m_dessin = m_picture.convertToFormat(QImage::Format_ARGB32);
    if (m_transparent && !m_dessin.isNull()) {
        const QRgb cle = m_dessin.pixel(0, m_dessin.height() - 1) | 0xFF000000U;
        for (int y = 0; y < m_dessin.height(); ++y) {
            auto *ligne = reinterpret_cast<QRgb *>(m_dessin.scanLine(y));
            for (int x = 0; x < m_dessin.width(); ++x) {
                if ((ligne[x] | 0xFF000000U) == cle)
                    ligne[x] = 0;
            }
        }
    }
    if (m_autoSize && !m_picture.isNull())
        resize(m_picture.size());
    update();
}

void TImage::paintImage(QPainter &p, const QRect &r) const
{
    p.save();
    p.setClipRect(r);
    p.drawImage(r.topLeft(), m_dessin);
    p.restore();
}

void TImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintImage(p, rect());
}
