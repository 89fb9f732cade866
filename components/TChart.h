#pragma once

#include "TBarSeries.h"

#include <QColor>
#include <QFont>
#include <QLine>
#include <QList>
#include <QMargins>
#include <QPolygon>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <functional>

class QPainter;
class QPaintDevice;

enum class TPanningMode { pmNone, pmHorizontal, pmVertical, pmBoth };
enum class TPanelBevel { bvNone, bvLowered, bvRaised };
enum class TBackImageMode { pbmStretch, pbmTile, pbmCenter };

// A font of the chart's texts with the colour they are written in.
struct TChartFont : public QFont
{
    TChartFont(const QFont &font = ArialPixels(11), const QColor &color = Qt::black)
        : QFont(font)
        , Color(color)
    {
    }
    QColor Color;
    friend bool operator==(const TChartFont &, const TChartFont &) = default;
};

struct TChartTitle
{
    QStringList Text{QStringLiteral("Intervalle QT")};
    bool Visible = true;
    TChartFont Font{ArialPixels(21), Qt::black};
    Qt::BrushStyle BrushStyle = Qt::NoBrush; // the title's background, none when NoBrush
    QColor BrushColor = Qt::white;
    QColor Color = Qt::white;
    bool AdjustFrame = false;
    bool FrameVisible = false;
    friend bool operator==(const TChartTitle &, const TChartTitle &) = default;
};

struct TChartWall
{
    QColor Color = Qt::white;
    QColor BrushColor = Qt::white;
    Qt::BrushStyle BrushStyle = Qt::SolidPattern;
    friend bool operator==(const TChartWall &, const TChartWall &) = default;
};

struct TChartGradient
{
    bool Visible = false;
    QColor StartColor{255, 128, 0};
    QColor EndColor{198, 255, 140};
    friend bool operator==(const TChartGradient &, const TChartGradient &) = default;
};

struct TChartLegend
{
    bool Visible = false;
    bool ResizeChart = false;
    QColor Color{77, 77, 57};
    TChartFont Font{ArialPixels(11), Qt::white};
    friend bool operator==(const TChartLegend &, const TChartLegend &) = default;
};

struct TChartAxis
{
    bool Visible = true;
    bool AxisVisible = true;
    bool GridVisible = true;
    bool TicksVisible = true;
    bool MinorTicksVisible = true;
    double Increment = 0;
    bool ExactDateTime = true;
    QColor TicksColor = Qt::black;
    TChartFont LabelsFont;
    TChartFont TitleFont;
    Qt::PenStyle GridStyle = Qt::DotLine;
    bool LabelsOnAxis = true;
    friend bool operator==(const TChartAxis &, const TChartAxis &) = default;
};

// Every setting of a chart except its size, position, border, visibility and series: what a
// copy of the chart carries.
struct TChartSettings
{
    QColor Color;             // background; a new chart takes its palette's button colour
    QMargins Margins{4, 4, 4, 4}; // pixels kept free inside the chart's edges
    TChartGradient Gradient;
    TBackImageMode BackImageMode = TBackImageMode::pbmCenter;
    QColor BackColor = Qt::white;
    TChartWall BackWall;
    TChartWall LeftWall{.BrushStyle = Qt::NoBrush};
    TChartWall BottomWall;
    TChartTitle Title;
    TChartTitle Foot{.Text = {}, .Visible = false, .Font = {ArialPixels(11), Qt::black}};
    TChartLegend Legend;
    TChartAxis LeftAxis = [] {
        TChartAxis axis;
        axis.Visible = axis.AxisVisible = axis.GridVisible = false;
        axis.TicksVisible = axis.MinorTicksVisible = false;
        axis.Increment = 1;
        axis.ExactDateTime = false;
        axis.TicksColor = Qt::white;
        axis.TitleFont.Color = Qt::white;
        return axis;
    }();
    TChartAxis RightAxis;
    TChartAxis TopAxis = [] {
        TChartAxis axis;
        axis.LabelsFont.Color = Qt::white;
        axis.LabelsOnAxis = false;
        return axis;
    }();
    TChartAxis BottomAxis;
    TChartAxis DepthAxis = [] {
        TChartAxis axis;
        axis.Visible = false;
        axis.LabelsFont.Color = axis.TitleFont.Color = Qt::white;
        axis.GridStyle = Qt::NoPen;
        return axis;
    }();
    bool View3D = true;
    bool View3DOrthogonal = true;
    int Chart3DPercent = 12; // depth of the 3D view
    bool View3DWalls = false;
    bool ClipPoints = false;
    bool Monochrome = false;
    int MaxPointsPerPage = 0; // 0: every point on one page
    int Page = 1;
    bool AllowZoom = false;
    TPanningMode AllowPanning = TPanningMode::pmNone;
    TPanelBevel BevelOuter = TPanelBevel::bvNone;
    int BevelWidth = 0;
    bool Locked = true;
    friend bool operator==(const TChartSettings &, const TChartSettings &) = default;
};

// Where one point of a series lands in a chart drawn into a rectangle.
struct TChartPointLayout
{
    TBarSeries *Series = nullptr;
    int Index = 0;   // the bar's index in its series
    bool Drawn = true; // false for a clNone point, which keeps its slot and label only
    QRect Front;     // the bar's front face
    QPolygon Top;    // the top and side faces, offset into the depth
    QPolygon Side;
    QRect MarkBox;
    QLine MarkLine;
    QString MarkText;
    QRect LabelRect;
};

