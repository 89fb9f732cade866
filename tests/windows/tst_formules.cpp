/*
 * Checks the formula window as it is built: place, font, colour and text of its labels, the
 * settings of its chart, and the banner with its logo. QTest calls init before and cleanup after
 * each test function, and again around each data row, so every check starts from a new
 * TFormuleForm. The label table passes object names that the test looks up in the window, while
 * chart, banner and logo are reached through the form's members. Properties are compared first;
 * for labels and logo the window is then rendered with grab and pixels are read to prove what is
 * really drawn.
 */
#include "Formules.h"

#include "Support.h"

#include "TBarSeries.h"
#include "TChart.h"
#include "TGradPan.h"
#include "TImage.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The palette check and the pixel search both compare for equality, so these must be the exact RGB
// values the labels are given.
const QColor kNoir{0, 0, 0};
const QColor kBordeaux{128, 0, 0};
const QColor kMarine{0, 0, 128};
const QColor kOliveSombre{81, 81, 0};

} // namespace

class tst_Formules : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void etiquettes_data();
    void etiquettes();
    void graphique();
    void banniereEtLogo();

private:
    std::unique_ptr<TFormuleForm> m_fenetre;
};

void tst_Formules::init()
{
    m_fenetre = std::make_unique<TFormuleForm>();
}

void tst_Formules::cleanup()
{
    m_fenetre.reset();
}

void tst_Formules::etiquettes_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QRect>("cadre");
    QTest::addColumn<QColor>("couleur");
    QTest::addColumn<QString>("texte");

    // The name serves twice, as the row's title in the test log and as the object name to look up.
    // The text goes through fromUtf8 because it holds accented letters.
    const auto ligne = [](const char *nom, QRect cadre, QColor couleur, const char *texte) {
        QTest::newRow(nom) << QString::fromLatin1(nom) << cadre << couleur << QString::fromUtf8(texte);
    };
    ligne("Label1", {24, 16, 185, 18}, kBordeaux, "Intervalle QT corrigé");
    // The text is compared character by character, so the blank at the end belongs to the expected
    // value, as do the double blanks in the KARJALAINEN formulas.
    ligne("Label2", {24, 40, 225, 18}, kNoir, "Formule de BAZETT ");
    ligne("Label5", {248, 40, 377, 18}, kNoir, "QTc = QT mesuré / Racine carrée ( Intervalle RR )");
    ligne("Label4", {24, 57, 225, 18}, kBordeaux, "Formule de FRIDERICIA");
    ligne("Label6", {248, 57, 393, 18}, kBordeaux, "QTc = QT mesuré / Racine cubique ( Intervalle RR )");
    ligne("Label7", {24, 74, 217, 18}, kNoir, "Formule de HODGES");
    ligne("Label9", {248, 74, 361, 18}, kNoir, "QTc = QT mesuré + ( 1,75 x ( Fréquence - 60 ))");
    ligne("Label14", {24, 91, 225, 18}, kOliveSombre, "Formule de KARJALAINEN");
    ligne("Label8", {24, 108, 225, 18}, kOliveSombre, "Fréquence < 60 bats/min");
    ligne("Label16", {248, 108, 425, 18}, kOliveSombre, "QTc = QT mesuré x 392 / ( 0,116 x ( Intervalle  RR ) + 277 )");
    ligne("Label10", {24, 125, 225, 18}, kOliveSombre, "Fréquence > 59 bats/min");
    ligne("Label17", {248, 125, 425, 18}, kOliveSombre, "QTc = QT mesuré x 392 / ( 0,156 x ( Intervalle  RR ) + 236 )");
    ligne("Label15", {24, 142, 225, 18}, kOliveSombre, "Fréquence > 99 bats/min");
    ligne("Label18", {248, 142, 425, 18}, kOliveSombre, "QTc = QT mesuré x 392 / ( 0,384 x ( Intervalle  RR ) + 99 )");
    ligne("Label3", {24, 159, 217, 18}, kNoir, "Formule de RAUTAHARJU");
    ligne("Label12", {248, 159, 433, 18}, kNoir, "QTc = QT mesuré + ( 410 - 656 / (1 + Fréquence / 100 ))");
    ligne("Label11", {24, 176, 217, 18}, kNoir, "Formule de SAGIE");
    ligne("Label13", {248, 176, 425, 18}, kNoir, "QTc = QT mesuré + ( 0,154 x ( 1000 - Intervalle RR ))");
    ligne("Label23", {24, 200, 673, 18}, kMarine,
          "L' intervalle QT est long lorsqu' il est > 440 ms chez l' homme > 460 ms chez la femme");
    ligne("Label19", {24, 216, 673, 18}, kMarine, "L' intervalle QT est court lorsqu' il est < 350 ms dans les 2 sexes");
}

