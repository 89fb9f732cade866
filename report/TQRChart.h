#pragma once

#include "TChart.h"
#include "TQRPrintable.h"

#include <QPicture>
#include <QSize>

#include <memory>


// A chart item of a report: a drawing chart, never shown, laid out at the item's size on the
// 96 ppi screen, recorded as vector drawing and stretched into the item's box on the page.
class TQRChart : public TQRPrintable
{
    Q_OBJECT
public:
    explicit TQRChart(QObject *parent = nullptr);
    ~TQRChart() override;

    // The drawing chart the item prints; it belongs to the item.
    TChart *Chart() const { return m_chart.get(); }

    // The surface the chart is laid out on: the box in pixels at 96 ppi.
    QSize LayoutSize() const;
    // The chart's drawing on that surface, as vector operations: all of it, or its shapes or
    // its texts alone.
    QPicture Recording(TChart::Layers layers = TChart::Layers::All) const;

    void Print(QPainter &p, double scale) const override;

private:
    std::unique_ptr<TChart> m_chart;
};
