#include "TQRChart.h"

#include "TChart.h"

#include <QPainter>

TQRChart::TQRChart(QObject *parent)
    : TQRPrintable(parent)
    , m_chart(std::make_unique<TChart>())
{
}

TQRChart::~TQRChart() = default;

QSize TQRChart::LayoutSize() const
{
    return QSize(ScreenPixels(Width()), ScreenPixels(Height()));
}

QPicture TQRChart::Recording(TChart::Layers layers) const
{
    QPicture picture;
    const QRect surface(QPoint(0, 0), LayoutSize());
    picture.setBoundingRect(surface);
    QPainter p(&picture);
    m_chart->paintChart(p, surface, layers);
    p.end();
    return picture;
}

void TQRChart::Print(QPainter &p, double scale) const
{
    const QSize surface = LayoutSize();
    if (surface.isEmpty())
        return;
    const QRectF boite = DeviceRect(scale);
    // The chart is laid out on the 96 ppi surface and stretched into its box. Its shapes are
    // drawn straight onto the page; its texts go through a recording played back, which places
    // them as the screen's metrics say (drawn straight, they would be laid out for the page's
    // resolution and stand a hundredth of a millimetre lower).
    const QPicture textes = Recording(TChart::Layers::Texts);
    p.save();
    p.translate(boite.topLeft());
    p.scale(boite.width() / surface.width(), boite.height() / surface.height());
    m_chart->paintChart(p, QRect(QPoint(0, 0), surface), TChart::Layers::Shapes, &textes);
    p.restore();
    // Playing a picture scales it by the device's resolution over the picture's own; that
    // share of the stretch is left to it.
    const double dpiX = double(textes.logicalDpiX()) / p.device()->logicalDpiX();
    const double dpiY = double(textes.logicalDpiY()) / p.device()->logicalDpiY();
    p.save();
    p.translate(boite.topLeft());
    p.scale(boite.width() / surface.width() * dpiX, boite.height() / surface.height() * dpiY);
    p.drawPicture(0, 0, textes);
    p.restore();
}
