// The private desktop itself: a real window manager frames a plain window, and what Qt
// believes of the window's place is what the X server sees.
#include "BureauX.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

class tst_BureauX : public QObject
{
    Q_OBJECT
private slots:
    void gestionnaireEncadreLaFenetre();
};

void tst_BureauX::gestionnaireEncadreLaFenetre()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QWidget fenetre;
    fenetre.setWindowTitle(QStringLiteral("Essai"));
    fenetre.setFixedSize(300, 200);
    fenetre.move(100, 120);
    fenetre.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fenetre));

    // openbox reparents the window and announces the frame it drew around it.
    QList<int> marges;
    QTRY_VERIFY_WITH_TIMEOUT(!(marges = BureauX::margesDuCadre(fenetre.winId())).isEmpty(), 5000);
    QVERIFY2(marges.at(2) > 0, "a titled window has a caption bar above its client area");
    QTRY_COMPARE_WITH_TIMEOUT(BureauX::positionAbsolue(fenetre.winId()),
                              qMakePair(fenetre.mapToGlobal(QPoint(0, 0)).x(), fenetre.mapToGlobal(QPoint(0, 0)).y()), 5000);
    QCOMPARE(BureauX::propriete(fenetre.winId(), QStringLiteral("_NET_WM_NAME")), QStringLiteral("\"Essai\""));
}

KORVELIN_BUREAU_MAIN(QApplication, tst_BureauX)
#include "tst_bureaux.moc"
