// The report's pieces without a printer: how a text item cuts its text, the copy of a chart
// into the report's chart, the chart item's drawing and the items' print order.
#include "Impression.h"
#include "TBarSeries.h"
#include "TChart.h"
#include "TQRBand.h"
#include "TQRChart.h"
#include "TQRLabel.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTest>

namespace {

// Both the measuring tests and the ink test use this 12 point face, so only the weight differs:
// bold where text is cut or measured, regular where the line's height matters.
QFont Arial12(bool gras)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    font.setBold(gras);
    return font;
}

// A label whose box is `pixels` wide on the 96 ppi screen.
void LargeurEnPixels(TQRLabel &label, int pixels)
{
    // The box is stored in tenths of a millimetre, so 96 pixels become 254. Reading the width back
    // in pixels guards against a rounding loss, as one pixel decides the outcome in several rows.
    // A failed comparison here marks the test failed but returns only from this helper.
    label.setWidth(pixels * TQRPrintable::kDixiemesParPouce / TQRPrintable::kPixelsEcranParPouce);
    QCOMPARE(TQRPrintable::ScreenPixels(label.Width()), pixels);
}

// A chart set up as the main window's hidden one, with six bars.
void RemplirCommeChart2(TChart &chart, double premiere)
{
    TChartSettings reglages = chart.Settings();
    reglages.Color = Qt::white;
    reglages.Title.Visible = false;
    chart.setSettings(reglages);
    TBarSeries *serie = chart.AddSeries();
    serie->setBarWidthPercent(65);
    serie->setTitle(QStringLiteral("KORVELIN2"));
    const char *noms[] = {"BAZETT", "FRIDERICIA", "HODGES", "KARJALAINEN", "RAUTAHARJU", "SAGIE"};
    // Values rise by one from `premiere`: 400 gives 400 to 405. Colours are written blue, green,
    // red, so 0x008080 is the olive (128, 128, 0) that graphiqueCouvreSonRectangle looks for; only
    // the second bar differs. The bound must match the number of names above.
    for (int i = 0; i < 6; ++i)
        serie->AddBar(premiere + i, QLatin1String(noms[i]), i == 1 ? 0x0080FF : 0x008080);
}

} // namespace

// The tests share no state: each builds its own label, charts or report, so they can run alone or
// in another order. Qt Test calls a `_data` slot first, then runs the slot of the same name once
// per row.
class tst_Rapport : public QObject
{
    Q_OBJECT
private slots:
    void ligneImprimee_data();
    void ligneImprimee();
    void mesureSurEcranA96ppi();
    void ligneSansPlaceNonImprimee_data();
    void ligneSansPlaceNonImprimee();
    void copierGraphique();
    void donneesDemandeesSansChangerMoreData_data();
    void donneesDemandeesSansChangerMoreData();
    void graphiqueCouvreSonRectangle();
    void ordreDImpression();
};

