#include "TImage.h"

#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>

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
    // "name@1.5x": after the last "@", digits with an optional fraction, then "x". Read by hand,
    // as the pictures are named at start-up, before any pattern engine is needed.
    const QString base = QFileInfo(file).completeBaseName();
    const qsizetype arobase = base.lastIndexOf(u'@');
    if (arobase < 0 || !base.endsWith(u'x'))
        return 1.0;
    const QStringView nombre = QStringView(base).mid(arobase + 1, base.size() - arobase - 2);
    const qsizetype point = nombre.indexOf(u'.');
    const auto chiffres = [](QStringView s) {
        return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    if (!(point < 0 ? chiffres(nombre) : chiffres(nombre.left(point)) && chiffres(nombre.mid(point + 1))))
        return 1.0;
    const double densite = nombre.toDouble();
    return densite > 0 ? densite : 1.0;
}

namespace {

// The pictures read or given so far, by file name.
QHash<QString, QImage> &ImagesLues()
{
    static QHash<QString, QImage> lues;
    return lues;
}

} // namespace

void TImage::AddDecodedPicture(const QString &file, const QImage &picture)
{
    if (!picture.isNull())
        ImagesLues().insert(file, picture);
}

QImage TImage::ReadPicture(const QString &file)
{
    QHash<QString, QImage> &lues = ImagesLues();
    const auto deja = lues.constFind(file);
    if (deja != lues.cend())
        return *deja;
    QImageReader lecteur(file, QFileInfo(file).suffix().toLower().toLatin1());
    lecteur.setAutoDetectImageFormat(false);
    const QImage image = lecteur.read();
    if (!image.isNull())
        lues.insert(file, image);
    return image;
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
    // Two windows showing the same picture share one keyed copy of it. The program shows a
    // handful of pictures; beyond that, pictures are keyed without being kept.
    constexpr qsizetype kGardees = 16;
    static QHash<qint64, QImage> sansCle, avecCle;
    QHash<qint64, QImage> &faites = m_transparent ? avecCle : sansCle;
    const auto deja = faites.constFind(image.cacheKey());
    if (!image.isNull() && deja != faites.cend())
        return *deja;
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
    if (!image.isNull() && faites.size() < kGardees)
        faites.insert(image.cacheKey(), dessin);
    return dessin;
}

void TImage::preparer()
{
    m_drawn = sansCouleurCle(m_picture);
    for (const Copie &copie : m_copies)
        copie.dessin = QImage(); // keyed again, with the new setting, when next drawn
    if (m_autoSize && !m_picture.isNull())
        resize(m_picture.size());
    update();
}

const QImage &TImage::DrawnPicture(double devicePixelRatio) const
{
    if (devicePixelRatio <= 1.0 || m_copies.isEmpty())
        return m_drawn;
    auto copie = std::find_if(m_copies.cbegin(), m_copies.cend(),
                              [devicePixelRatio](const Copie &c) { return c.densite >= devicePixelRatio; });
    if (copie == m_copies.cend())
        --copie;
    if (copie->dessin.isNull()) {
        const QImage lue = ReadPicture(copie->fichier);
        if (lue.isNull())
            return m_drawn;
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
