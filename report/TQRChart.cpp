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

void TQRChart::Print(QPainter &p, double scale) const
{
    const QSize surface = LayoutSize();
    if (surface.isEmpty())
        return;
    // Drawn straight onto the page, stretched from the 96 ppi surface into the item's box.
    const QRectF boite = DeviceRect(scale);
    p.save();
    p.translate(boite.topLeft());
    p.scale(boite.width() / surface.width(), boite.height() / surface.height());
    m_chart->paintChart(p, QRect(QPoint(0, 0), surface));
    p.restore();
}
