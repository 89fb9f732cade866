/*
 * Checks a bar chart widget at three levels: its list of series and bars, the geometry it
 * computes, and the pixels or drawing operations it produces. Most drawing tests ask Layout()
 * where a bar, mark or label should be, paint the chart into an image of the same size, and then
 * look at pixels at those places. Fake paint devices count the kinds of operations, and event
 * filters count repaints in windows that are really shown. The mark formatter is static and the
 * default number format follows the system locale, so both are state shared between tests.
 */
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPicture>
#include <QPointer>
#include <QTest>

#include <cmath>
#include <functional>

#include "TChart.h"

namespace {

// The low byte of a TColor is red and the third one blue: 0x0080FF is drawn as red 255, green 128,
// blue 0.
constexpr TColor kOlive = 0x008080;
constexpr TColor kOrange = 0x0080FF;
constexpr TColor kRed = 0x0000F0;
const QSize kMainChart(195, 353);
const QSize kSixBarChart(562, 193);
const QSize kReportChart(593, 312);
// addSix() pairs these by index with its values, so the list must keep at least six entries.
const QStringList kSixLabels{"BAZETT", "FRIDERICIA", "HODGES", "KARJALAINEN", "RAUTAHARJU", "SAGIE"};

QImage render(const TChart &chart, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // Magenta is not a colour used by these charts, so an area the chart fails to paint stands out
    // and breaks comparisons with its background.
    image.fill(Qt::magenta);
    QPainter p(&image);
    chart.paintChart(p, QRect(QPoint(), size));
    return image;
}

// The geometry follows the rectangle, so a one-pixel device is enough. Positions from here are
// valid in an image from render() only when both were given the same size.
TChartLayout layoutOf(const TChart &chart, QSize size)
{
    const QImage device(1, 1, QImage::Format_RGB32);
    return chart.Layout(QRect(QPoint(), size), &device);
}

QColor pixel(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y);
}

// The band colour the gradient must give band i of n.
QColor expectedBand(QColor c, int i, int n)
{
    // Each channel goes in a straight line from 255 at band 0 to the colour's own value at band n
    // - 1. For a channel of 128 with n = 120, band 60 gives 255 - 127 * 60 / 119 = 190.97, rounded
    // to 191. n must be at least 2, since n - 1 is the divisor.
    const auto channel = [&](int v) { return int(std::lround(255 + (v - 255) * double(i) / (n - 1))); };
    return QColor(channel(c.red()), channel(c.green()), channel(c.blue()));
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    // Returning false lets the event go on to the widget, so counting does not prevent the
    // painting.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A device that records what kind of drawing operations reach it.
class RecordingEngine : public QPaintEngine
{
public:
    // Totals over the engine's lifetime: begin() does not reset them, so a separate count needs a
    // new device.
    int bitmaps = 0, rects = 0, polygons = 0, lines = 0, texts = 0;
    // Claiming all features keeps QPainter from emulating what an engine lacks, which could change
    // the kind of operation that arrives.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    // A false result here would leave the painter inactive and nothing would be recorded.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    // This and the next two overrides share one counter, so a bitmap is noticed whichever way it
    // is drawn.
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { ++bitmaps; }
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override { ++bitmaps; }
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override { ++bitmaps; }
    // Qt may hand over several rectangles in one call; adding n counts the shapes and not the
    // calls. The line overrides do the same.
    void drawRects(const QRect *, int n) override { rects += n; }
    void drawRects(const QRectF *, int n) override { rects += n; }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { ++polygons; }
    void drawLines(const QLineF *, int n) override { lines += n; }
    void drawLines(const QLine *, int n) override { lines += n; }
    // Counts text items, not strings, as Qt may split one string into several items. Overriding it
    // also keeps the base class from turning the text into paths.
    void drawTextItem(const QPointF &, const QTextItem &) override { ++texts; }
    Type type() const override { return QPaintEngine::User; }
};

class RecordingDevice : public QPaintDevice
{
public:
    // Mutable because paintEngine() is const but has to return a pointer through which the painter
    // changes the engine.
    mutable RecordingEngine engine;
    QPaintEngine *paintEngine() const override { return &engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return kReportChart.width();
        case PdmHeight: return kReportChart.height();
        // The millimetres agree with the pixel size at 96 dpi: 593 / 96 * 25.4 = 156.9, so 157,
        // and 312 / 96 * 25.4 = 82.55, so 83.
        case PdmWidthMM: return 157;
        case PdmHeightMM: return 83;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        // Qt expects this ratio in fixed point, so the factor itself stands for a ratio of 1.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        }
        return 0;
    }
};

// Records the context menus that reach it, so a test can tell one was passed up.
class Window : public QWidget
{
public:
    int menus = 0;

protected:
    void contextMenuEvent(QContextMenuEvent *e) override
    {
        ++menus;
        // Accepting ends the event's way up, so one right-click counts once.
        e->accept();
    }
};

// values must hold at least six entries; further ones are ignored. The second bar is orange and
// the others olive, which makes a mix-up of bar colours visible.
void addSix(TBarSeries &series, const QList<double> &values)
{
    for (int i = 0; i < 6; ++i)
        series.AddBar(values[i], kSixLabels[i], i == 1 ? kOrange : kOlive);
}

} // namespace

