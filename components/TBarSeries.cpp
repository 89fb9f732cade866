/*
 * Holds the bars and settings of one series and asks the chart for a repaint after each change.
 * Setters given an equal value stop before that request.
 */
#include "TBarSeries.h"

#include "TChart.h"

TBarSeries::TBarSeries(TChart *chart)
    : QObject(chart)
    , m_chart(chart)
{
}

TBarSeries::~TBarSeries()
{
    // Null when the chart itself is deleting the series; otherwise the chart must drop its pointer
    // to it.
    if (m_chart)
        m_chart->forgetSeries(this);
}

void TBarSeries::Clear()
{
    if (m_bars.isEmpty())
        return;
    m_bars.clear();
    requestRepaint();
}

int TBarSeries::AddBar(double value, const QString &label, TColor color)
{
    // The position is the count before the append, so the first bar after Clear stands at 0 again.
    m_bars.append(TBar{double(m_bars.size()), value, label, color});
    requestRepaint();
    return int(m_bars.size()) - 1;
}

TColor TBarSeries::BarColor(int index) const
{
    const TColor own = m_bars.at(index).Color;
    return own == clTeeColor ? m_settings.SeriesColor : own;
}

void TBarSeries::Assign(const TBarSeries &source)
{
    if (&source == this)
        return;
    m_settings = source.m_settings;
    m_bars = source.m_bars;
    requestRepaint();
}

void TBarSeries::setSettings(const TBarSeriesSettings &settings)
{
    if (settings == m_settings)
        return;
    m_settings = settings;
    requestRepaint();
}

void TBarSeries::requestRepaint()
{
    if (m_chart)
        m_chart->contentChanged();
}
