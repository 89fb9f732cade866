// The main window on a screen of two device pixels a pixel (QT_SCALE_FACTOR=2), read back from
// the X server: the banner is drawn from its 2x picture, not from the 96 ppi one doubled, while
// the layout, the gradients' bands and the one-pixel edges stay those of the 96 ppi window.
#include "BureauX.h"

#include "Application.h"
#include "Korvelin.h"
#include "Formules.h"
#include "Principal.h"
#include "Propos.h"
#include "Ressources.h"
#include "TGradPan.h"
#include "TImage.h"
#include "TTextFader.h"

#include <QScreen>
#include <QTest>

#include <cstdlib>

namespace {

constexpr int kEchelle = 2;
// Channels of two device pixels count as equal within this: the picture's own pixels differ
// far more across a letter's edge.
constexpr int kEcartEgal = 8;

int ecart(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The window as painted for a 96 ppi screen, whatever the screen is.
QImage rendu1x(QWidget &fenetre)
{
    QImage image(fenetre.size(), QImage::Format_RGB32);
    image.setDevicePixelRatio(1.0);
    fenetre.render(&image);
    return image;
}

// Of the 2 x 2 blocks of `dense` over the pixels of `zone` where the 96 ppi picture has an edge
// (a neighbour differing by more than kEcartEgal), the share whose four pixels are not all equal.
// A picture merely doubled has none.
double partDesBordsAffines(const QImage &dense, const QImage &simple, const QRect &zone)
{
    int bords = 0, affines = 0;
    for (int y = zone.top(); y < zone.bottom(); ++y)
        for (int x = zone.left(); x < zone.right(); ++x) {
            const QRgb p = simple.pixel(x, y);
            if (ecart(p, simple.pixel(x + 1, y)) <= kEcartEgal && ecart(p, simple.pixel(x, y + 1)) <= kEcartEgal)
                continue;
            ++bords;
            const QRgb a = dense.pixel(2 * x, 2 * y), b = dense.pixel(2 * x + 1, 2 * y);
            const QRgb c = dense.pixel(2 * x, 2 * y + 1), d = dense.pixel(2 * x + 1, 2 * y + 1);
            if (ecart(a, b) > kEcartEgal || ecart(a, c) > kEcartEgal || ecart(a, d) > kEcartEgal)
                ++affines;
        }
    return bords ? double(affines) / bords : 0.0;
}

// Mean difference per channel between `simple` and `dense` brought back to its size by
// averaging each 2 x 2 block: small when both show the same picture at the same place.
double ecartMoyen(const QImage &dense, const QImage &simple, const QRect &zone)
{
    double somme = 0;
    for (int y = zone.top(); y <= zone.bottom(); ++y)
        for (int x = zone.left(); x <= zone.right(); ++x) {
            int r = 0, g = 0, b = 0;
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) {
                    const QRgb q = dense.pixel(2 * x + i, 2 * y + j);
                    r += qRed(q), g += qGreen(q), b += qBlue(q);
                }
            const QRgb p = simple.pixel(x, y);
            somme += std::abs(r / 4.0 - qRed(p)) + std::abs(g / 4.0 - qGreen(p)) + std::abs(b / 4.0 - qBlue(p));
        }
    return somme / (3.0 * zone.width() * zone.height());
}

// The 96 ppi window doubled pixel for pixel: what a screen would show without denser pictures.
QImage double2x(const QImage &simple)
{
    return simple.scaled(simple.size() * kEchelle, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace

class tst_BureauDensite : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void fenetreALaTailleDe96ppi();
    void banniereDeSesPixelsDenses();
    void degradesEtBordsParLigneLogique_data();
    void degradesEtBordsParLigneLogique();
    void fichesSecondairesNettes_data();
    void fichesSecondairesNettes();
    void iconeDe48Et64Pixels_data();
    void iconeDe48Et64Pixels();

private:
    QImage m_ecran; // the window's client area as the X server shows it, in device pixels
    QImage m_simple;
};

void tst_BureauDensite::initTestCase()
{
    CreerLesFiches();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QCOMPARE(Form1->devicePixelRatio(), qreal(kEchelle));
    QTest::qWait(200); // the first paint reaches the server
    m_ecran = Form1->screen()->grabWindow(Form1->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    m_simple = rendu1x(*Form1);
}

void tst_BureauDensite::cleanupTestCase()
{
    DetruireLesFiches();
}

void tst_BureauDensite::fenetreALaTailleDe96ppi()
{
    QCOMPARE(Form1->size(), QSize(792, 566));
    QCOMPARE(m_ecran.size(), QSize(792, 566) * kEchelle);
}

void tst_BureauDensite::banniereDeSesPixelsDenses()
{
    // The part of the banner picture that shows in the window.
    const QRect image(Form1->Image1->mapTo(Form1, QPoint(0, 0)), Form1->Image1->size());
    const QRect zone = image.intersected(Form1->rect().adjusted(0, 0, -1, -1)).adjusted(0, 0, -1, -1);
    QVERIFY(zone.width() > 400 && zone.height() > 80);

    const double affines = partDesBordsAffines(m_ecran, m_simple, zone);
    const double doubles = partDesBordsAffines(double2x(m_simple), m_simple, zone);
    qInfo("letter edges refined at 2x: %.1f %% on the screen, %.1f %% for the 96 ppi picture doubled",
          100 * affines, 100 * doubles);
    QCOMPARE(doubles, 0.0); // the measure sees a doubled picture as such
    QVERIFY2(affines > 0.6, "the letters' edges are 2 x 2 blocks: the 96 ppi picture was stretched");

    // The same letters at the same place: the dense picture brought back to 96 ppi is the 1x one.
    const double ecart = ecartMoyen(m_ecran, m_simple, zone);
    qInfo("mean difference to the 96 ppi picture: %.2f per channel", ecart);
    QVERIFY2(ecart < 6.0, qPrintable(QString::number(ecart)));
    // Shifted by one pixel, it is not: the measure sees a misplaced picture.
    QVERIFY(ecartMoyen(m_ecran, m_simple.copy(QRect(QPoint(1, 0), m_simple.size())), zone) > 2 * ecart);
}

void tst_BureauDensite::degradesEtBordsParLigneLogique_data()
{
    QTest::addColumn<QString>("panneau");
    QTest::addColumn<QRect>("zone"); // in the panel, away from what lies over it
    // The banner's stripes left of the picture, and its lower edge: two one-pixel lines.
    QTest::newRow("banner stripes") << QStringLiteral("GradPan1") << QRect(29, 8, 150, 80);
    QTest::newRow("banner lower edge") << QStringLiteral("GradPan1") << QRect(29, 101, 150, 4);
    // The vertical bar behind the buttons, above the first one: horizontal stripes.
    QTest::newRow("bar above the buttons") << QStringLiteral("GradPan3") << QRect(0, 0, 25, 60);
}

void tst_BureauDensite::degradesEtBordsParLigneLogique()
{
    QFETCH(QString, panneau);
    QFETCH(QRect, zone);
    auto *gradient = Form1->findChild<TGradPan *>(panneau);
    QVERIFY(gradient);
    const QRect dansLaFenetre = QRect(gradient->mapTo(Form1, zone.topLeft()), zone.size()).intersected(Form1->rect());
    QVERIFY(!dansLaFenetre.isEmpty());
    // Every pixel of the 96 ppi window is a block of 2 x 2 equal device pixels of its colour:
    // stripes and edges fall on whole pixels, no line is blurred over two.
    for (int y = dansLaFenetre.top(); y <= dansLaFenetre.bottom(); ++y)
        for (int x = dansLaFenetre.left(); x <= dansLaFenetre.right(); ++x)
            for (int j = 0; j < kEchelle; ++j)
                for (int i = 0; i < kEchelle; ++i)
                    if (m_ecran.pixel(2 * x + i, 2 * y + j) != m_simple.pixel(x, y))
                        QFAIL(qPrintable(QStringLiteral("device pixel (%1, %2) is #%3, the 96 ppi pixel (%4, %5) #%6")
                                             .arg(2 * x + i).arg(2 * y + j).arg(m_ecran.pixel(2 * x + i, 2 * y + j), 0, 16)
                                             .arg(x).arg(y).arg(m_simple.pixel(x, y), 0, 16)));
}

void tst_BureauDensite::fichesSecondairesNettes_data()
{
    QTest::addColumn<QWidget *>("fiche");
    QTest::addColumn<QWidget *>("element");
    // Share of refined edges expected at the least. Text is hinted: its stems fall on whole
    // pixels at either density, so fewer of its edges change than a picture's (a quarter here).
    QTest::addColumn<double>("minimum");
    QTest::newRow("about window: logo")
        << static_cast<QWidget *>(ProposForm) << static_cast<QWidget *>(ProposForm->Image1) << 0.5;
    QTest::newRow("about window: fading line")
        << static_cast<QWidget *>(ProposForm) << static_cast<QWidget *>(ProposForm->TextFader1) << 0.15;
    QTest::newRow("formulas window: logo")
        << static_cast<QWidget *>(FormuleForm) << static_cast<QWidget *>(FormuleForm->Image1) << 0.5;
}

void tst_BureauDensite::fichesSecondairesNettes()
{
    QFETCH(QWidget *, fiche);
    QFETCH(QWidget *, element);
    QFETCH(double, minimum);
    // The fading line in the middle of a line, its text fully shown.
    for (int i = 0; i < 40 && ProposForm->TextFader1->CurrentText().isEmpty(); ++i)
        ProposForm->TextFader1->step();
    QVERIFY(!ProposForm->TextFader1->CurrentText().isEmpty());

    // The window painted as on this screen, and as on a 96 ppi one.
    QImage dense(fiche->size() * kEchelle, QImage::Format_RGB32);
    dense.setDevicePixelRatio(kEchelle);
    fiche->render(&dense);
    const QImage simple = rendu1x(*fiche);
    const QRect zone = QRect(element->mapTo(fiche, QPoint(0, 0)), element->size())
                           .intersected(fiche->rect())
                           .adjusted(0, 0, -1, -1);
    const double affines = partDesBordsAffines(dense, simple, zone);
    qInfo("edges refined at 2x: %.1f %%", 100 * affines);
    QVERIFY2(affines > minimum, "drawn at 96 ppi and doubled");
    QVERIFY(ecartMoyen(dense, simple, zone) < 6.0);
}

void tst_BureauDensite::iconeDe48Et64Pixels_data()
{
    QTest::addColumn<qreal>("densite");
    QTest::addColumn<QString>("dessin");
    QTest::newRow("96 ppi: 32 pixels") << qreal(1.0) << QString::fromLatin1(Ressources::kIcone);
    QTest::newRow("150 %: 48 pixels") << qreal(1.5) << QString::fromLatin1(Ressources::kIconeDenses[0]);
    QTest::newRow("200 %: 64 pixels") << qreal(2.0) << QString::fromLatin1(Ressources::kIconeDenses[1]);
}

void tst_BureauDensite::iconeDe48Et64Pixels()
{
    QFETCH(qreal, densite);
    QFETCH(QString, dessin);
    // The window's 32-pixel icon at each density is the drawing made for it, not the 32 one stretched.
    QImage icone = Form1->windowIcon().pixmap(QSize(32, 32), densite).toImage().convertToFormat(QImage::Format_ARGB32);
    icone.setDevicePixelRatio(1.0); // compared pixel for pixel
    QImage attendue = TImage::ReadPicture(dessin).convertToFormat(QImage::Format_ARGB32);
    attendue.setDevicePixelRatio(1.0);
    QCOMPARE(icone.size(), QSize(32, 32) * densite);
    QCOMPARE(icone, attendue);
}

int main(int argc, char *argv[])
{
    // Set before the application object exists, as on a session scaled 200 %. The screen is
    // twice the usual one so that the window's 792 x 566 pixels fit on it.
    qputenv("QT_SCALE_FACTOR", QByteArray::number(kEchelle));
    BureauX bureau;
    if (!bureau.demarrer(true, 2560, 2048))
        return 1;
    int resultat = 0;
    {
        TApplication application(argc, argv);
        tst_BureauDensite test;
        resultat = QTest::qExec(&test, argc, argv);
    }
    bureau.arreter();
    return resultat;
}

#include "tst_bureaudensite.moc"
