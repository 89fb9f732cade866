#pragma once

#include <QColor>
#include <QList>
#include <QObject>

class QPainter;
class TQRPrintable;

enum class TQRBandType { rbDetail };

// A band of a report: an area of the page, painted in its colour, and the items it carries,
// drawn in print order, later ones over earlier ones.
class TQRBand : public QObject
{
    Q_OBJECT
public:
    explicit TQRBand(QObject *parent = nullptr);

    TQRBandType BandType() const { return m_bandType; }
    void setBandType(TQRBandType type) { m_bandType = type; }
    // Tenths of a millimetre from the sheet's corner, as the items' boxes.
    double Left() const { return m_left; }
    double Top() const { return m_top; }
    double Width() const { return m_width; }
    double Height() const { return m_height; }
    void setBounds(double left, double top, double width, double height);
    QColor Color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }

    // Appends an item, printed after those already there; the band takes ownership.
    void AddItem(TQRPrintable *item);
    const QList<TQRPrintable *> &Items() const { return m_items; }

    // Paints the band's area, then its items; `scale` is device pixels per tenth of a millimetre.
    void Print(QPainter &p, double scale) const;

private:
    TQRBandType m_bandType = TQRBandType::rbDetail;
    double m_left = 0;
    double m_top = 0;
    double m_width = 0;
    double m_height = 0;
    QColor m_color = Qt::white;
    QList<TQRPrintable *> m_items;
};
