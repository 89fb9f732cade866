// The printed report in regional settings other than French: the two dates and the
// values reach the page as the main window shows them, read back from the PDF that a
// private CUPS server wrote.
#include "CupsPrive.h"
#include "LecturePdf.h"
#include "Support.h"

#include "Application.h"
#include "Korvelin.h"
#include "Principal.h"
#include "TFlatEdit.h"
#include "TFlatMaskEdit.h"
#include "TextesValeurs.h"

#include <QPushButton>
#include <QTest>

class tst_ImpressionRegionale : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_cups.demarrer(CupsPrive::Etat::FileParDefaut)); }
    void cleanupTestCase() { m_cups.arreter(); }
    void datesEtValeursImprimees_data();
    void datesEtValeursImprimees();

private:
    CupsPrive m_cups;
};

void tst_ImpressionRegionale::datesEtValeursImprimees_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("naissance");
    QTest::addColumn<QString>("hodges"); // at the start-up 65 bpm and QT 400
    QTest::addColumn<QString>("formeExamen"); // today's date, as QDate::toString writes it
    // Short forms "dd.MM.yy" and "yyyy-MM-dd": the fields, and so the page, keep day,
    // month and a four-digit year in their mask's order.
    QTest::newRow("de_CH, dots") << "de_CH" << "14.04.1974" << "408.75" << "dd.MM.yyyy";
    QTest::newRow("fr_CA, hyphens") << "fr_CA" << "14-04-1974" << "408,75" << "dd-MM-yyyy";
}

void tst_ImpressionRegionale::datesEtValeursImprimees()
{
    QFETCH(QString, locale);
    QFETCH(QString, naissance);
    QFETCH(QString, hodges);
    QFETCH(QString, formeExamen);

    DefinirReglagesRegionaux(LireReglagesRegionaux(QLocale(locale)));
    const QString veille = QDate::currentDate().toString(formeExamen); // in case midnight passes
    CreerLesFiches();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    const QString examen = Form1->EditEXAMEN->Text();
    QVERIFY2(examen == veille || examen == QDate::currentDate().toString(formeExamen), qPrintable(examen));
    QCOMPARE(Form1->EditNAISSANCE->Text(), naissance);

    Support::RepondreAuProchainModal(QStringLiteral("&Oui"));
    Form1->XiButton1Click();
    const QString page = m_cups.attendreTravail();
    DetruireLesFiches();
    QVERIFY(!page.isEmpty());

    const QList<MotPdf> mots = MotsPdf(page);
    for (const QString &texte : {naissance, examen, hodges})
        QVERIFY2(TrouverTexte(mots, texte), qPrintable(texte + QStringLiteral(" is not on the page")));
}

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    tst_ImpressionRegionale test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_impressionregionale.moc"
