#include "TImage.h"

#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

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

double TImage::DensityOfFileName(const QString &file)
{
    static const QRegularExpression suffixe(QStringLiteral("@(\\d+(?:\\.\\d+)?)x$"));
    const QRegularExpressionMatch m = suffixe.match(QFileInfo(file).completeBaseName());
    const double densite = m.hasMatch() ? m.captured(1).toDouble() : 1.0;
    return densite > 0 ? densite : 1.0;
}

void TImage::setDenserPictureFiles(const QStringList &files)
{
    m_copies.clear();
    for (const QString &fichier : files)
        m_copies.append({DensityOfFileName(fichier), fichier, {}});
    std::sort(m_copies.begin(), m_copies.end(), [](const Copie &a, const Copie &b) { return a.densite < b.densite; });
    update();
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

QImage TImage::sansCouleurCle(const QImage &image) const
{
    QImage dessin = image.convertToFormat(QImage::Format_ARGB32);
    if (m_transparent && !dessin.isNull()) {
        const QRgb cle = dessin.pixel(0, dessin.height() - 1) | 0xFF000000U;
        for (int y = 0; y < dessin.height(); ++y) {
            auto *ligne = reinterpret_cast<QRgb *>(dessin.scanLine(y));
            for (int x = 0; x < dessin.width(); ++x) {
                if ((ligne[x] | 0xFF000000U) == cle)
                    ligne[x] = 0;
            }
        }
    }
    return dessin;
}

void TImage::preparer()
{
    m_dessin = sansCouleurCle(m_picture);
    for (const Copie &copie : m_copies)
        copie.dessin = QImage(); // keyed again, with the new setting, when next drawn
    if (m_autoSize && !m_picture.isNull())
        resize(m_picture.size());
    update();
}

const QImage &TImage::DrawnPicture(double devicePixelRatio) const
{
    if (devicePixelRatio <= 1.0 || m_copies.isEmpty())
        return m_dessin;
    auto copie = std::find_if(m_copies.cbegin(), m_copies.cend(),
                              [devicePixelRatio](const Copie &c) { return c.densite >= devicePixelRatio; });
    if (copie == m_copies.cend())
        --copie;
    if (copie->dessin.isNull()) {
        const QImage lue(copie->fichier);
        if (lue.isNull())
            return m_dessin;
        copie->dessin = sansCouleurCle(lue);
        copie->dessin.setDevicePixelRatio(copie->densite);
    }
    return copie->dessin;
}

void TImage::paintImage(QPainter &p, const QRect &r) const
{
    const QImage &dessin = DrawnPicture(p.device() ? p.device()->devicePixelRatio() : 1.0);
    p.save();
    p.setClipRect(r);
    // Device pixel for device pixel: a denser copy covers the picture's size (a copy a fraction
    // of a pixel larger, 698 device pixels for 465 at 1.5, loses that fraction to the clip).
    p.drawImage(r.topLeft(), dessin);
    p.restore();
}

void TImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintImage(p, rect());
}
