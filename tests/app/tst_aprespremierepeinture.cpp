// The hidden windows are built by an action run after the main window's first paint: it must run
// once, and before any click or key that arrives first reaches a widget.
#include "ApresPremierePeinture.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>

class tst_ApresPremierePeinture : public QObject
{
    Q_OBJECT
private slots:
    void apresLaPremierePeintureUneFois();
    void avantLaPremiereEntree();
};

void tst_ApresPremierePeinture::apresLaPremierePeintureUneFois()
{
    QWidget fenetre;
    fenetre.resize(200, 100);
    int fois = 0;
    QPointer<ApresPremierePeinture> suite = new ApresPremierePeinture(&fenetre, [&] { ++fois; });
    QCoreApplication::processEvents();
    QCOMPARE(fois, 0); // nothing painted yet
    fenetre.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fenetre));
    QTRY_COMPARE(fois, 1);
    QTRY_VERIFY(suite.isNull()); // gone once done
    fenetre.repaint();
    QTest::mouseClick(&fenetre, Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(fois, 1);
}

void tst_ApresPremierePeinture::avantLaPremiereEntree()
{
    // A click, and a key, before the window has painted: the action runs first.
    for (const bool clavier : {false, true}) {
        QWidget fenetre;
        auto *bouton = new QPushButton(QStringLiteral("Formules"), &fenetre);
        QStringList ordre;
        QObject::connect(bouton, &QPushButton::clicked, [&] { ordre << QStringLiteral("clic"); });
        new ApresPremierePeinture(&fenetre, [&] { ordre << QStringLiteral("action"); });
        if (clavier)
            QTest::keyClick(bouton, Qt::Key_Space);
        else
            QTest::mouseClick(bouton, Qt::LeftButton);
        QCOMPARE(ordre, QStringList({QStringLiteral("action"), QStringLiteral("clic")}));
        fenetre.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenetre));
        QCoreApplication::processEvents();
        QCOMPARE(ordre.size(), 2);
    }
}

QTEST_MAIN(tst_ApresPremierePeinture)
#include "tst_aprespremierepeinture.moc"