void tst_Rapport::ligneImprimee_data()
{
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QString>("mesure"); // the box is this text's measure wide...
    QTest::addColumn<int>("ecart");      // ...plus this many pixels
    QTest::addColumn<QString>("ligne");

    // A piece fits when its measure plus one pixel is at most the box width. This row is exactly
    // at that limit; the next one, with the same text and one pixel less, is just past it.
    QTest::newRow("measure plus one equal to the box: fits whole") << "CLAIRE MARTIN" << "CLAIRE MARTIN" << 1 << "CLAIRE MARTIN";
    QTest::newRow("one pixel short: the last word goes") << "CLAIRE MARTIN" << "CLAIRE MARTIN" << 0 << "CLAIRE ";
    // The box would hold "JEAN-PAUL", but the second piece is "PAUL " with its trailing space,
    // which makes the line too wide. Only "JEAN-" is left.
    QTest::newRow("a hyphen ends a piece") << "JEAN-PAUL MARTIN" << "JEAN-PAUL" << 1 << "JEAN-";
    QTest::newRow("pieces taken while they fit, the rest lost") << "A B C D E F" << "A B C " << 1 << "A B C ";
    // The character cut is stricter than the piece rule: measure plus one must stay below the box
    // width. With one pixel to spare, "ANTICONST" only equals it and loses its T; with two, in the
    // next row, it stays.
    QTest::newRow("a word alone too wide: characters while strictly under the box")
        << "ANTICONSTITUTIONNELLEMENT" << "ANTICONST" << 1 << "ANTICONS";
    QTest::newRow("cut word: one pixel more keeps the last character")
        << "ANTICONSTITUTIONNELLEMENT" << "ANTICONST" << 2 << "ANTICONST";
    QTest::newRow("a first word too wide is cut and the other words lost")
        << "ANTICONSTITUTIONNELLEMENT MARTIN" << "ANTICONST" << 2 << "ANTICONST";
    QTest::newRow("a number is cut, never rounded") << "923,076923076923" << "923,0769" << 2 << "923,0769";
    // Were the minus treated like the hyphen of "JEAN-PAUL", the sign would form a piece of its
    // own and could be printed without its digits.
    QTest::newRow("a minus sign stays with its number") << "-136,363636363636" << "-136,36" << 2 << "-136,36";
    QTest::newRow("a negative value alone too wide is cut, not lost")
        << "-0,990990990990991" << "-0,99099" << 2 << "-0,99099";
    // Cutting characters here would drop "E-17" and show a tiny value as about 5.55. The mantissa
    // gives up digits instead, and the shortened form needs only the one spare pixel of a whole
    // piece.
    QTest::newRow("an exponent form too wide keeps its exponent, its mantissa rounded")
        << "5,55111512312578E-17" << "5,551E-17" << 1 << "5,551E-17";
    QTest::newRow("a negative exponent form keeps its sign")
        << "-1,00058850094342E-14" << "-1,0006E-14" << 1 << "-1,0006E-14";
    // Rounding 9,99999999999999 carries to 10, so the mantissa becomes 1 and the exponent goes up
    // from -15 to -14.
    QTest::newRow("an exponent form rounded up through nines")
        << "9,99999999999999E-15" << "1E-14" << 1 << "1E-14";
    QTest::newRow("an exponent form that fits prints whole")
        << "5,55111512312578E-17" << "5,55111512312578E-17" << 1 << "5,55111512312578E-17";
    QTest::newRow("empty text prints nothing") << "" << "" << 50 << "";
}

void tst_Rapport::ligneImprimee()
{
    QFETCH(QString, texte);
    QFETCH(QString, mesure);
    QFETCH(int, ecart);
    QFETCH(QString, ligne);

    TQRLabel label;
    label.setFont(Arial12(true));
    label.setText(texte);
    // The box is derived from the label's own measure, so the font must be set first. The rows
    // then hold whatever the exact glyph widths of the installed font are.
    LargeurEnPixels(label, label.ScreenTextWidth(mesure) + ecart);
    QCOMPARE(label.PrintedLine(), ligne);
}

void tst_Rapport::mesureSurEcranA96ppi()
{
    // 12 points on a 96 ppi screen are 16 pixels, whatever the resolution of this machine's screen.
    QFont seize(QStringLiteral("Arial"));
    // 12 × 96 / 72 = 16. A size in pixels takes no part in any conversion by screen resolution,
    // which makes it a fixed reference for the label's measure.
    seize.setPixelSize(16);
    seize.setBold(true);
    QImage image(1, 1, QImage::Format_RGB32);
    TQRLabel label;
    label.setFont(Arial12(true));
    const QString texte = QStringLiteral("Intervalle QT maximal mesuré");
    QCOMPARE(label.ScreenTextWidth(texte), QFontMetrics(seize, &image).horizontalAdvance(texte));
}

void tst_Rapport::ligneSansPlaceNonImprimee_data()
{
    QTest::addColumn<double>("hauteur"); // tenths of a millimetre
    QTest::addColumn<bool>("imprimee");
    // A 12 pt line of Arial (Liberation Sans) is 4.73 mm high from ascent to descent.
    QTest::newRow("the report's 5.03 mm caption box") << 50.3 << true;
    // The line is 47.3 tenths high, so it passes this box by 0.8 tenths and is still printed. In
    // the next row it would pass by 2.3, and the whole line is left out rather than clipped.
    QTest::newRow("a line may end 0.1 mm below its box") << 46.5 << true;
    QTest::newRow("a 4.5 mm box has no room for the line") << 45.0 << false;
}