struct TChartLayout
{
    QRect Chart;
    QList<QRect> TitleLines;
    QList<QRect> FootLines;
    QRect Plot;  // bars, their depth and their marks
    int ZeroY = 0;
    int DepthX = 0; // offset of the back plane: right and up
    int DepthY = 0;
    QList<TChartPointLayout> Points;
};

// A three-dimensional bar chart with value marks and labels. Of its settings it draws the
// background colour or gradient, margins, title and foot, the 3D depth, point clipping,
// monochrome and paging, and the bottom axis' labels; legend, walls, the other axes and bevel
// are kept for copying only: these charts show none.
class TChart : public QWidget
{
    Q_OBJECT
public:
    using MarkFormatter = std::function<QString(double value, const QString &valueFormat)>;

    explicit TChart(QWidget *parent = nullptr);
    ~TChart() override;

    const TChartSettings &Settings() const { return m_settings; }
    void setSettings(const TChartSettings &settings);

    const TChartTitle &Title() const { return m_settings.Title; }
    void setTitle(const TChartTitle &v) { set(&TChartSettings::Title, v); }
    QColor Color() const { return m_settings.Color; }
    void setColor(const QColor &v) { set(&TChartSettings::Color, v); }
    int Chart3DPercent() const { return m_settings.Chart3DPercent; }
    void setChart3DPercent(int v) { set(&TChartSettings::Chart3DPercent, v); }
    bool View3D() const { return m_settings.View3D; }
    void setView3D(bool v) { set(&TChartSettings::View3D, v); }
    bool View3DWalls() const { return m_settings.View3DWalls; }
    void setView3DWalls(bool v) { set(&TChartSettings::View3DWalls, v); }
    bool ClipPoints() const { return m_settings.ClipPoints; }
    void setClipPoints(bool v) { set(&TChartSettings::ClipPoints, v); }
    const TChartLegend &Legend() const { return m_settings.Legend; }
    void setLegend(const TChartLegend &v) { set(&TChartSettings::Legend, v); }
    const TChartAxis &LeftAxis() const { return m_settings.LeftAxis; }
    void setLeftAxis(const TChartAxis &v) { set(&TChartSettings::LeftAxis, v); }
    const TChartAxis &BottomAxis() const { return m_settings.BottomAxis; }
    void setBottomAxis(const TChartAxis &v) { set(&TChartSettings::BottomAxis, v); }
    const TChartGradient &Gradient() const { return m_settings.Gradient; }
    void setGradient(const TChartGradient &v) { set(&TChartSettings::Gradient, v); }
    bool AllowZoom() const { return m_settings.AllowZoom; }
    void setAllowZoom(bool v) { set(&TChartSettings::AllowZoom, v); }
    TPanningMode AllowPanning() const { return m_settings.AllowPanning; }
    void setAllowPanning(TPanningMode v) { set(&TChartSettings::AllowPanning, v); }
    TPanelBevel BevelOuter() const { return m_settings.BevelOuter; }
    void setBevelOuter(TPanelBevel v) { set(&TChartSettings::BevelOuter, v); }
    int BevelWidth() const { return m_settings.BevelWidth; }
    void setBevelWidth(int v) { set(&TChartSettings::BevelWidth, v); }
    bool Locked() const { return m_settings.Locked; }
    void setLocked(bool v) { set(&TChartSettings::Locked, v); }

    // A new, empty series owned by the chart, drawn after those already there.
    TBarSeries *AddSeries();
    QList<TBarSeries *> Series() const { return m_series; }
    int SeriesCount() const { return int(m_series.size()); }
    void RemoveAllSeries();

    // The geometry paintChart uses, with the fonts measured on device.
    TChartLayout Layout(const QRect &r, const QPaintDevice *device) const;
    // What a paint draws: everything, or the shapes alone, or the texts alone (with the clip
    // they are drawn in), laid out as they are together, so that the two can go to different
    // devices and still make the same chart; texts are then drawn over every shape.
    enum class Layers { All, Shapes, Texts };
    // Draws the chart in r, its fonts measured on `measure` (the painter's device by default).
    void paintChart(QPainter &p, const QRect &r, Layers layers = Layers::All,
                    const QPaintDevice *measure = nullptr) const;

    // The texts of the value marks; an empty function restores the default, which groups
    // thousands in the system's locale and keeps at most two decimals, as "#,##0.##".
    static void setMarkFormatter(MarkFormatter formatter);
    static QString MarkText(double value, const QString &valueFormat);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend class TBarSeries;
    void forgetSeries(TBarSeries *series);
    void destroySeries();
    // A change of what the chart shows: a repaint, and a word to a listening screen reader.
    void contentChanged();
    void announce();

    template<typename T>
    void set(T TChartSettings::*member, const T &value)
    {
        if (m_settings.*member == value)
            return;
        m_settings.*member = value;
        contentChanged();
    }

    TChartSettings m_settings;
    QList<TBarSeries *> m_series;
    bool m_announcePending = false;
    QString m_announcedName;
    QString m_announcedDescription;
};

// What a chart shows, in reading order, as its accessible description: its title lines when the
// title is drawn, then each bar drawn as its label and its mark, joined by " ; "
// ("QT normal ; MESURE 400 ; CORRIGE 410,82").
QString DescriptionGraphique(const TChart &chart);
