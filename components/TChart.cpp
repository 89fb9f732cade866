/*
 * Draws bar charts in two steps: Layout turns settings and series into rectangles, polygons and
 * texts for a given area and device, then paintChart paints from them. DescriptionGraphique reads
 * the same layout, so the accessible description follows what is drawn. Changes to the chart or
 * its series go through contentChanged, which asks for a repaint and, when someone listens, queues
 * one announcement. The chart owns its series and cuts their link back to it before deleting them.
 */
#include "TChart.h"

#include "Accessibilite.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace {

constexpr int kTitleGap = 4;      // between the title and the bars' room
constexpr int kLabelGap = 3;      // between the bars' room and the labels under it
constexpr int kMarkPaddingX = 3;  // text to frame, left and right
constexpr int kMarkPaddingY = 1;  // text to frame, top and bottom
constexpr int kMaxGradientBands = 256;
const QColor kOnePixelFace(254, 254, 254);

// Writes at most two decimals in the system's locale and ignores the value format: 3 becomes
// "3.00" then "3", and 12.5 becomes "12.50" then "12.5" where the decimal sign is a point.
QString defaultMarkText(double value, const QString &)
{
    const double hundredths = std::round(value * 100.0);
    // A value such as -0.004 rounds to minus zero, which equals 0; answering here keeps a "-0"
    // from being written.
    if (hundredths == 0)
        return QStringLiteral("0");
    const QLocale locale = QLocale::system();
    QString text = locale.toString(hundredths / 100.0, 'f', 2);
    const QString point = locale.decimalPoint();
    if (text.endsWith(point + QStringLiteral("00")))
        text.chop(2 + int(point.size()));
    else if (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}

// One formatter shared by all charts; being local to the function, it is ready at the first call
// whatever the order in which the program's statics are built.
TChart::MarkFormatter &markFormatter()
{
    static TChart::MarkFormatter formatter = defaultMarkText;
    return formatter;
}

// A band's channel: from white (band 0) to the bar's own channel (band n - 1).
int bandChannel(int channel, int band, int bands)
{
    // Needs at least two bands, or the division is by zero. A channel of 0 over three bands gives
    // 255, 128 and 0.
    return int(std::lround(255.0 + (channel - 255.0) * band / (bands - 1)));
}

void fillGradientFace(QPainter &p, const QRect &face, const QColor &c)
{
    const int height = face.height();
    if (height <= 0)
        return;
    // A single row has no room for two bands, the least that bandChannel can take.
    if (height == 1) {
        p.fillRect(face, kOnePixelFace);
        return;
    }
    // Bands are stacked from the bottom up, white at the foot and the bar's colour at the top.
    // Each band's upper bound is computed as the next one's lower bound, so rounding leaves
    // neither gap nor overlap: 512 rows make 256 bands of two rows.
    const int bands = std::min(height, kMaxGradientBands);
    const int bottom = face.top() + height; // one past the face's last row
    for (int i = 0; i < bands; ++i) {
        const int lower = bottom - i * height / bands;
        const int upper = bottom - (i + 1) * height / bands;
        const QColor band(bandChannel(c.red(), i, bands), bandChannel(c.green(), i, bands),
                          bandChannel(c.blue(), i, bands));
        p.fillRect(QRect(face.left(), upper, face.width(), lower - upper), band);
    }
}

QRect keptInside(QRect box, const QRect &area)
{
    // The right edge is treated first, so that a box wider than the area ends up aligned on the
    // left and overflows on the right. In an area from 0 to 99, a box 60 wide placed at 60 moves
    // to 40.
    if (box.right() > area.right())
        box.moveRight(area.right());
    if (box.left() < area.left())
        box.moveLeft(area.left());
    return box;
}

// The indices of a series' points in drawing order, cut to the chart's page.
QList<int> pointsShown(const TBarSeries &series, const TChartSettings &settings)
{
    QList<int> order(series.Count());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    const auto sortBy = [&](TChartListOrder listOrder, auto key) {
        if (listOrder == TChartListOrder::loNone)
            return;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return listOrder == TChartListOrder::loAscending ? key(a) < key(b) : key(a) > key(b);
        });
    };
    sortBy(series.XValues().Order, [&](int i) { return series.Bar(i).Position; });
    // The sort by value runs last and therefore decides; as the sort is stable, equal values keep
    // the order the positions gave them.
    sortBy(series.YValues().Order, [&](int i) { return series.Bar(i).Value; });
    if (settings.MaxPointsPerPage > 0) {
        // Pages count from 1, and a lower number is taken as the first page. With 10 points a
        // page, page 3 starts at index 20; a page past the end gives an empty list.
        const qsizetype first = qsizetype(std::max(settings.Page - 1, 0)) * settings.MaxPointsPerPage;
        order = order.mid(std::min(first, order.size()), settings.MaxPointsPerPage);
    }
    return order;
}

} // namespace