void tst_Rapport::ligneSansPlaceNonImprimee()
{
    QFETCH(double, hauteur);
    QFETCH(bool, imprimee);

    TQRLabel label;
    label.setFont(Arial12(false));
    label.setText(QStringLiteral("Formule de BAZETT"));
    // At 1200 ppi this width takes about 2512 pixels and the tallest box about 238, so the page of
    // 2600 by 300 holds every row's box.
    label.setBounds(0, 0, 531.8, hauteur);
    // At 1200 ppi, as on the printer: 47244 dots per metre.
    QImage page(2600, 300, QImage::Format_RGB32);
    page.setDotsPerMeterX(47244);
    page.setDotsPerMeterY(47244);
    // Grey serves both checks: it is too light to count as ink under the threshold of 64, and it
    // is not white, so a white pixel proves that the box was painted.
    page.fill(Qt::gray);
    QPainter p(&page);
    label.Print(p, 1200 / TQRPrintable::kDixiemesParPouce);
    p.end();
    bool encre = false;
    for (int y = 0; y < page.height() && !encre; ++y)
        for (int x = 0; x < page.width() && !encre; ++x)
            encre = qGray(page.pixel(x, y)) < 64;
    QCOMPARE(encre, imprimee);
    QCOMPARE(QColor(page.pixel(5, 5)), QColor(Qt::white)); // the box is white either way
}

void tst_Rapport::copierGraphique()
{
    TChart source;
    RemplirCommeChart2(source, 400);
    // Settings away from those of RemplirCommeChart2, at several depths of the structure, show
    // that the copy takes them all and not just the series.
    TChartSettings reglages = source.Settings();
    reglages.Chart3DPercent = 20;
    reglages.Margins = QMargins(1, 2, 3, 4);
    reglages.Legend.Visible = true;
    reglages.BottomAxis.LabelsFont.Color = Qt::darkBlue;
    source.setSettings(reglages);
    TBarSeries *seconde = source.AddSeries();
    seconde->setDark3D(true);
    seconde->setValueFormat(QStringLiteral("0.0"));
    seconde->AddBar(-12.5, QStringLiteral("NEGATIVE"), clTeeColor);

    TQRChart cible;
    TChart &dessin = *cible.Chart();
    dessin.setGeometry(5, 6, 70, 80);
    // QPointer turns null when its object is destroyed, which tells a deleted series from one
    // merely removed from the chart.
    const QPointer<TBarSeries> ancienne = dessin.AddSeries();
    ancienne->AddBar(1, QStringLiteral("OLD"), 0);

    CopierGraphique(source, cible);
    CopierGraphique(source, cible); // a second copy replaces the first, it does not add to it

    QVERIFY(ancienne.isNull()); // destroyed, not merely detached
    QCOMPARE(dessin.Settings(), source.Settings());
    // Position, size and visibility belong to the target and must survive the copy; only settings
    // and series come from the source.
    QCOMPARE(dessin.geometry(), QRect(5, 6, 70, 80));
    QVERIFY(!dessin.isVisible());
    QCOMPARE(dessin.SeriesCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const TBarSeries *copie = dessin.Series().at(i);
        // Equal content in distinct objects: a series shared by both charts would pass the value
        // comparisons below but would tie the report to the main window's chart.
        QVERIFY(copie != source.Series().at(i));
        QCOMPARE(copie->ParentChart(), &dessin);
        QCOMPARE(copie->Settings(), source.Series().at(i)->Settings());
        QCOMPARE(copie->Bars(), source.Series().at(i)->Bars());
    }

    // The copy draws what the source draws.
    QImage a(593, 312, QImage::Format_RGB32), b(593, 312, QImage::Format_RGB32);
    QPainter pa(&a), pb(&b);
    source.paintChart(pa, a.rect());
    dessin.paintChart(pb, b.rect());
    pa.end();
    pb.end();
    QCOMPARE(b, a);
}

void tst_Rapport::donneesDemandeesSansChangerMoreData_data()
{
    QTest::addColumn<bool>("moreData");
    QTest::newRow("first request, before the band") << true;
    QTest::newRow("second request, after the band") << false;
}

