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

QPicture TQRChart::Recording() const
{
    QPicture picture;
    const QRect surface(QPoint(0, 0), LayoutSize());
    picture.setBoundingRect(surface);
    QPainter p(&picture);
    m_chart->paintChart(p, surface);
    p.end();
    return picture;
}

void TQRChart::Print(QPainter &p, double scale) const
{
    const QSize surface = LayoutSize();
    if (surface.isEmpty())
        return;
    const QPicture picture = Recording();
    const QRectF boite = DeviceRect(scale);
    // Playing a picture scales it by the device's resolution over the picture's own; that
    // share of the stretch is left to it.
    const double dpiX = double(picture.logicalDpiX()) / p.device()->logicalDpiX();
    const double dpiY = double(picture.logicalDpiY()) / p.device()->logicalDpiY();
    p.save();
    p.translate(boite.topLeft());
    p.scale(boite.width() / surface.width() * dpiX, boite.height() / surface.height() * dpiY);
    p.drawPicture(0, 0, picture);
    p.restore();
}