namespace {

// A bar chart: named by its window's code (the caption under it), described by what it draws.
class ChartAccessible : public QAccessibleWidget
{
public:
    explicit ChartAccessible(TChart *chart)
        : QAccessibleWidget(chart, QAccessible::Chart)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            const TChartTitle &titre = chart()->Title();
            return NomOuTexte(widget(), titre.Visible ? titre.Text.join(u' ').trimmed() : QString());
        }
        case QAccessible::Description:
            return DescriptionGraphique(*chart());
        default:
            return QAccessibleWidget::text(t);
        }
    }

private:
    // The cast holds because fabriqueGraphique makes this interface for a TChart alone.
    TChart *chart() const { return static_cast<TChart *>(object()); }
};

// The chart's interface is made by its own factory, installed with the first chart: the general
// factory of the painted widgets (InstallerAccessibilite) does not know the chart.
QAccessibleInterface *fabriqueGraphique(const QString &classe, QObject *objet)
{
    if (classe == QLatin1String("TChart") && objet && objet->isWidgetType())
        return new ChartAccessible(static_cast<TChart *>(objet));
    // A null answer lets Qt go on to the other factories.
    return nullptr;
}

} // namespace

// Joins the title's lines and one part per point, its label then its mark: "Ventes ; A 12 ; B 3".
// A point with neither adds no part.
QString DescriptionGraphique(const TChart &chart)
{
    QStringList parties;
    const TChartTitle &titre = chart.Title();
    if (titre.Visible) {
        for (const QString &ligne : titre.Text)
            if (!ligne.trimmed().isEmpty())
                parties << ligne.trimmed();
    }
    // The layout holds the points as drawn: paging and skipped points included.
    const TChartLayout layout = chart.Layout(chart.rect(), &chart);
    const bool libelles = chart.BottomAxis().Visible;
    for (const TChartPointLayout &point : layout.Points) {
        QStringList morceaux;
        if (libelles && !point.Series->Bar(point.Index).Label.isEmpty())
            morceaux << point.Series->Bar(point.Index).Label;
        // Layout gives a skipped point the mark text of value 0, which is not painted, so it must
        // not be told here either.
        if (point.Drawn && point.Series->Marks().Visible)
            morceaux << point.MarkText;
        if (!morceaux.isEmpty())
            parties << morceaux.join(u' ');
    }
    return parties.join(QStringLiteral(" ; "));
}

TChart::TChart(QWidget *parent)
    : QWidget(parent)
{
    static const bool fabriqueInstallee = [] {
        QAccessible::installFactory(fabriqueGraphique);
        return true;
    }();
    (void)fabriqueInstallee;
    m_settings.Color = palette().color(QPalette::Button);
}

TChart::~TChart()
{
    // Before QObject's own clean-up, or the series would reach back into a chart half destroyed.
    destroySeries();
}

void TChart::destroySeries()
{
    // The member list is emptied before the first delete, and each series loses its chart pointer,
    // so that its destructor does not call forgetSeries in the middle of the loop. Pointers handed
    // out by AddSeries are dangling afterwards.
    const QList<TBarSeries *> series = std::exchange(m_series, {});
    for (TBarSeries *s : series) {
        s->m_chart = nullptr;
        delete s;
    }
}

