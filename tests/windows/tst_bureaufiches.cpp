// The formulas and about windows on a real X desktop with a reparenting window manager, over
// the main window: their frame, their place, and which keys and clicks close them.
#include "Application.h"
#include "BureauX.h"
#include "Formules.h"
#include "Korvelin.h"
#include "Principal.h"
#include "Propos.h"
#include "Support.h"

#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

TFicheSecondaire *Fiche(const QString &nom)
{
    if (nom == QLatin1String("FormuleForm"))
        return FormuleForm;
    return ProposForm;
}

// Opens `fiche` modally, runs `action` once the window manager has framed it, and returns how
// the modal loop ended (-1 when the test had to close the window itself).
int Ouvrir(TFicheSecondaire &fiche, const std::function<void()> &action)
{
    QTimer::singleShot(0, &fiche, [&] {
        if (QTest::qWaitForWindowExposed(&fiche)) {
            QTRY_VERIFY_WITH_TIMEOUT(!BureauX::cadreExterieur(fiche.winId()).isEmpty(), 5000);
            action();
        }
        if (fiche.isVisible())
            fiche.done(-1);
    });
    return fiche.exec();
}

} // namespace

class tst_BureauFiches : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cadreCentreSansBarreDeTitre_data();
    void cadreCentreSansBarreDeTitre();
    void echapNeFermePas_data() { cadreCentreSansBarreDeTitre_data(); }
    void echapNeFermePas();
};

void tst_BureauFiches::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    CreerLesFiches();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
}

void tst_BureauFiches::cleanupTestCase()
{
    DetruireLesFiches();
}

void tst_BureauFiches::cadreCentreSansBarreDeTitre_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QSize>("taille");
    QTest::newRow("formulas window") << QStringLiteral("FormuleForm") << QSize(712, 506);
    QTest::newRow("about window") << QStringLiteral("ProposForm") << QSize(401, 236);
}

void tst_BureauFiches::cadreCentreSansBarreDeTitre()
{
    QFETCH(QString, nom);
    QFETCH(QSize, taille);
    TFicheSecondaire &fiche = *Fiche(nom);

    QList<int> marges;
    QRect client, cadre;
    QPoint selonQt;
    QImage bord;
    const int resultat = Ouvrir(fiche, [&] {
        marges = BureauX::margesDuCadre(fiche.winId());
        client = BureauX::cadreAbsolu(fiche.winId());
        cadre = BureauX::cadreExterieur(fiche.winId());
        selonQt = fiche.mapToGlobal(QPoint(0, 0));
        // What the screen shows just outside the left edge of the client area, halfway down.
        bord = fiche.screen()->grabWindow(0, client.left() - 1, client.center().y(), 1, 1).toImage();
    });
    QCOMPARE(resultat, -1);

    // A border of the same width on all four sides: no caption bar above the client area.
    QCOMPARE(marges.size(), 4);
    QVERIFY2(marges[0] > 0, "the window manager draws no border");
    QCOMPARE(marges, QList<int>(4, marges[0]));
    QCOMPARE(client.size(), taille);
    QCOMPARE(selonQt, client.topLeft());
    const QString ecart = BureauX::ecartAuCentre(cadre);
    QVERIFY2(ecart.isEmpty(), qPrintable(ecart));
    // Grey on grey over the main window: the border must show.
    QVERIFY(!bord.isNull());
    QVERIFY(bord.pixelColor(0, 0) != fiche.palette().color(QPalette::Window));
}

void tst_BureauFiches::echapNeFermePas()
{
    QFETCH(QString, nom);
    TFicheSecondaire &fiche = *Fiche(nom);

    bool ouverteApresEchap = false;
    const int resultat = Ouvrir(fiche, [&] {
        QTRY_VERIFY_WITH_TIMEOUT(fiche.isActiveWindow(), 5000);
        // The X server delivers keys in order: once the Shift typed after it has arrived,
        // wherever the focus is then, the Escape has been handled.
        Support::ArriveeDeTouche shift(Qt::Key_Shift);
        QVERIFY(BureauX::taper(QStringLiteral("Escape")));
        QVERIFY(BureauX::taper(QStringLiteral("shift")));
        QTRY_VERIFY_WITH_TIMEOUT(shift.arrivee, 5000);
        ouverteApresEchap = fiche.isVisible();
        // The right-click is the window's own way to close.
        QVERIFY(BureauX::cliquer(BureauX::cadreAbsolu(fiche.winId()).topLeft() + QPoint(10, fiche.height() - 10), 3));
        QTRY_VERIFY_WITH_TIMEOUT(!fiche.isVisible(), 5000);
    });
    QVERIFY(ouverteApresEchap);
    QCOMPARE(resultat, int(QDialog::Rejected));
}

KORVELIN_BUREAU_MAIN(TApplication, tst_BureauFiches)
#include "tst_bureaufiches.moc"