using ChartAction = std::function<void(TChart &, TBarSeries &)>;
// QTest stores column values in QVariant, which needs the type declared. The macro has to stand
// outside any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(ChartAction)

class tst_TChart : public QObject
{
    Q_OBJECT
private slots:
    void addBarAppendsInOrderAndClearRestarts();
    void removingSeriesDestroysThem();
    // QTest calls a _data slot first, then runs the slot of the same name once for each row it
    // added.
    void titleLine_data();
    void titleLine();
    void copyDrawsTheSame();
    void gradientBands_data();
    void gradientBands();
    void onePixelFace();
    void barsAndMarksAroundZero_data();
    void barsAndMarksAroundZero();
    void reservedColours_data();
    void reservedColours();
    void skippedPointKeepsItsSlotOnly();
    void markFormatterHook();
    void defaultMarkText_data();
    void defaultMarkText();
    void drawsWithVectorOperationsOnly();
    void shapesThenTextsDrawTheWholeChart();
    void changeRequestsALaterRepaint_data();
    void changeRequestsALaterRepaint();
    void hiddenChartIsNotPainted();
    void rightClickReachesTheWindow();
};

void tst_TChart::addBarAppendsInOrderAndClearRestarts()
{
    TChart chart;
    TBarSeries *series = chart.AddSeries();
    QCOMPARE(series->ParentChart(), &chart);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(series->AddBar(100.0 + i, kSixLabels[i], TColor(i)), i);
    QCOMPARE(series->Count(), 6);
    // A bar's position is its index as a double, so the bar at index 3 has position 3.0 and value
    // 103.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(series->Bar(i), (TBar{double(i), 100.0 + i, kSixLabels[i], TColor(i)}));

    series->Clear();
    QCOMPARE(series->Count(), 0);
    // After Clear() the numbering starts again: the new bar gets index 0 and position 0, not 6.
    QCOMPARE(series->AddBar(-5, QStringLiteral("MESURE"), kOlive), 0);
    QCOMPARE(series->Bar(0).Position, 0.0);
}

void tst_TChart::removingSeriesDestroysThem()
{
    TChart chart;
    // A QPointer turns null when its object is destroyed, which lets the test see the deletion
    // without touching freed memory.
    QPointer<TBarSeries> first = chart.AddSeries();
    QPointer<TBarSeries> second = chart.AddSeries();
    QCOMPARE(chart.Series(), (QList<TBarSeries *>{first, second}));

    // A series deleted from outside must also leave its chart's list, or the chart would keep a
    // dangling pointer.
    delete first.data();
    QCOMPARE(chart.Series(), QList<TBarSeries *>{second});

    chart.RemoveAllSeries();
    // Checked without running the event loop, so the series has to be destroyed during the call
    // and not by a deferred delete.
    QVERIFY(second.isNull());
    QCOMPARE(chart.SeriesCount(), 0);
}

void tst_TChart::titleLine_data()
{
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ink");
    QTest::newRow("design line shown") << true << QStringLiteral("Intervalle QT") << true;
    QTest::newRow("class text replaces the line") << true << QStringLiteral("QT normal") << true;
    // The title keeps one line that happens to be empty; the list itself is not empty, so Text[0]
    // stays valid.
    QTest::newRow("empty text leaves an empty title") << true << QString() << false;
    QTest::newRow("hidden title draws nothing") << false << QStringLiteral("Intervalle QT") << false;
}

