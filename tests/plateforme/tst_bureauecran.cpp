// Centring a window with a caption bar on a real X desktop: the frame the window manager draws
// (a caption above, a thin border below) is centred, whether it says beforehand what it will
// draw or answers too late.
#include "BureauX.h"
#include "Ecran.h"
#include "SystemeFenetres.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>

class tst_BureauEcran : public QObject
{
    Q_OBJECT
private slots:
    void cadreCentre_data();
    void cadreCentre();
    void plusGrandeQueLEcranResteAtteignable();
    void sansReponseRetenuJusquAuCadreDessine();
};

void tst_BureauEcran::cadreCentre_data()
{
    // Each row a window of another kind: the frame foreseen for one kind is kept for the next.
    QTest::addColumn<bool>("tailleFixe");
    QTest::addColumn<bool>("gestionnaireLent");
    QTest::newRow("the window manager foresees the frame") << true << false;
    QTest::newRow("the window manager answers too late") << false << true;
}

void tst_BureauEcran::cadreCentre()
{
    QFETCH(bool, tailleFixe);
    QFETCH(bool, gestionnaireLent);
    BureauX *bureau = BureauX::actif();
    QVERIFY(bureau);

    QWidget fenetre;
    fenetre.setWindowTitle(QStringLiteral("Essai"));
    if (tailleFixe)
        fenetre.setFixedSize(300, 200);
    else
        fenetre.resize(300, 200);
    if (gestionnaireLent)
        QVERIFY(bureau->suspendreGestionnaire());
    CentrerSurEcran(fenetre);
    fenetre.show();
    if (gestionnaireLent) {
        QTest::qWait(200);
        QVERIFY(bureau->reprendreGestionnaire());
    }
    QVERIFY(QTest::qWaitForWindowExposed(&fenetre));

    QList<int> marges;
    QTRY_VERIFY_WITH_TIMEOUT(!(marges = BureauX::margesDuCadre(fenetre.winId())).isEmpty(), 5000);
    QVERIFY2(marges[2] > marges[3], "a caption bar above the client area");
    QTRY_VERIFY_WITH_TIMEOUT(BureauX::ecartAuCentre(BureauX::cadreExterieur(fenetre.winId())).isEmpty(), 5000);
    const QString ecart = BureauX::ecartAuCentre(BureauX::cadreExterieur(fenetre.winId()));
    QVERIFY2(ecart.isEmpty(), qPrintable(ecart));
    QTRY_COMPARE_WITH_TIMEOUT(BureauX::cadreAbsolu(fenetre.winId()).topLeft(), fenetre.mapToGlobal(QPoint(0, 0)), 5000);
}

void tst_BureauEcran::plusGrandeQueLEcranResteAtteignable()
{
    // The main window at 200 % on a 1280 x 1024 screen is 1584 x 1132 device pixels: centred, its
    // top left would lie off the screen, out of reach without a caption bar to drag.
    const QRect libre = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget fenetre;
    fenetre.setWindowTitle(QStringLiteral("Grande"));
    fenetre.setFixedSize(libre.width() + 300, libre.height() + 100);
    CentrerSurEcran(fenetre);
    fenetre.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fenetre));
    QTRY_VERIFY_WITH_TIMEOUT(!BureauX::margesDuCadre(fenetre.winId()).isEmpty(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(BureauX::cadreExterieur(fenetre.winId()).topLeft(), libre.topLeft(), 5000);
}

void tst_BureauEcran::sansReponseRetenuJusquAuCadreDessine()
{
    // A kind of window no other test places: a fixed-size tool window.
    const auto nouvelle = [] {
        auto *w = new QWidget(nullptr, Qt::Tool);
        w->setWindowTitle(QStringLiteral("Outil"));
        w->setFixedSize(240, 160);
        return std::unique_ptr<QWidget>(w);
    };
    BureauX *bureau = BureauX::actif();
    QVERIFY(bureau);
    SystemeFenetres &systeme = SystemeFenetres::Courant();

    QVERIFY(bureau->suspendreGestionnaire());
    const auto premiere = nouvelle();
    QCOMPARE(systeme.MargesPrevues(*premiere), std::nullopt);
    QVERIFY(bureau->reprendreGestionnaire());
    // The kind's missing answer is kept: the window manager is not asked again for it.
    const auto seconde = nouvelle();
    QCOMPARE(systeme.MargesPrevues(*seconde), std::nullopt);

    // Once a window of the kind is framed, its frame is the one foreseen for the next, even from
    // a window manager that cannot answer any more.
    CentrerSurEcran(*premiere);
    premiere->show();
    QList<int> marges;
    QTRY_VERIFY_WITH_TIMEOUT(!(marges = BureauX::margesDuCadre(premiere->winId())).isEmpty(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(BureauX::ecartAuCentre(BureauX::cadreExterieur(premiere->winId())).isEmpty(), 5000);
    QVERIFY(bureau->suspendreGestionnaire());
    const auto troisieme = nouvelle();
    const std::optional<QMargins> prevues = systeme.MargesPrevues(*troisieme);
    QVERIFY(bureau->reprendreGestionnaire());
    QCOMPARE(prevues, std::optional<QMargins>(QMargins(marges[0], marges[2], marges[1], marges[3])));
}

KORVELIN_BUREAU_MAIN(QApplication, tst_BureauEcran)
#include "tst_bureauecran.moc"
