#pragma once

#include <QObject>
#include <QRectF>

class QPainter;

// The common ground of everything a report band prints: a box in tenths of a millimetre from
// the sheet's corner, and its drawing on a device of a given scale.
class TQRPrintable : public QObject
{
    Q_OBJECT
public:
    static constexpr double kDixiemesParPouce = 254.0; // tenths of a millimetre in an inch
    static constexpr double kPixelsEcranParPouce = 96.0; // the screen the layout was made for

    explicit TQRPrintable(QObject *parent = nullptr);

    double Left() const { return m_left; }
    void setLeft(double v) { m_left = v; }
    double Top() const { return m_top; }
    void setTop(double v) { m_top = v; }
    double Width() const { return m_width; }
    void setWidth(double v) { m_width = v; }
    double Height() const { return m_height; }
    void setHeight(double v) { m_height = v; }
    void setBounds(double left, double top, double width, double height);

    // The box in device pixels, `scale` being device pixels per tenth of a millimetre.
    QRectF DeviceRect(double scale) const;
    // A length in pixels on the 96 ppi screen, rounded to the nearest pixel.
    static int ScreenPixels(double tenths);

    virtual void Print(QPainter &p, double scale) const = 0;

private:
    double m_left = 0;
    double m_top = 0;
    double m_width = 0;
    double m_height = 0;
};