// Without bars, anything in the chart's top rows that is not background is the title.
void tst_TChart::titleLine()
{
    QFETCH(bool, visible);
    QFETCH(QString, text);
    QFETCH(bool, ink);
    TChart chart;
    QCOMPARE(chart.Title().Text, QStringList{QStringLiteral("Intervalle QT")});
    // This is a copy: editing it changes nothing in the chart until setTitle() hands it back.
    TChartTitle title = chart.Title();
    title.Text[0] = text;
    title.Visible = visible;
    chart.setTitle(title);
    QCOMPARE(chart.Title().Text, QStringList{text});

    const QImage image = render(chart, kMainChart);
    const QColor background = chart.Color();
    int inked = 0;
    // Starting from opposite extremes, the first inked pixel sets both bounds.
    int inkLeft = kMainChart.width(), inkRight = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < kMainChart.width(); ++x)
            if (pixel(image, x, y) != background) {
                ++inked;
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
            }
    QCOMPARE(inked > 0, ink);
    if (ink) // centred, within a couple of pixels of glyph side bearings
        QVERIFY2(std::abs(inkLeft + inkRight - kMainChart.width()) <= 4,
                 qPrintable(QStringLiteral("ink from %1 to %2").arg(inkLeft).arg(inkRight)));
}

// The report's copy: every setting but the widget's own state, then each series with its bars.
void tst_TChart::copyDrawsTheSame()
{
    TChart source;
    // The settings are moved away from the chart's present ones so that a value lost in the copy
    // can show up in the comparisons below.
    TChartSettings settings = source.Settings();
    settings.Color = Qt::white;
    settings.Title.Visible = false;
    settings.Title.Text = QStringList{QString()};
    settings.Chart3DPercent = 20;
    source.setSettings(settings);
    TBarSeries *series = source.AddSeries();
    series->setBarWidthPercent(65);
    series->setTitle(QStringLiteral("KORVELIN2"));
    series->setSeriesColor(kRed);
    TSeriesMarks marks = series->Marks();
    marks.ArrowLength = 12;
    series->setMarks(marks);
    addSix(*series, {416.33, 410.71, 408.75, 412.63, 412.42, 411.85});
    // A negative bar brings in the part under the zero line, and clTeeColor makes its look depend
    // on the series colour, so that colour has to be copied too.
    series->AddBar(-90, QStringLiteral("SERIE"), clTeeColor);

    TChart target;
    target.resize(40, 30);
    QPointer<TBarSeries> old = target.AddSeries();
    old->AddBar(1000, QStringLiteral("ANCIEN"), kOlive);
    const QImage sourceImage = render(source, kReportChart);
    // Shows that the target really differs beforehand; otherwise the final image comparison would
    // prove nothing.
    QVERIFY(render(target, kReportChart) != sourceImage);

    // The old series goes first: left in place, it would remain beside the copies, and its bar of
    // 1000 would still be part of the chart.
    target.RemoveAllSeries();
    target.setSettings(source.Settings());
    for (const TBarSeries *s : source.Series())
        target.AddSeries()->Assign(*s);

    QVERIFY(old.isNull());
    // The widget's size is not part of the settings and must survive the copy.
    QCOMPARE(target.size(), QSize(40, 30));
    QCOMPARE(target.Settings(), source.Settings());
    QCOMPARE(target.SeriesCount(), 1);
    QCOMPARE(target.Series()[0]->Settings(), series->Settings());
    QCOMPARE(target.Series()[0]->Bars(), series->Bars());
    QCOMPARE(render(target, kReportChart), sourceImage);
}

// Each colour here has a channel at 0, which spans 255 levels over at most 255 steps. Neighbouring
// bands therefore always differ, and the test can tell them apart as separate runs.
void tst_TChart::gradientBands_data()
{
    QTest::addColumn<TColor>("colour");
    QTest::addColumn<int>("faceHeight");
    QTest::addColumn<QSize>("size");
    QTest::newRow("olive, 120 rows: one band a row") << kOlive << 120 << QSize(562, 300);
    QTest::newRow("orange, 2 rows: white then orange") << kOrange << 2 << kSixBarChart;
    QTest::newRow("black, 17 rows") << TColor(0) << 17 << kMainChart;
    QTest::newRow("red, 400 rows: capped at 256 bands") << kRed << 400 << QSize(300, 600);
    QTest::newRow("black, 256 rows: exactly 256 bands") << TColor(0) << 256 << QSize(300, 600);
}

