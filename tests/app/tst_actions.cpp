// The main window's handlers: Valider at the first showing, the heart-rate
// and sex fields, Annuler, Quitter, and what the charts hold afterwards.
#include "Application.h"
#include "Principal.h"
#include "Support.h"
#include "TextesValeurs.h"

#include "TBarSeries.h"
#include "TChart.h"
#include "TFlatComboBox.h"
#include "TFlatEdit.h"
#include "TFlatMaskEdit.h"
#include "TFlatSpinEditInteger.h"

#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// The RR interval comes first, then the six corrected values in the order of kSixLibelles, so
// mid(1) in the tests below drops the interval and keeps the corrections.
QStringList TextesResultats(const TForm1 &f)
{
    return {f.EDITINTERVALLE->Text(), f.EDITBAZETT->Text(), f.EDITFRIDERICIA->Text(), f.EDITHODGES->Text(),
            f.EDITKARJALAINEN->Text(), f.EDITRAUTAHARJU->Text(), f.EDITSAGIE->Text()};
}

QStringList Libelles(const TBarSeries &s)
{
    QStringList libelles;
    for (const TBar &b : s.Bars())
        libelles << b.Label;
    return libelles;
}

QList<double> Valeurs(const TBarSeries &s)
{
    QList<double> valeurs;
    for (const TBar &b : s.Bars())
        valeurs << b.Value;
    return valeurs;
}

// This is also the bar order of BarSeries2: index 0 is BAZETT, 1 FRIDERICIA, 2 HODGES. The colour
// and mark checks below rely on these positions.
const QStringList kSixLibelles{"BAZETT", "FRIDERICIA", "HODGES", "KARJALAINEN", "RAUTAHARJU", "SAGIE"};

} // namespace

class tst_Actions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void demarrage();
    void validerDeuxFoisGardeDeuxEtSixBarres();
    void frequenceReecritSeulementRR();
    void femininReclasseAussitot();
    void sexeInconnuGardeTitreEtCouleur();
    void annuler();
    void marquesAuxReglagesRegionaux();
    void quitter_data();
    void quitter();
    void erreurDeConversionArreteValider();

private:
    TForm1 *f = nullptr;
};

// Qt Test runs this before each test slot and each data row, so every case starts from a new
// window whose show() has already run Valider with 65 bpm and QT 400. cleanup() frees the window
// even when a failed check has left the slot early.
void tst_Actions::init()
{
    f = new TForm1;
    f->show();
}

void tst_Actions::cleanup()
{
    delete f;
    f = nullptr;
}

void tst_Actions::demarrage()
{
    // From 65 bpm and QT 400: RR is 60000 / 65 = 923,08 ms, Bazett 400 / sqrt(0,92308) = 416,33
    // and Hodges 400 + 1,75 x (65 - 60) = 408,75. The fields show up to 15 significant digits
    // without trailing zeros.
    QCOMPARE(TextesResultats(*f),
             (QStringList{"923,076923076923", "416,333199893227", "410,816009849936", "408,75",
                          "412,631578947368", "412,424242424242", "411,846153846154"}));
    QCOMPARE(f->Chart1->Title().Text.value(0), QStringLiteral("QT normal"));
    QCOMPARE(Libelles(*f->BarSeries1), (QStringList{"MESURE", "CORRIGE"}));
    QCOMPARE(f->BarSeries1->Bar(0).Color, kOlive);
    QCOMPARE(f->BarSeries1->Bar(1).Color, kOrange);
    QCOMPARE(f->BarSeries1->Bar(0).Value, 400.0);
    QCOMPARE(f->BarSeries1->Bar(1).Value, f->ResultatsQT.QTcFridericia);
    QCOMPARE(Libelles(*f->BarSeries2), kSixLibelles);
    QCOMPARE(f->BarSeries2->Bar(1).Color, kOrange);
    for (int i : {0, 2, 3, 4, 5})
        QCOMPARE(f->BarSeries2->Bar(i).Color, kOlive);
    QCOMPARE(f->ResultatsQT.CouleurCorrige, kOrange);
    // Marks use the series' own format, with at most two decimals, so 416,3332 in the field reads
    // 416,33 on the bar.
    QCOMPARE(TChart::MarkText(f->BarSeries2->Bar(0).Value, f->BarSeries2->ValueFormat()),
             QStringLiteral("416,33"));
}

// With the run made by show() the second click is the third Valider. Were bars added without
// emptying the series first, the counts would be 6 and 18 instead of 2 and 6.
void tst_Actions::validerDeuxFoisGardeDeuxEtSixBarres()
{
    f->XiButton5Click();
    f->XiButton5Click();
    QCOMPARE(f->BarSeries1->Count(), 2);
    QCOMPARE(f->BarSeries2->Count(), 6);
    QCOMPARE(Libelles(*f->BarSeries1), (QStringList{"MESURE", "CORRIGE"}));
}