void tst_Rapport::donneesDemandeesSansChangerMoreData()
{
    QFETCH(bool, moreData);
    TChart source;
    RemplirCommeChart2(source, 410);
    TQuickReportImage rapport;
    rapport.setSourceChart(&source);
    bool valeur = moreData;
    // The handler receives `valeur` by reference and could change it. Both starting values must
    // come back unchanged, while the report's chart is filled in either case.
    rapport.OnNeedData()(&rapport, valeur);
    QCOMPARE(valeur, moreData);
    QCOMPARE(rapport.QRDBChart1->SeriesCount(), 1);
    QCOMPARE(rapport.QRDBChart1->Series().first()->Bars(), source.Series().first()->Bars());
}

void tst_Rapport::graphiqueCouvreSonRectangle()
{
    TChart source;
    RemplirCommeChart2(source, 400);
    TQuickReportImage rapport;
    rapport.setSourceChart(&source);
    bool moreData = true;
    rapport.QuickRepNeedData(&rapport, moreData);
    // At 96 ppi this layout matches the printed box: 593 × 254 / 96 is about 1569 tenths and 312 ×
    // 254 / 96 is 825.5. A change to one size without the other would distort the chart.
    QCOMPARE(rapport.QRChart1->LayoutSize(), QSize(593, 312));

    // One pixel per tenth of a millimetre: the chart's box is 1569 x 825.5 pixels at (330.2, 1052.5).
    QImage page(2100, 2970, QImage::Format_RGB32);
    // Black makes the chart's white background visible up to its edges. The box ends near x =
    // 1899.2 and y = 1878, and the points tested lie about two pixels inside or outside, clear of
    // edge rounding.
    page.fill(Qt::black);
    QPainter p(&page);
    rapport.QRChart1->Print(p, 1.0);
    p.end();
    for (const QPoint &coin : {QPoint(332, 1054), QPoint(1897, 1054), QPoint(332, 1876), QPoint(1897, 1876)})
        QCOMPARE(QColor(page.pixel(coin)), QColor(Qt::white));
    for (const QPoint &dehors : {QPoint(328, 1060), QPoint(1901, 1060), QPoint(800, 1050), QPoint(800, 1880)})
        QCOMPARE(QColor(page.pixel(dehors)), QColor(Qt::black));
    // The bars are there, stretched: olive somewhere along the middle row.
    bool olive = false;
    // One exact match is enough, so blended pixels at the bars' edges do not matter.
    for (int x = 330; x < 1900 && !olive; ++x)
        olive = QColor(page.pixel(x, 1500)) == QColor(128, 128, 0);
    QVERIFY(olive);
}

void tst_Rapport::ordreDImpression()
{
    TQuickReportImage rapport;
    QStringList noms;
    // The order counts because labels paint a white box: an item printed later can hide one it
    // overlaps. Moving an item in the band therefore changes the page, and this list must follow.
    for (const TQRPrintable *item : rapport.DetailBand1->Items())
        noms << item->objectName();
    const QStringList attendus{
        "QRLabel14", "QRLabel15", "QRLabel16", "QRLabel22", "QRLabel23", "QRLabel2", "QRLabel3", "QRLabel4",
        "QRLabel8", "QRLabel9", "QRLabel10", "QRLabel12", "QRLabel18", "QRChart1", "QRLabel27", "QRLabel17",
        "QRLabel5", "QRLabel29", "QRLabel30", "QRLabel31", "QRLabel11", "QRLabel13", "QRLabel26", "QRLabel6",
        "QRImage2", "QRLabel19", "QRLabel32", "QRLabel35", "QRLabel28", "QRImage1", "QRLabel20", "QRLabel24",
        "QRLabel36", "QRLabel37", "QRLabel38", "QRLabel39", "QRLabel40", "QRLabel41", "QRLabel25", "QRLabel33",
        "QRLabel34", "QRLabel42", "QRLabel43", "QRLabel44"};
    QCOMPARE(noms, attendus);
    QCOMPARE(rapport.Bands().size(), 1);
    QCOMPARE(rapport.ReportTitle(), QStringLiteral(" Aperçu avant impression"));
    // Only the title lets what lies under it show through.
    for (const TQRLabel *label : rapport.findChildren<TQRLabel *>())
        QCOMPARE(label->Transparent(), label == rapport.QRLabel26);
}

// Charts and labels need a QApplication for widgets and fonts, which this macro creates; no main
// window or print server is involved.
QTEST_MAIN(tst_Rapport)
#include "tst_rapport.moc"