// Walks the front face's centre column from the bottom: runs of one colour are the bands.
void tst_TChart::gradientBands()
{
    QFETCH(TColor, colour);
    QFETCH(int, faceHeight);
    QFETCH(QSize, size);
    TChart chart;
    TBarSeries *series = chart.AddSeries();
    series->AddBar(1000, QString(), kOlive);
    series->AddBar(0, QString(), colour);
    // The first bar, at 1000, sets the scale, and its height in pixels gives the conversion from
    // value to height.
    const int fullHeight = layoutOf(chart, size).Points[0].Front.height();
    QVERIFY(fullHeight >= faceHeight);
    series->Clear();
    series->AddBar(1000, QString(), kOlive);
    // The 1000 bar is kept so the scale does not move. If it were 240 pixels high, a face of 120
    // rows would need the value 1000 * 120 / 240 = 500.
    series->AddBar(1000.0 * faceHeight / fullHeight, QString(), colour);

    const TChartLayout layout = layoutOf(chart, size);
    const QRect face = layout.Points[1].Front;
    QCOMPARE(face.height(), faceHeight);
    // QRect::bottom() is the last row inside the rectangle, so the zero line is the row just below
    // the face.
    QCOMPARE(face.bottom() + 1, layout.ZeroY);
    const QImage image = render(chart, size);

    QList<QPair<QColor, int>> runs;
    for (int y = face.bottom(); y >= face.top(); --y) {
        const QColor c = pixel(image, face.center().x(), y);
        // Both edges must match the centre, which makes the bands purely horizontal.
        QCOMPARE(pixel(image, face.left(), y), c);
        QCOMPARE(pixel(image, face.right(), y), c);
        if (!runs.isEmpty() && runs.last().first == c)
            ++runs.last().second;
        else
            runs.append({c, 1});
    }
    // One band a row up to 256. Beyond that, rows share bands.
    const int bands = std::min(faceHeight, 256);
    QCOMPARE(runs.size(), bands);
    for (int i = 0; i < bands; ++i) {
        QCOMPARE(runs[i].first, expectedBand(CouleurQt(colour), i, bands));
        // Bands may differ by one row at most: 400 rows over 256 bands gives runs of 1 or 2 rows,
        // while 120 rows over 120 bands gives exactly 1.
        QVERIFY(runs[i].second == faceHeight / bands || runs[i].second == (faceHeight + bands - 1) / bands);
    }
    QCOMPARE(runs.first().first, QColor(Qt::white));
    QCOMPARE(runs.last().first, CouleurQt(colour));

    // Top and side faces keep the bar's colour, not darkened; x clear of the mark's line.
    const int depth = layout.DepthX;
    // The depth is drawn at a slant, so half the depth up goes with half the depth to the right.
    // Sampling at these offsets stays inside the top and side faces and away from their edges.
    QCOMPARE(pixel(image, face.left() + depth / 2 + 2, face.top() - depth / 2), CouleurQt(colour));
    QCOMPARE(pixel(image, face.right() + 1 + depth / 2, face.top() + faceHeight / 2 - depth / 2), CouleurQt(colour));
}

// With a single row there is no span to blend over, and expectedBand() would divide by zero, so
// the expected colour is written out: near white, whatever the bar's own colour.
void tst_TChart::onePixelFace()
{
    TChart chart;
    TBarSeries *series = chart.AddSeries();
    series->AddBar(1000, QString(), kOlive);
    series->AddBar(0, QString(), kOrange);
    const int fullHeight = layoutOf(chart, kSixBarChart).Points[0].Front.height();
    series->Clear();
    series->AddBar(1000, QString(), kOlive);
    // With the 1000 bar filling fullHeight rows, this value is worth one row.
    series->AddBar(1000.0 / fullHeight, QString(), kOrange);

    const QRect face = layoutOf(chart, kSixBarChart).Points[1].Front;
    QCOMPARE(face.height(), 1);
    const QImage image = render(chart, kSixBarChart);
    for (int x : {face.left(), face.center().x(), face.right()})
        QCOMPARE(pixel(image, x, face.top()), QColor(254, 254, 254));
    QCOMPARE(pixel(image, face.center().x(), face.top() - 1), CouleurQt(kOrange)); // the top face
}