// A new heart rate rewrites the RR field at once, but the corrections, the bars and ResultatsQT
// wait for the next Valider.
void tst_Actions::frequenceReecritSeulementRR()
{
    const QStringList avant = TextesResultats(*f);
    const QList<double> barres = Valeurs(*f->BarSeries2);
    f->EDITFREQUENCE->setText(QStringLiteral("167"));
    QCOMPARE(f->EDITINTERVALLE->Text(), QStringLiteral("359,281437125749")); // the unrounded quotient
    QCOMPARE(TextesResultats(*f).mid(1), avant.mid(1));
    QCOMPARE(Valeurs(*f->BarSeries2), barres);
    QCOMPARE(f->ResultatsQT.Frequence, 65.0);
    f->XiButton5Click();
    // 60000 / 167 is 359,281437125748503, which fifteen digits round up to ...749. The stored
    // double lies just under that half and rounds down to ...748, hence two expected texts for one
    // quotient.
    QCOMPARE(f->EDITINTERVALLE->Text(), QStringLiteral("359,281437125748")); // the stored double
}

// The class depends on the sex as well as on Fridericia's value: picking another sex must retitle
// the chart and recolour the bar without another Valider.
void tst_Actions::femininReclasseAussitot()
{
    // 70 bpm with QT 430: Fridericia 452,6, long for a man and normal for a woman.
    f->EDITFREQUENCE->setText(QStringLiteral("70"));
    f->EDITMAXIMAL->setText(QStringLiteral("430"));
    f->XiButton5Click();
    QVERIFY(f->ResultatsQT.QTcFridericia > 440 && f->ResultatsQT.QTcFridericia < 460);
    QCOMPARE(f->Chart1->Title().Text.value(0), QStringLiteral("QT long"));
    QCOMPARE(f->BarSeries1->Bar(1).Color, kRouge);

    QSignalSpy changements(f->COMBOSEX, &TFlatComboBox::changed);
    f->COMBOSEX->setFocus();
    QTest::keyClick(f->COMBOSEX, Qt::Key_Down); // the user picks the next item
    QCOMPARE(changements.count(), 1);
    QCOMPARE(f->COMBOSEX->Text(), QStringLiteral("Féminin"));
    QCOMPARE(f->Chart1->Title().Text.value(0), QStringLiteral("QT normal"));
    QCOMPARE(f->BarSeries1->Bar(1).Color, kOrange);
}

// With no sex selected the class is not decided anew, so title and colour stay as the startup run
// left them. QT 600 at 65 bpm gives Fridericia 600 / cbrt(0,92308) = 616,2, and still the title
// reads QT normal.
void tst_Actions::sexeInconnuGardeTitreEtCouleur()
{
    f->COMBOSEX->setItemIndex(-1);
    f->EDITMAXIMAL->setText(QStringLiteral("600"));
    f->XiButton5Click();
    QCOMPARE(f->Chart1->Title().Text.value(0), QStringLiteral("QT normal"));
    QCOMPARE(f->ResultatsQT.CouleurCorrige, kOrange);
    QCOMPARE(f->BarSeries1->Bar(1).Color, kOrange);
    QCOMPARE(f->BarSeries1->Bar(1).Value, f->ResultatsQT.QTcFridericia); // the values are still new
}

void tst_Actions::annuler()
{
    // Leave a red class behind to see that Annuler keeps the last colour.
    f->EDITMAXIMAL->setText(QStringLiteral("600"));
    f->XiButton5Click();
    QCOMPARE(f->ResultatsQT.CouleurCorrige, kRouge);
    // Created after the QT 600 run and before Annuler, so it counts just the change from 65 to 60
    // that Annuler makes.
    QSignalSpy frequence(f->EDITFREQUENCE, &TFlatSpinEditInteger::changed);
    f->XiButton2Click();
    QCOMPARE(frequence.count(), 1);
    QCOMPARE(f->EditNAISSANCE->Text(), QString(10, u' ').replace(2, 1, u'/').replace(5, 1, u'/'));
    QCOMPARE(f->EditNOM->Text(), QString());
    QCOMPARE(f->EditPRENOM->Text(), QString());
    QCOMPARE(f->EDITFREQUENCE->Text(), QStringLiteral("60"));
    QCOMPARE(f->EDITINTERVALLE->Text(), QStringLiteral("1000"));
    QCOMPARE(f->EDITMAXIMAL->Text(), QStringLiteral("390"));
    QCOMPARE(f->COMBOSEX->Text(), QStringLiteral("Masculin"));
    QCOMPARE(TextesResultats(*f).mid(1), QStringList(6, QString()));
    QCOMPARE(f->ResultatsQT.QTcFridericia, 0.0);
    QCOMPARE(f->ResultatsQT.Frequence, 65.0); // kept
    QCOMPARE(f->Chart1->Title().Text.value(0), QString());
    // The bars are set to zero rather than removed, so the counts stay at 2 and 6.
    QCOMPARE(Valeurs(*f->BarSeries1), (QList<double>{0, 0}));
    QCOMPARE(f->BarSeries1->Bar(1).Color, kRouge);
    QCOMPARE(Libelles(*f->BarSeries2), kSixLibelles);
    QCOMPARE(Valeurs(*f->BarSeries2), QList<double>(6, 0.0));
    QCOMPARE(f->Chart2->Title().Text.value(0), QString());
    QCOMPARE(f->EditEXAMEN->Text(), TexteDate(QDate::currentDate()));

    // A second Annuler writes "60" over "60": the change handler is not raised again.
    f->XiButton2Click();
    QCOMPARE(frequence.count(), 1);
    f->XiButton5Click();
    // At 60 bpm RR is exactly one second, where each of the six formulas leaves QT as it is, so
    // all the corrected fields show the 390 that Annuler put back.
    QCOMPARE(TextesResultats(*f), (QStringList{"1000", "390", "390", "390", "390", "390", "390"}));
}