void TChart::setSettings(const TChartSettings &settings)
{
    if (settings == m_settings)
        return;
    m_settings = settings;
    contentChanged();
}

// The series belongs to the chart. A caller may still delete it, as its destructor then takes it
// off the list through forgetSeries.
TBarSeries *TChart::AddSeries()
{
    auto *series = new TBarSeries(this);
    m_series.append(series);
    contentChanged();
    return series;
}

void TChart::RemoveAllSeries()
{
    if (m_series.isEmpty())
        return;
    destroySeries();
    contentChanged();
}

// Called from the series' destructor: only the pointer is compared, and nothing of the series may
// be read here beyond that.
void TChart::forgetSeries(TBarSeries *series)
{
    if (m_series.removeOne(series))
        contentChanged();
}

void TChart::contentChanged()
{
    update();
    // Told once, after the handler that made the changes has returned, as the repaint is.
    if (m_announcePending || !AnnoncesEcoutees())
        return;
    // Ten AddBar calls in one handler thus queue a single announcement.
    m_announcePending = true;
    QMetaObject::invokeMethod(this, &TChart::announce, Qt::QueuedConnection);
}

void TChart::announce()
{
    // Cleared before any return, or a chart hidden at this moment would never queue another
    // announcement.
    m_announcePending = false;
    if (!isVisible())
        return;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(this);
    if (!iface)
        return;
    const QString name = iface->text(QAccessible::Name);
    const QString description = iface->text(QAccessible::Description);
    // The comparison stores the new text in passing. A change that leaves the text as it was, such
    // as another bar width, is repainted but not announced.
    if (name != std::exchange(m_announcedName, name))
        AnnoncerNom(this);
    if (description != std::exchange(m_announcedDescription, description))
        AnnoncerDescription(this);
}

void TChart::setMarkFormatter(MarkFormatter formatter)
{
    // An empty formatter restores the default, since MarkText calls whatever is stored without
    // testing it.
    markFormatter() = formatter ? std::move(formatter) : MarkFormatter(defaultMarkText);
}

QString TChart::MarkText(double value, const QString &valueFormat)
{
    return markFormatter()(value, valueFormat);
}