// The rows mix signs, zeros, values above 1000 and bars of very different sizes, as these decide
// where the zero line falls and how much room the marks need.
void tst_TChart::barsAndMarksAroundZero_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<double>>("values");
    QTest::newRow("main chart, measured and corrected") << kMainChart << QList<double>{400, 410.71};
    QTest::newRow("main chart, corrected below zero") << kMainChart << QList<double>{50, -720};
    QTest::newRow("formulas chart, heart rate 10 and QT 50")
        << kSixBarChart << QList<double>{15.81, 10.77, -37.5, 23.6, -136.36, -720};
    QTest::newRow("formulas chart, a value above 1000")
        << kSixBarChart << QList<double>{2886.75, 1817.12, 1175, 1029.4, 1138.3, 790};
    QTest::newRow("report chart, both signs") << kReportChart << QList<double>{2886.75, -720, 0, 408.75, -1, 1};
    QTest::newRow("all zero after Annuler") << kSixBarChart << QList<double>{0, 0, 0, 0, 0, 0};
}

// Positive bars rise from the zero line with their mark above, negative ones hang under it
// with their mark below, and no mark or label leaves the chart.
void tst_TChart::barsAndMarksAroundZero()
{
    QFETCH(QSize, size);
    QFETCH(QList<double>, values);
    TChart chart;
    TBarSeries *series = chart.AddSeries();
    for (qsizetype i = 0; i < values.size(); ++i)
        series->AddBar(values[i], QStringLiteral("L%1").arg(i), kOlive);
    // Computed for the same size as the image, so its rectangles can be used directly as pixel
    // positions.
    const TChartLayout layout = layoutOf(chart, size);
    const QImage image = render(chart, size);
    const QRect chartRect(QPoint(), size);
    const int arrow = series->Marks().ArrowLength;

    QCOMPARE(layout.Points.size(), values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        const TChartPointLayout &point = layout.Points[i];
        const QRect &face = point.Front;
        QVERIFY2(chartRect.contains(point.MarkBox) && chartRect.contains(point.LabelRect), qPrintable(QString::number(i)));
        QVERIFY(std::abs(point.MarkBox.center().x() - face.center().x()) <= 1);
        // The label stays below both the mark and the bar, which matters for negative bars, whose
        // mark already hangs under the face.
        QVERIFY(point.LabelRect.top() > point.MarkBox.bottom() && point.LabelRect.top() > face.bottom());
        if (i > 0)
            QVERIFY(face.left() > layout.Points[i - 1].Front.right());
        QCOMPARE(point.MarkText, TChart::MarkText(values[i], series->ValueFormat()));
        // Zero goes to the other branch: its bar is treated as a positive one, standing on the
        // line with its mark above.
        if (values[i] < 0) {
            QCOMPARE(face.top(), layout.ZeroY);
            // Measured from the row just under the face, the mark starts exactly one arrow length
            // lower.
            QCOMPARE(point.MarkBox.top(), face.top() + face.height() + arrow);
            // The bar's full colour is at the top for negative bars as well. A one-row face has
            // the near-white colour checked in onePixelFace(), so it is left out.
            if (face.height() > 1)
                QCOMPARE(pixel(image, face.center().x(), face.top()), CouleurQt(kOlive)); // top band at 0
            QVERIFY(point.MarkLine.x1() >= face.left() && point.MarkLine.x1() <= face.right());
            // Halfway along the arrow, between bar and mark, the connecting line must be visible
            // in black.
            QCOMPARE(pixel(image, point.MarkLine.x1(), face.top() + face.height() + arrow / 2), QColor(Qt::black));
        } else {
            QCOMPARE(face.top() + face.height(), layout.ZeroY);
            // Only a minimum distance is required above a bar, because the top face also rises
            // over the front one.
            QVERIFY(point.MarkBox.bottom() + arrow < face.top());
        }
        // One pixel in from the left is inside the border but before the text, so the plain fill
        // shows; the border itself is checked next.
        QCOMPARE(pixel(image, point.MarkBox.left() + 1, point.MarkBox.center().y()), QColor(255, 255, 183));
        QCOMPARE(pixel(image, point.MarkBox.left(), point.MarkBox.center().y()), QColor(Qt::black));
    }
}

void tst_TChart::reservedColours_data()
{
    QTest::addColumn<TColor>("seriesColour");
    QTest::addColumn<TColor>("barColour");
    QTest::addColumn<QColor>("drawn");
    QTest::newRow("clTeeColor takes the default series colour") << TColor(0x0080FF) << clTeeColor << QColor(255, 128, 0);
    QTest::newRow("clTeeColor takes a series colour set") << kRed << clTeeColor << QColor(240, 0, 0);
    // A colour value of 0 must not be mistaken for "no colour given", which would draw the series'
    // red.
    QTest::newRow("black is a colour of its own") << kRed << TColor(0) << QColor(0, 0, 0);
    QTest::newRow("a bar's colour wins over the series'") << kRed << kOlive << QColor(128, 128, 0);
}

