#pragma once

#include "Polices.h"
#include "TColor.h"

#include <QFont>
#include <QList>
#include <QObject>
#include <QString>

class TChart;

// One bar: where it stands, its value, the text under it and its colour.
struct TBar
{
    double Position = 0; // number of bars in the series when it was added
    double Value = 0;
    QString Label;
    TColor Color = clTeeColor;
    friend bool operator==(const TBar &, const TBar &) = default;
};

enum class TBarStyle { bsRectangle, bsRectGradient };
enum class TSeriesMarksStyle { smsValue, smsLabel };
enum class TChartListOrder { loNone, loAscending, loDescending };
enum class TTeeFunction { tfNone, tfAdd };

struct TBarPen
{
    bool Visible = false;
    TColor Color = 0;
    int Width = 1;
    friend bool operator==(const TBarPen &, const TBarPen &) = default;
};

struct TSeriesMarks
{
    bool Visible = true;
    TSeriesMarksStyle Style = TSeriesMarksStyle::smsValue;
    TColor BackColor = 0xB7FFFF; // (255, 255, 183)
    int ArrowLength = 20;        // pixels between the bar and its mark
    TColor ArrowColor = 0;
    bool FrameVisible = true;
    TColor FrameColor = 0;
    QFont Font = ArialPixels(11);
    TColor FontColor = 0;
    friend bool operator==(const TSeriesMarks &, const TSeriesMarks &) = default;
};

struct TChartValueList
{
    TChartListOrder Order = TChartListOrder::loNone;
    double Multiplier = 1;
    bool DateTime = false;
    QString Name;
    friend bool operator==(const TChartValueList &, const TChartValueList &) = default;
};

// Everything a bar series carries besides its bars, copied whole from one series to another.
struct TBarSeriesSettings
{
    TBarStyle BarStyle = TBarStyle::bsRectGradient;
    bool Dark3D = false;
    TBarPen BarPen;
    TColor SeriesColor = 0x0080FF; // (255, 128, 0)
    TSeriesMarks Marks;
    QString ValueFormat = QStringLiteral("#,##0.##");
    bool ShowInLegend = false;
    TChartValueList XValues{.Name = QStringLiteral("X ")};
    TChartValueList YValues{.Name = QStringLiteral("Histo. ")};
    Qt::CursorShape Cursor = Qt::ArrowCursor;
    QString Title;
    int BarWidthPercent = 70; // share of its slot a bar fills
    // A function object without a data source derives nothing: the bars shown are the bars added.
    TTeeFunction Function = TTeeFunction::tfNone;
    friend bool operator==(const TBarSeriesSettings &, const TBarSeriesSettings &) = default;
};

// A bar series of a TChart: an ordered list of bars and the settings they are drawn with.
class TBarSeries : public QObject
{
    Q_OBJECT
public:
    ~TBarSeries() override;

    TChart *ParentChart() const { return m_chart; }

    void Clear();
    int AddBar(double value, const QString &label, TColor color);
    int Count() const { return int(m_bars.size()); }
    const TBar &Bar(int index) const { return m_bars.at(index); }
    const QList<TBar> &Bars() const { return m_bars; }
    // The colour a bar is drawn in: its own, or SeriesColor for clTeeColor.
    TColor BarColor(int index) const;

    // Copies every setting and every bar of source; the chart and the name stay.
    void Assign(const TBarSeries &source);

    const TBarSeriesSettings &Settings() const { return m_settings; }
    void setSettings(const TBarSeriesSettings &settings);

    TBarStyle BarStyle() const { return m_settings.BarStyle; }
    void setBarStyle(TBarStyle v) { set(&TBarSeriesSettings::BarStyle, v); }
    bool Dark3D() const { return m_settings.Dark3D; }
    void setDark3D(bool v) { set(&TBarSeriesSettings::Dark3D, v); }
    const TBarPen &BarPen() const { return m_settings.BarPen; }
    void setBarPen(const TBarPen &v) { set(&TBarSeriesSettings::BarPen, v); }
    TColor SeriesColor() const { return m_settings.SeriesColor; }
    void setSeriesColor(TColor v) { set(&TBarSeriesSettings::SeriesColor, v); }
    const TSeriesMarks &Marks() const { return m_settings.Marks; }
    void setMarks(const TSeriesMarks &v) { set(&TBarSeriesSettings::Marks, v); }
    const QString &ValueFormat() const { return m_settings.ValueFormat; }
    void setValueFormat(const QString &v) { set(&TBarSeriesSettings::ValueFormat, v); }
    bool ShowInLegend() const { return m_settings.ShowInLegend; }
    void setShowInLegend(bool v) { set(&TBarSeriesSettings::ShowInLegend, v); }
    const TChartValueList &XValues() const { return m_settings.XValues; }
    void setXValues(const TChartValueList &v) { set(&TBarSeriesSettings::XValues, v); }
    const TChartValueList &YValues() const { return m_settings.YValues; }
    void setYValues(const TChartValueList &v) { set(&TBarSeriesSettings::YValues, v); }
    Qt::CursorShape Cursor() const { return m_settings.Cursor; }
    void setCursor(Qt::CursorShape v) { set(&TBarSeriesSettings::Cursor, v); }
    const QString &Title() const { return m_settings.Title; }
    void setTitle(const QString &v) { set(&TBarSeriesSettings::Title, v); }
    int BarWidthPercent() const { return m_settings.BarWidthPercent; }
    void setBarWidthPercent(int v) { set(&TBarSeriesSettings::BarWidthPercent, v); }
    TTeeFunction Function() const { return m_settings.Function; }
    void setFunction(TTeeFunction v) { set(&TBarSeriesSettings::Function, v); }

private:
    friend class TChart; // the chart alone creates its series
    explicit TBarSeries(TChart *chart);

    template<typename T>
    void set(T TBarSeriesSettings::*member, const T &value)
    {
        if (m_settings.*member == value)
            return;
        m_settings.*member = value;
        requestRepaint();
    }
    void requestRepaint(); // the chart paints later, when the window system asks

    TChart *m_chart = nullptr;
    TBarSeriesSettings m_settings;
    QList<TBar> m_bars;
};