// Works from the outside in: margins, title from the top, foot and axis labels from the bottom,
// then the room for depth and marks; the bars' scale gets what is left. The device supplies the
// font metrics, so the same rectangle can give different boxes on screen and on paper.
TChartLayout TChart::Layout(const QRect &r, const QPaintDevice *device) const
{
    const TChartSettings &s = m_settings;
    TChartLayout layout;
    layout.Chart = r;
    const QRect inner = r.marginsRemoved(s.Margins);
    int top = inner.top();
    int bottom = inner.top() + inner.height(); // one past the last row

    if (s.Title.Visible) {
        const int lineHeight = QFontMetrics(s.Title.Font, device).height();
        for (qsizetype i = 0; i < s.Title.Text.size(); ++i) {
            layout.TitleLines.append(QRect(inner.left(), top, inner.width(), lineHeight));
            top += lineHeight;
        }
        top += kTitleGap;
    }
    if (s.Foot.Visible) {
        const int lineHeight = QFontMetrics(s.Foot.Font, device).height();
        // Lines are placed from the last one up and prepended, so the list stays in the order of
        // the text and paintChart can pair them by index.
        for (qsizetype i = s.Foot.Text.size(); i > 0; --i) {
            bottom -= lineHeight;
            layout.FootLines.prepend(QRect(inner.left(), bottom, inner.width(), lineHeight));
        }
        bottom -= kTitleGap;
    }
    const QFontMetrics labelMetrics(s.BottomAxis.LabelsFont, device);
    const int labelsTop = bottom - labelMetrics.height();
    if (s.BottomAxis.Visible)
        bottom = labelsTop - kLabelGap;

    // Points to draw, series by series; each slot holds one bar of every series, side by side.
    struct Shown { TBarSeries *series; QList<int> points; };
    QList<Shown> shown;
    qsizetype slotCount = 0;
    // Both ends start at 0, so the zero line is always on the scale: values 5 and 20 give 0 to 20,
    // values -5 and 10 give -5 to 10.
    double low = 0;
    double high = 0;
    bool marksAbove = false;
    bool marksBelow = false;
    int markHeightAbove = 0;
    int markHeightBelow = 0;
    for (TBarSeries *series : m_series) {
        Shown entry{series, pointsShown(*series, s)};
        slotCount = std::max(slotCount, entry.points.size());
        const int markHeight = QFontMetrics(series->Marks().Font, device).height()
                               + 2 * kMarkPaddingY + series->Marks().ArrowLength;
        for (int i : entry.points) {
            // A skipped point counts neither for the scale nor for the room kept for marks.
            if (series->Bar(i).Color == clNone)
                continue;
            const double v = series->Bar(i).Value * series->YValues().Multiplier;
            low = std::min(low, v);
            high = std::max(high, v);
            if (!series->Marks().Visible)
                continue;
            // A value of 0 has its mark above; the test must agree with the one that places the
            // marks further down, or the room is reserved on the wrong side.
            if (v < 0) {
                marksBelow = true;
                markHeightBelow = std::max(markHeightBelow, markHeight);
            } else {
                marksAbove = true;
                markHeightAbove = std::max(markHeightAbove, markHeight);
            }
        }
        shown.append(entry);
    }
    // This also keeps the divisor in yOf from being zero.
    if (high == low)
        high = low + 1; // all bars at 0: they lie on the bottom of the scale

    const int areaWidth = inner.width();
    const int areaHeight = std::max(bottom - top, 0);
    // The depth is a share of the smaller side: 15 percent of an area 400 by 200 gives 30 pixels.
    const int depth = s.View3D ? int(std::lround(s.Chart3DPercent / 100.0 * std::min(areaWidth, areaHeight)))
                               : 0;
    layout.DepthX = depth;
    layout.DepthY = depth;

    // The tallest bar needs room for its top face or for its mark, which starts half way into the
    // depth, whichever is higher: depth 30 and a mark height of 40 keep max(30, 15 + 40) = 55
    // pixels.
    const int scaleTop = top + std::max(depth, marksAbove ? depth / 2 + markHeightAbove : 0);
    const int scaleBottom = bottom - (marksBelow ? markHeightBelow : 0);
    // Rows grow downwards, hence the subtraction: on a scale of 0 to 20 between rows 50 and 250,
    // the value 5 falls on row 200.
    const auto yOf = [&](double v) {
        return int(std::lround(scaleBottom - (v - low) / (high - low) * (scaleBottom - scaleTop)));
    };
    layout.ZeroY = yOf(0);
    // Extended upwards by the depth, to where the top face of the tallest bar ends.
    layout.Plot = QRect(inner.left(), scaleTop - depth, areaWidth, scaleBottom - scaleTop + depth);

    // The depth is taken off the width so that the side face of the last bar, which leans to the
    // right, stays within the area.
    const double frontWidth = areaWidth - depth;
    const double slotWidth = slotCount > 0 ? frontWidth / double(slotCount) : 0;
    const double subWidth = shown.isEmpty() ? 0 : slotWidth / double(shown.size());
    for (qsizetype k = 0; k < shown.size(); ++k) {
        TBarSeries *series = shown[k].series;
        const TSeriesMarks &marks = series->Marks();
        const QFontMetrics markMetrics(marks.Font, device);
        const double barWidth = subWidth * series->BarWidthPercent() / 100.0;
        for (qsizetype slot = 0; slot < shown[k].points.size(); ++slot) {
            const int index = shown[k].points[slot];
            const TBar &bar = series->Bar(index);
            TChartPointLayout point;
            point.Series = series;
            point.Index = index;
            point.Drawn = bar.Color != clNone;
            // With slots of 100 pixels, two series and bars at 70 percent, each series has 50
            // pixels and a bar 35. From a left edge of 0, the first series' bar in the second slot
            // runs from 107.5 to 142.5, rounded to 108 and 143.
            const double x0 = inner.left() + slot * slotWidth + k * subWidth;
            const int left = int(std::lround(x0 + (subWidth - barWidth) / 2));
            const int right = int(std::lround(x0 + (subWidth + barWidth) / 2));
            const int centre = (left + right) / 2;
            // A skipped point keeps its slot and label; it lies flat on the zero line.
            const double v = point.Drawn ? bar.Value * series->YValues().Multiplier : 0;
            const int yValue = yOf(v);
            // A negative bar hangs from the zero line: zero on row 200 and the value on row 230
            // give a face from 200 to 230. A value of 0 gives a face of no height.
            const int faceTop = std::min(yValue, layout.ZeroY);
            const int faceBottom = std::max(yValue, layout.ZeroY);
            point.Front = QRect(left, faceTop, right - left, faceBottom - faceTop);
            point.Top = QPolygon({QPoint(left, faceTop), QPoint(right, faceTop),
                                  QPoint(right + depth, faceTop - depth), QPoint(left + depth, faceTop - depth)});
            point.Side = QPolygon({QPoint(right, faceTop), QPoint(right + depth, faceTop - depth),
                                   QPoint(right + depth, faceBottom - depth), QPoint(right, faceBottom)});

            point.MarkText = marks.Style == TSeriesMarksStyle::smsLabel ? bar.Label
                                                                         : MarkText(v, series->ValueFormat());
            const QSize box(markMetrics.horizontalAdvance(point.MarkText) + 2 * kMarkPaddingX,
                            markMetrics.height() + 2 * kMarkPaddingY);
            if (v < 0) {
                // Below the end of a bar that hangs under 0.
                point.MarkLine = QLine(centre, faceBottom, centre, faceBottom + marks.ArrowLength);
                point.MarkBox = QRect(QPoint(centre - box.width() / 2, faceBottom + marks.ArrowLength), box);
            } else {
                // From the middle of the top face, half way into the depth.
                const int anchor = faceTop - depth / 2;
                point.MarkLine = QLine(centre, anchor, centre, anchor - marks.ArrowLength);
                point.MarkBox = QRect(QPoint(centre - box.width() / 2, anchor - marks.ArrowLength - box.height()), box);
            }
            // Only the box moves, and only sideways; the arrow stays on the middle of the bar.
            point.MarkBox = keptInside(point.MarkBox, r);

            const int labelWidth = labelMetrics.horizontalAdvance(bar.Label);
            point.LabelRect = keptInside(QRect(centre - labelWidth / 2, labelsTop, labelWidth, labelMetrics.height()), r);
            layout.Points.append(point);
        }
    }
    return layout;
}