void tst_TChart::reservedColours()
{
    QFETCH(TColor, seriesColour);
    QFETCH(TColor, barColour);
    QFETCH(QColor, drawn);
    TChart chart;
    TBarSeries *series = chart.AddSeries();
    QCOMPARE(series->SeriesColor(), TColor(0x0080FF));
    series->setSeriesColor(seriesColour);
    series->AddBar(400, QStringLiteral("CORRIGE"), barColour);
    const QRect face = layoutOf(chart, kMainChart).Points[0].Front;
    const QImage image = render(chart, kMainChart);
    // The gradient ends in the bar's full colour on the front face's top row, so this is where it
    // can be compared directly.
    QCOMPARE(pixel(image, face.center().x(), face.top()), drawn);
    QCOMPARE(pixel(image, face.right() + 3, face.center().y()), drawn); // side face
}

// A clNone point draws neither bar nor mark and does not stretch the scale, but keeps its slot.
void tst_TChart::skippedPointKeepsItsSlotOnly()
{
    TChart chart;
    TChartTitle title = chart.Title();
    // Without a title, ink found in the skipped bar's area cannot come from it.
    title.Visible = false;
    chart.setTitle(title);
    TBarSeries *series = chart.AddSeries();
    series->AddBar(100, QStringLiteral("A"), kOlive);
    // If this value counted, the scale would have to reach 5000 and the bars of 100 would shrink,
    // so their faces would no longer match the reference.
    series->AddBar(5000, QStringLiteral("B"), clNone);
    series->AddBar(100, QStringLiteral("C"), kOrange);
    // The same chart with an ordinary bar of 100 in the middle slot: it tells where the neighbours
    // must stand and which area the skipped bar would have covered.
    TChart reference;
    reference.setTitle(title);
    TBarSeries *full = reference.AddSeries();
    for (TColor c : {kOlive, kOlive, kOrange})
        full->AddBar(100, QString(), c);

    const TChartLayout layout = layoutOf(chart, kSixBarChart);
    const TChartLayout expected = layoutOf(reference, kSixBarChart);
    QVERIFY(!layout.Points[1].Drawn);
    for (int i : {0, 2})
        QCOMPARE(layout.Points[i].Front, expected.Points[i].Front);

    const QImage image = render(chart, kSixBarChart);
    // Covers the front face and the mark, widened upwards and to the right for the top and side
    // faces. The intersection keeps the loops from reading outside the image.
    const QRect skipped = expected.Points[1].Front.united(expected.Points[1].MarkBox)
                              .adjusted(0, -layout.DepthY, layout.DepthX, 0)
                              .intersected(image.rect());
    // The area widened to the right can reach the next bar, so pixels on that bar's front face are
    // passed over.
    for (int y = skipped.top(); y <= skipped.bottom(); ++y)
        for (int x = skipped.left(); x <= skipped.right(); ++x)
            if (!layout.Points[2].Front.contains(x, y))
                QVERIFY2(pixel(image, x, y) == chart.Color(), qPrintable(QStringLiteral("ink at %1, %2").arg(x).arg(y)));
}

void tst_TChart::markFormatterHook()
{
    TChart chart;
    TBarSeries *series = chart.AddSeries();
    series->AddBar(400, QStringLiteral("MESURE"), kOlive);
    // The hook is given the raw value and the series' own format, and its result is used as it is;
    // joining the two with a bar shows both in the mark text.
    TChart::setMarkFormatter([](double value, const QString &format) {
        return format + QLatin1Char('|') + QString::number(value);
    });
    QCOMPARE(layoutOf(chart, kMainChart).Points[0].MarkText, QStringLiteral("#,##0.##|400"));
    // An empty function brings the default text back. The hook is shared by all charts, so leaving
    // it would change the marks in later tests.
    TChart::setMarkFormatter({});
    QCOMPARE(layoutOf(chart, kMainChart).Points[0].MarkText, QStringLiteral("400"));
}

