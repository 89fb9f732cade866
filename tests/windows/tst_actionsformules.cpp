// The main window's Formules action and what the formulas window shows after
// Valider, after Annuler and after a second Valider with other values.
#include "Application.h"
#include "Formules.h"
#include "Korvelin.h"
#include "Principal.h"
#include "Support.h"

#include "TBarSeries.h"
#include "TChart.h"
#include "TFlatSpinEditInteger.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QTest>

namespace {

struct Vue
{
    bool appelRevenu = false; // XiButton6Click returned once the window was closed
    QWidget *modal = nullptr;
    bool cibleTrouvee = false;
    QList<TBar> barres;       // as the open window holds them
};

// Runs the Formules action, reads the open window's bars and closes it by a right-click on `cible`.
Vue Formules(const QString &cible)
{
    Vue vue;
    Support::SurProchainModal([&vue, cible](QWidget *modal) {
        vue.modal = modal;
        vue.barres = FormuleForm->BarSeries1->Bars();
        QWidget *widget = cible.isEmpty() ? FormuleForm : FormuleForm->findChild<QWidget *>(cible);
        vue.cibleTrouvee = widget != nullptr;
        Support::ClicDroit(widget ? widget : FormuleForm);
    });
    Form1->XiButton6Click();
    vue.appelRevenu = true;
    return vue;
}

QStringList Libelles(const QList<TBar> &barres)
{
    QStringList libelles;
    for (const TBar &b : barres)
        libelles << b.Label;
    return libelles;
}

QList<double> Valeurs(const QList<TBar> &barres)
{
    QList<double> valeurs;
    for (const TBar &b : barres)
        valeurs << b.Value;
    return valeurs;
}

QList<double> ValeursDe(const ResultatsQT &r)
{
    return {r.QTcBazett, r.QTcFridericia, r.QTcHodges, r.QTcKarjalainen, r.QTcRautaharju, r.QTcSagie};
}

const QStringList kSixLibelles{"BAZETT", "FRIDERICIA", "HODGES", "KARJALAINEN", "RAUTAHARJU", "SAGIE"};
const QList<Couleur> kSixCouleurs{kOlive, kOrange, kOlive, kOlive, kOlive, kOlive};

QList<Couleur> Couleurs(const QList<TBar> &barres)
{
    QList<Couleur> couleurs;
    for (const TBar &b : barres)
        couleurs << b.Color;
    return couleurs;
}

} // namespace

class tst_ActionsFormules : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void apresValider_data();
    void apresValider();
    void apresAnnuler();
    void secondValiderMontreLesNouvellesValeurs();

private:
    void valider(int frequence, int qt);
};

void tst_ActionsFormules::init()
{
    CreerLesFiches();
    Form1->show(); // its first showing runs Valider
}

void tst_ActionsFormules::cleanup()
{
    DetruireLesFiches();
}

void tst_ActionsFormules::valider(int frequence, int qt)
{
    Form1->EDITFREQUENCE->setText(QString::number(frequence));
    Form1->EDITMAXIMAL->setText(QString::number(qt));
    Form1->XiButton5Click();
}

void tst_ActionsFormules::apresValider_data()
{
    QTest::addColumn<int>("frequence");
    QTest::addColumn<int>("qt");
    QTest::addColumn<double>("hodges"); // QT + 1,75 x (frequence - 60)
    QTest::addColumn<double>("sagie");  // QT + 0,154 x (1000 - 60000 / frequence)
    QTest::addColumn<QString>("cible"); // where the right-click that closes the window lands
    QTest::newRow("initial 65 / 400, closed on the chart") << 65 << 400 << 408.75 << 411.846153846154
                                                           << QStringLiteral("Chart1");
    QTest::newRow("120 / 350, closed on a label") << 120 << 350 << 455.0 << 427.0 << QStringLiteral("Label6");
    QTest::newRow("10 / 50 gives negative bars, closed on the background") << 10 << 50 << -37.5 << -720.0
                                                                             << QString();
}

void tst_ActionsFormules::apresValider()
{
    QFETCH(int, frequence);
    QFETCH(int, qt);
    QFETCH(double, hodges);
    QFETCH(double, sagie);
    QFETCH(QString, cible);

    valider(frequence, qt);
    const Vue vue = Formules(cible);
    QVERIFY(vue.cibleTrouvee);
    QVERIFY(vue.appelRevenu);
    QCOMPARE(vue.modal, FormuleForm);
    QVERIFY(!FormuleForm->isVisible());
    QCOMPARE(Libelles(vue.barres), kSixLibelles);
    QCOMPARE(Couleurs(vue.barres), kSixCouleurs);
    QCOMPARE(Valeurs(vue.barres), ValeursDe(Form1->ResultatsQT));
    QVERIFY(qAbs(vue.barres.at(2).Value - hodges) < 1e-9);
    QVERIFY(qAbs(vue.barres.at(5).Value - sagie) < 1e-9);
    // Closing hides the window and leaves its bars in place.
    QCOMPARE(FormuleForm->BarSeries1->Bars(), vue.barres);
}

void tst_ActionsFormules::apresAnnuler()
{
    valider(80, 420);
    QVERIFY(!Valeurs(Formules(QString()).barres).contains(0.0));
    Form1->XiButton2Click();
    // Annuler resets the hidden window's chart at once, and Formules shows six zero bars.
    QCOMPARE(Valeurs(FormuleForm->BarSeries1->Bars()), QList<double>(6, 0.0));
    const Vue vue = Formules(QStringLiteral("Chart1"));
    QVERIFY(vue.appelRevenu);
    QCOMPARE(Libelles(vue.barres), kSixLibelles);
    QCOMPARE(Couleurs(vue.barres), kSixCouleurs);
    QCOMPARE(Valeurs(vue.barres), QList<double>(6, 0.0));
}

void tst_ActionsFormules::secondValiderMontreLesNouvellesValeurs()
{
    valider(65, 400);
    const Vue premiere = Formules(QString());
    const QList<double> avant = Valeurs(premiere.barres);

    valider(100, 420);
    const Vue seconde = Formules(QStringLiteral("Label23"));
    QVERIFY(seconde.cibleTrouvee);
    QCOMPARE(Valeurs(seconde.barres), ValeursDe(Form1->ResultatsQT));
    QCOMPARE(seconde.barres.at(2).Value, 490.0); // Hodges at 100 bpm, QT 420
    for (int i = 0; i < 6; ++i)
        QVERIFY2(seconde.barres.at(i).Value != avant.at(i), qPrintable(kSixLibelles.at(i)));

    // A heart rate changed without Valider is not reflected: nothing is computed again.
    const QList<double> valides = Valeurs(seconde.barres);
    Form1->EDITFREQUENCE->setText(QStringLiteral("50"));
    const Vue troisieme = Formules(QString());
    QCOMPARE(Valeurs(troisieme.barres), valides);
}

int main(int argc, char *argv[])
{
    Support::ReglagesRegionauxFrancais();
    TApplication application(argc, argv);
    tst_ActionsFormules test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_actionsformules.moc"