void tst_Formules::etiquettes()
{
    QFETCH(QString, nom);
    QFETCH(QRect, cadre);
    QFETCH(QColor, couleur);
    QFETCH(QString, texte);

    // findChild searches the whole tree below the window. The parent check that follows makes sure
    // the label is a direct child, so that its geometry is in window coordinates, which the pixel
    // search further down relies on.
    const auto *label = m_fenetre->findChild<QLabel *>(nom);
    QVERIFY(label);
    QCOMPARE(label->parentWidget(), m_fenetre.get());
    QCOMPARE(label->text(), texte);
    QCOMPARE(label->geometry(), cadre);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QVERIFY(!label->wordWrap());
    QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignTop);
    QVERIFY(!label->autoFillBackground());
    QCOMPARE(label->font().family(), QStringLiteral("Arial"));
    QCOMPARE(label->font().pixelSize(), 16);
    QVERIFY(label->font().bold());
    QCOMPARE(label->palette().color(QPalette::WindowText), couleur);
    // One row that is not cut at the box's right edge.
    const QFontMetrics mesure(label->font());
    QVERIFY2(mesure.horizontalAdvance(texte) <= cadre.width(),
             qPrintable(QStringLiteral("%1 > %2").arg(mesure.horizontalAdvance(texte)).arg(cadre.width())));
    QVERIFY(mesure.height() <= cadre.height());

    // Drawn in its colour over the window's background, which shows past the end of the text.
    const QImage image = m_fenetre->grab().toImage();
    // The search stops at the first pixel of exactly the label's colour. Blended pixels at the
    // edges of the letters do not count, so at least one pixel must be fully inked.
    bool encre = false;
    for (int y = cadre.top(); y <= cadre.bottom() && !encre; ++y)
        for (int x = cadre.left(); x <= cadre.right() && !encre; ++x)
            encre = image.pixelColor(x, y) == couleur;
    QVERIFY(encre);
    // bottomRight is the last pixel inside the box: for Label1, 24 + 185 - 1 = 208 and 16 + 18 - 1
    // = 33.
    QCOMPARE(image.pixelColor(cadre.bottomRight()), m_fenetre->palette().color(QPalette::Button));
}

void tst_Formules::graphique()
{
    TChart *chart = m_fenetre->Chart1;
    QVERIFY(chart);
    // Shows that the member and the child found by name are one and the same object.
    QCOMPARE(m_fenetre->findChild<TChart *>(QStringLiteral("Chart1")), chart);
    QCOMPARE(chart->geometry(), QRect(75, 240, 562, 193));
    QVERIFY(chart->isVisibleTo(m_fenetre.get()));
    QVERIFY(!chart->Title().Visible);
    QCOMPARE(chart->Title().Text, QStringList{QStringLiteral("Intervalle QT")});
    QCOMPARE(chart->Color(), m_fenetre->palette().color(QPalette::Button));
    QVERIFY(!chart->Legend().Visible);
    QVERIFY(!chart->LeftAxis().Visible);
    QVERIFY(!chart->AllowZoom());
    QCOMPARE(chart->AllowPanning(), TPanningMode::pmNone);
    QCOMPARE(chart->Chart3DPercent(), 12);

    QCOMPARE(chart->SeriesCount(), 1);
    TBarSeries *series = m_fenetre->BarSeries1;
    QCOMPARE(chart->Series().first(), series);
    QCOMPARE(series->objectName(), QStringLiteral("BarSeries1"));
    QCOMPARE(series->BarWidthPercent(), 65);
    QCOMPARE(series->Title(), QStringLiteral("KORVELIN3"));
    QCOMPARE(series->Function(), TTeeFunction::tfAdd);
    // The series must start empty, or the count of points after the six calls below would include
    // bars that were there before.
    QCOMPARE(series->Count(), 0);

    // The summing function adds nothing: the six bars given are the six drawn.
    for (int i = 0; i < 6; ++i)
        series->AddBar(100.0 * (i + 1), QStringLiteral("B%1").arg(i), 0x008080);
    QImage image(chart->size(), QImage::Format_RGB32);
    const TChartLayout disposition = chart->Layout(chart->rect(), &image);
    QCOMPARE(disposition.Points.size(), 6);
}

void tst_Formules::banniereEtLogo()
{
    TGradPan *banniere = m_fenetre->GradPan1;
    QVERIFY(banniere);
    QCOMPARE(banniere->objectName(), QStringLiteral("GradPan1"));
    QCOMPARE(banniere->geometry(), QRect(0, 436, 712, 70));
    QCOMPARE(banniere->ColorStart(), QColor(255, 255, 128));
    QCOMPARE(banniere->ColorEnd(), QColor(108, 108, 0));
    QCOMPARE(banniere->BackGroundEffect(), TBackGroundEffect::bdVertIn);

    TImage *logo = m_fenetre->Image1;
    QVERIFY(logo);
    QCOMPARE(logo->objectName(), QStringLiteral("Image1"));
    // The logo sits in the panel's client area, not directly in the panel, so the geometry below
    // counts from that area.
    QCOMPARE(logo->parentWidget(), banniere->ClientArea());
    QCOMPARE(logo->geometry(), QRect(201, 10, 306, 45));
    QCOMPARE(logo->Picture().size(), QSize(306, 45));
    QVERIFY(logo->Transparent());

    // The logo's black bottom-left corner lets the banner's gradient through.
    const QPoint coin = logo->mapTo(m_fenetre.get(), QPoint(0, logo->height() - 1));
    // The gradient alone is painted on an image of the banner's size, to serve as the reference.
    // The inner block ends the painter before the image is read.
    QImage fond(banniere->size(), QImage::Format_RGB32);
    {
        QPainter p(&fond);
        banniere->paintGradient(p, fond.rect());
    }
    const QImage image = m_fenetre->grab().toImage();
    // The corner is in window coordinates, the reference in the banner's own, hence the
    // subtraction of the banner's position (0, 436): a corner at window row 490 is read at row 54
    // of the reference.
    QCOMPARE(image.pixelColor(coin), fond.pixelColor(coin - banniere->pos()));
    // Matching the reference would prove nothing about the colour key if the gradient were black
    // at that point, so black is ruled out as well.
    QVERIFY(image.pixelColor(coin) != QColor(Qt::black));
}

// Supplies a main that creates the QApplication widgets need before the tests run. The moc output
// is included below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(tst_Formules)
#include "tst_formules.moc"