void tst_TChart::defaultMarkText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // The separator is read from the locale because it may be one of several kinds of space, while
    // the decimal comma can be written out since main() sets French.
    const QString group = QLocale::system().groupSeparator();
    QTest::newRow("whole number, no decimals") << 400.0 << QStringLiteral("400");
    QTest::newRow("rounded to two decimals") << 410.706415051747 << QStringLiteral("410,71");
    QTest::newRow("one decimal kept") << -37.5 << QStringLiteral("-37,5");
    QTest::newRow("thousands grouped") << 2886.75134594813 << QString(QStringLiteral("2") + group + QStringLiteral("886,75"));
    // The sign depends on the rounded number: -0.004 becomes 0 and loses it, while -0.006 becomes
    // -0.01 and keeps it.
    QTest::newRow("negative rounding to zero has no sign") << -0.004 << QStringLiteral("0");
    QTest::newRow("smallest negative kept") << -0.006 << QStringLiteral("-0,01");
}

void tst_TChart::defaultMarkText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(TChart::MarkText(value, QStringLiteral("#,##0.##")), text);
}

// Nothing reaches the device as a bitmap, so a recorded picture prints at any resolution;
// a recording replayed at the same size gives the same pixels as drawing directly.
void tst_TChart::drawsWithVectorOperationsOnly()
{
    TChart chart;
    chart.setColor(Qt::white);
    TChartTitle title = chart.Title();
    title.Visible = true;
    chart.setTitle(title);
    TBarSeries *series = chart.AddSeries();
    series->setBarWidthPercent(65);
    addSix(*series, {416.33, 410.71, -408.75, 412.63, 412.42, 411.85});

    RecordingDevice device;
    {
        // The inner block ends the painter before the counts are read and well before the device
        // goes away.
        QPainter p(&device);
        chart.paintChart(p, QRect(QPoint(), kReportChart));
    }
    const RecordingEngine &e = device.engine;
    QCOMPARE(e.bitmaps, 0);
    // Zero bitmaps would also be the result if nothing had been drawn, so each other kind must
    // have arrived.
    QVERIFY(e.rects > 0 && e.polygons > 0 && e.lines > 0 && e.texts > 0);

    QPicture picture;
    {
        QPainter p(&picture);
        chart.paintChart(p, QRect(QPoint(), kReportChart));
    }
    QImage replayed(kReportChart, QImage::Format_RGB32);
    // Filled with the same colour as in render(), so pixels that neither drawing touches compare
    // equal.
    replayed.fill(Qt::magenta);
    {
        QPainter p(&replayed);
        p.drawPicture(0, 0, picture);
    }
    QCOMPARE(replayed, render(chart, kReportChart));
}

// The printed page draws a chart's shapes and its texts apart, each layer alone: together they
// are the chart, and neither draws what belongs to the other.
void tst_TChart::shapesThenTextsDrawTheWholeChart()
{
    TChart chart;
    chart.setColor(Qt::white);
    TChartTitle title = chart.Title();
    title.Visible = true;
    title.Text = QStringList{QStringLiteral("QT normal")};
    chart.setTitle(title);
    TBarSeries *series = chart.AddSeries();
    series->setBarWidthPercent(65);
    addSix(*series, {416.33, 410.71, -408.75, 412.63, 412.42, 411.85});

    struct Compte
    {
        int rects, polygons, lines, texts;
    };
    // Each call uses a new device, so the counts belong to one layer and can be set against those
    // of the whole chart.
    const auto couche = [&](TChart::Layers layers) {
        RecordingDevice device;
        {
            QPainter p(&device);
            chart.paintChart(p, QRect(QPoint(), kReportChart), layers);
        }
        const RecordingEngine &e = device.engine;
        return Compte{e.rects, e.polygons, e.lines, e.texts};
    };
    const Compte tout = couche(TChart::Layers::All);
    const Compte formes = couche(TChart::Layers::Shapes);
    const Compte textes = couche(TChart::Layers::Texts);
    // Either layer must be free of the other's operations, and the counts below must match the
    // full drawing, so nothing is lost or drawn twice.
    QCOMPARE(formes.texts, 0);
    QCOMPARE(textes.rects + textes.polygons + textes.lines, 0);
    QCOMPARE(formes.rects, tout.rects);
    QCOMPARE(formes.polygons, tout.polygons);
    QCOMPARE(formes.lines, tout.lines);
    QCOMPARE(textes.texts, tout.texts);

    QImage deuxCouches(kReportChart, QImage::Format_RGB32);
    deuxCouches.fill(Qt::magenta);
    {
        QPainter p(&deuxCouches);
        chart.paintChart(p, QRect(QPoint(), kReportChart), TChart::Layers::Shapes);
        // Texts come second, over the finished shapes. Were this layer to paint a background, it
        // would wipe them out and the comparison would fail.
        chart.paintChart(p, QRect(QPoint(), kReportChart), TChart::Layers::Texts);
    }
    QCOMPARE(deuxCouches, render(chart, kReportChart));
}