// Marks group thousands with the regional separator. At 500 bpm RR is 120 ms: Bazett gives 1000 /
// sqrt(0,12) = 2886,75 and Hodges 1000 + 1,75 x (500 - 60) = 1770, whose mark has no decimals.
void tst_Actions::marquesAuxReglagesRegionaux()
{
    // 500 bpm with QT 1000: Bazett 2886,75 above 1000, Hodges, Rautaharju and Sagie too.
    f->EDITFREQUENCE->setText(QStringLiteral("500"));
    f->EDITMAXIMAL->setText(QStringLiteral("1000"));
    f->XiButton5Click();
    const TChartLayout disposition = f->Chart2->Layout(QRect(QPoint(0, 0), f->Chart2->size()), f->Chart2);
    QCOMPARE(disposition.Points.size(), 6);
    const QChar milliers = Reglages().SeparateurMilliers;
    QVERIFY(milliers.isSpace());
    QCOMPARE(disposition.Points.at(0).MarkText, QStringLiteral("2") + milliers + QStringLiteral("886,75"));
    QCOMPARE(disposition.Points.at(2).MarkText, QStringLiteral("1") + milliers + QStringLiteral("770"));
    QCOMPARE(f->EDITBAZETT->Text(), QStringLiteral("2886,75134594813")); // fields never group
}

void tst_Actions::quitter_data()
{
    QTest::addColumn<int>("touche");
    QTest::addColumn<bool>("termine");
    QTest::newRow("Oui ends the program") << int(Qt::Key_Return) << true;
    QTest::newRow("Non changes nothing") << int(Qt::Key_Escape) << false;
}

void tst_Actions::quitter()
{
    QFETCH(int, touche);
    QFETCH(bool, termine);
    QSignalSpy terminaison(f, &TForm1::Terminaison);
    QString question;
    // Armed before the click, because XiButton3Click returns only after the box is closed. The
    // lambda can therefore take its variables by reference: they outlive the box.
    Support::SurProchainModal([&](QWidget *m) {
        question = qobject_cast<QMessageBox *>(m)->text();
        QTest::keyClick(m, Qt::Key(touche));
    });
    f->XiButton3Click();
    QCOMPARE(question, QStringLiteral("Voulez-vous vraiment quitter le programme ?           "));
    QCOMPARE(terminaison.count(), termine ? 1 : 0);
}

// Valider works in steps: the interval is written before the QT text is converted, and a bad text
// ends the handler there, so the fields after it keep their earlier values.
void tst_Actions::erreurDeConversionArreteValider()
{
    // The spin fields keep whole numbers in use; a text written by program shows the failure path.
    f->EDITFREQUENCE->setText(QStringLiteral("70"));
    f->XiButton5Click();
    const QString sagie = f->EDITSAGIE->Text();
    f->EDITMAXIMAL->setText(QStringLiteral("4x0"));
    QString message;
    Support::SurProchainModal([&](QWidget *m) {
        message = qobject_cast<QMessageBox *>(m)->text();
        QTest::keyClick(m, Qt::Key_Return);
    });
    // Queued so that the handler runs from the event loop, where the application reports an error
    // that leaves it. QTRY_VERIFY below keeps that loop turning.
    QMetaObject::invokeMethod(f, &TForm1::XiButton5Click, Qt::QueuedConnection);
    QTRY_VERIFY(!message.isEmpty());
    QCOMPARE(message, QStringLiteral("'4x0' n'est pas une valeur entière correcte."));
    QCOMPARE(f->EDITINTERVALLE->Text(), QStringLiteral("857,142857142857")); // written before the failure
    QCOMPARE(f->EDITSAGIE->Text(), sagie);                                     // not reached
}

// A main of its own in place of QTEST_MAIN, since the tests need TApplication for its error
// report. The French settings come first because the expected texts have decimal commas.
int main(int argc, char *argv[])
{
    Support::ReglagesRegionauxFrancais();
    TApplication application(argc, argv);
    tst_Actions test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_actions.moc"
