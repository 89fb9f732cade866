#pragma once

#include <QImage>
#include <QList>
#include <QStringList>
#include <QWidget>

// A picture on its parent's surface. With Transparent on, the colour of the
// picture's bottom-left pixel is not drawn, so the parent shows through it.
//
// On a screen of more than one device pixel a pixel, the picture can come in denser copies
// (the same picture drawn for 1.5 or 2 device pixels a pixel): paint draws the copy that
// matches the painter's device pixel ratio, at the picture's size, instead of stretching it.
class TImage : public QWidget
{
    Q_OBJECT
public:
    explicit TImage(QWidget *parent = nullptr);

    QImage Picture() const { return m_picture; }
    void setPicture(const QImage &picture);

    // Files of denser copies, each named NAME@Dx (D device pixels a pixel: "@1.5x", "@2x").
    // They are read when a painter of that density first draws the picture.
    void setDenserPictureFiles(const QStringList &files);
    // The density a file name declares ("@1.5x" gives 1.5), or 1 when it declares none.
    static double DensityOfFileName(const QString &file);
    // A picture file decoded in the format its suffix names, once: later calls share the same
    // pixels. No other format is tried, so no image plugin is loaded to probe a PNG file.
    static QImage ReadPicture(const QString &file);
    // Gives ReadPicture the picture of a file decoded beforehand (at build time): later reads
    // of that file share its pixels instead of decoding it.
    static void AddDecodedPicture(const QString &file, const QImage &picture);

    bool Transparent() const { return m_transparent; }
    void setTransparent(bool transparent);

    // With AutoSize on, the widget takes the picture's size.
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool autoSize);

    // The picture as drawn for a painter of the given device pixel ratio: the copy of the
    // smallest density not below it, the densest when none reaches it, the transparent colour
    // keyed out. Its device pixel ratio is the copy's density.
    const QImage &DrawnPicture(double devicePixelRatio) const;

    void paintImage(QPainter &p, const QRect &r) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Copie {
        double densite = 1.0;
        QString fichier;
        mutable QImage dessin; // read and keyed on first use
    };

    void preparer();
    QImage sansCouleurCle(const QImage &image) const;

    QImage m_picture;
    QImage m_drawn; // the picture as drawn, the transparent colour keyed out
    QList<Copie> m_copies; // by increasing density
    bool m_transparent = false;
    bool m_autoSize = false;
};