void tst_TChart::changeRequestsALaterRepaint_data()
{
    // A row holds a function, not a value: the test runs it on a chart already shown, and each
    // function uses whichever of the two arguments it needs.
    QTest::addColumn<ChartAction>("change");
    QTest::newRow("AddBar") << ChartAction([](TChart &, TBarSeries &s) { s.AddBar(1, QString(), kOlive); });
    QTest::newRow("Clear") << ChartAction([](TChart &, TBarSeries &s) { s.Clear(); });
    QTest::newRow("series setting") << ChartAction([](TChart &, TBarSeries &s) { s.setBarWidthPercent(65); });
    QTest::newRow("Assign") << ChartAction([](TChart &c, TBarSeries &s) {
        TBarSeries *other = c.AddSeries();
        other->AddBar(7, QString(), kRed);
        s.Assign(*other);
    });
    QTest::newRow("title line") << ChartAction([](TChart &c, TBarSeries &) {
        TChartTitle t = c.Title();
        t.Text[0] = QStringLiteral("QT long");
        c.setTitle(t);
    });
    QTest::newRow("RemoveAllSeries") << ChartAction([](TChart &c, TBarSeries &) { c.RemoveAllSeries(); });
}

void tst_TChart::changeRequestsALaterRepaint()
{
    QFETCH(ChartAction, change);
    QWidget window;
    window.resize(300, 400);
    auto *chart = new TChart(&window);
    chart->setGeometry(QRect(QPoint(10, 10), kMainChart));
    TBarSeries *series = chart->AddSeries();
    series->AddBar(400, QStringLiteral("MESURE"), kOlive);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    PaintCounter counter;
    chart->installEventFilter(&counter);
    // Handles the paints still due from showing the window. The second round, after the reset,
    // proves that the chart has become quiet.
    QCoreApplication::processEvents();
    counter.paints = 0;
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 0); // nothing pending: a paint after this comes from the change

    // The series may be destroyed by this call, as in the RemoveAllSeries row, so it must not be
    // used afterwards.
    change(*chart, *series);
    // Still zero right after the change: the chart may only ask for an update, so several changes
    // in a row need not paint each time. The paint itself comes once events are processed.
    QCOMPARE(counter.paints, 0);
    QVERIFY(QTest::qWaitFor([&] { return counter.paints > 0; }));
}

// Chart2 sits hidden in a shown window: changes to it never paint it.
void tst_TChart::hiddenChartIsNotPainted()
{
    QWidget window;
    window.resize(300, 400);
    auto *chart = new TChart(&window);
    chart->setGeometry(QRect(QPoint(10, 10), kSixBarChart));
    // An explicit hide() before the window is shown matters: Qt shows children along with their
    // parent unless they were hidden on purpose.
    chart->hide();
    PaintCounter counter;
    // Installed before the window appears, so a paint during the first showing would be counted
    // too.
    chart->installEventFilter(&counter);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    TBarSeries *series = chart->AddSeries();
    addSix(*series, {416.33, 410.71, 408.75, 412.63, 412.42, 411.85});
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 0);

    chart->show(); // the same counter sees a paint once the chart may be drawn
    QVERIFY(QTest::qWaitFor([&] { return counter.paints > 0; }));
}

// The windows close, or ask to quit, on a right-click anywhere, the chart included.
void tst_TChart::rightClickReachesTheWindow()
{
    Window window;
    window.resize(300, 400);
    auto *chart = new TChart(&window);
    chart->setGeometry(QRect(QPoint(10, 10), kMainChart));
    chart->AddSeries()->AddBar(400, QStringLiteral("MESURE"), kOlive);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The point lies inside the 195 by 353 chart, given in the chart's own coordinates and again
    // in the screen's.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(50, 200), chart->mapToGlobal(QPoint(50, 200)));
    QApplication::sendEvent(chart, &event);
    // The window sees the event only when the chart leaves it unaccepted, and must see it exactly
    // once.
    QCOMPARE(window.menus, 1);
}

// Written out because QTEST_MAIN creates the application itself and leaves no place to set the
// environment before it. The value of qExec() becomes the exit code, which is not zero when a test
// fails.
int main(int argc, char **argv)
{
    // Mark texts by default follow the system's locale: pin it to French before Qt reads it.
    qputenv("LC_ALL", "fr_FR.UTF-8");
    QApplication app(argc, argv);
    tst_TChart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tchart.moc"