// Paints the background, title and foot, bars, marks and axis labels in that order. Shapes and
// texts can be painted in separate passes, which match as long as both receive the same rectangle
// and the same measuring device. `measure` replaces the painter's own device for the font metrics.
void TChart::paintChart(QPainter &p, const QRect &r, Layers layers, const QPaintDevice *measure) const
{
    const TChartSettings &s = m_settings;
    const TChartLayout layout = Layout(r, measure ? measure : p.device());
    const bool shapes = layers != Layers::Texts;
    const bool texts = layers != Layers::Shapes;
    const auto shade = [&](const QColor &c) {
        if (!s.Monochrome)
            return c;
        // qGray weighs the channels by how bright they look: the default orange (255, 128, 0)
        // becomes grey 151.
        const int grey = qGray(c.rgb());
        return QColor(grey, grey, grey);
    };

    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    if (shapes && s.Gradient.Visible) {
        QLinearGradient gradient(r.topLeft(), r.bottomLeft());
        gradient.setColorAt(0, shade(s.Gradient.StartColor));
        gradient.setColorAt(1, shade(s.Gradient.EndColor));
        p.fillRect(r, gradient);
    } else if (shapes && s.Color.isValid()) {
        // With an invalid colour and no gradient, what lies under the chart shows through.
        p.fillRect(r, shade(s.Color));
    }

    const auto drawTitle = [&](const TChartTitle &title, const QList<QRect> &lines) {
        if (lines.isEmpty())
            return;
        const QRect area = std::accumulate(lines.begin(), lines.end(), QRect(), [](QRect a, QRect b) { return a | b; });
        if (shapes && title.BrushStyle != Qt::NoBrush)
            p.fillRect(area, QBrush(shade(title.BrushColor), title.BrushStyle));
        p.setFont(title.Font);
        p.setPen(shade(title.Font.Color));
        if (texts)
            for (qsizetype i = 0; i < lines.size(); ++i)
                p.drawText(lines[i], Qt::AlignHCenter | Qt::AlignTop, title.Text.value(i));
        if (shapes && title.FrameVisible) {
            p.setBrush(Qt::NoBrush);
            // A one-pixel pen draws one column and one row beyond the rectangle's size, so the
            // frame is reduced by one each way to stay on the area's own edge. The frames of bars
            // and marks do the same.
            p.drawRect(area.adjusted(0, 0, -1, -1));
        }
    };
    drawTitle(s.Title, layout.TitleLines);
    drawTitle(s.Foot, layout.FootLines);

    // A second save confines the clipping to bars and marks; the axis labels lie under the plot
    // and would be cut off if it still held.
    p.save();
    if (s.ClipPoints)
        p.setClipRect(layout.Plot);
    // Left to right, so each bar hides the side face of the one before, as in depth.
    for (const TChartPointLayout &point : layout.Points) {
        if (!point.Drawn || !shapes)
            continue;
        const TBarSeries &series = *point.Series;
        const QColor colour = shade(CouleurQt(series.BarColor(point.Index)));
        p.setPen(Qt::NoPen);
        p.fillRect(point.Front, colour);
        // darker() divides the brightness: with Dark3D, 240 becomes 192 on the top face and 160 on
        // the side.
        p.setBrush(series.Dark3D() ? colour.darker(125) : colour);
        p.drawPolygon(point.Top);
        p.setBrush(series.Dark3D() ? colour.darker(150) : colour);
        p.drawPolygon(point.Side);
        if (series.BarStyle() == TBarStyle::bsRectGradient)
            fillGradientFace(p, point.Front, colour);
        if (series.BarPen().Visible) {
            p.setPen(QPen(shade(CouleurQt(series.BarPen().Color)), series.BarPen().Width));
            p.setBrush(Qt::NoBrush);
            p.drawRect(point.Front.adjusted(0, 0, -1, -1));
            p.drawPolygon(point.Top);
            p.drawPolygon(point.Side);
        }
    }
    // Marks have their own loop after all the bars, so that no bar covers the mark of an earlier
    // one.
    for (const TChartPointLayout &point : layout.Points) {
        const TSeriesMarks &marks = point.Series->Marks();
        if (!point.Drawn || !marks.Visible)
            continue;
        if (shapes) {
            p.setPen(shade(CouleurQt(marks.ArrowColor)));
            p.drawLine(point.MarkLine);
            p.fillRect(point.MarkBox, shade(CouleurQt(marks.BackColor)));
            if (marks.FrameVisible) {
                p.setPen(shade(CouleurQt(marks.FrameColor)));
                p.setBrush(Qt::NoBrush);
                p.drawRect(point.MarkBox.adjusted(0, 0, -1, -1));
            }
        }
        if (texts) {
            p.setFont(marks.Font);
            p.setPen(shade(CouleurQt(marks.FontColor)));
            p.drawText(point.MarkBox, Qt::AlignCenter, point.MarkText);
        }
    }
    p.restore();

    if (texts && s.BottomAxis.Visible) {
        p.setFont(s.BottomAxis.LabelsFont);
        p.setPen(shade(s.BottomAxis.LabelsFont.Color));
        // There is no test of Drawn here: a skipped point still shows its label.
        for (const TChartPointLayout &point : layout.Points) {
            const QString &label = point.Series->Bar(point.Index).Label;
            if (!label.isEmpty())
                p.drawText(point.LabelRect, Qt::AlignCenter, label);
        }
    }
    p.restore();
}

void TChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The rectangle and device are those DescriptionGraphique uses, so the description and the
    // screen come from the same layout.
    paintChart(p, rect());
}
