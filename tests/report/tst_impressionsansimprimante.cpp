// Imprimer on a system without any printer, with a print server that has no queue or with no
// server at all: the error is reported, the fields' texts still reach the report, no job.
#include "CupsPrive.h"
#include "Support.h"

#include "Application.h"
#include "Impression.h"
#include "Korvelin.h"
#include "Principal.h"
#include "TChart.h"
#include "TFlatEdit.h"
#include "TQRLabel.h"
#include "TXiButton.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

Q_DECLARE_METATYPE(CupsPrive::Etat)

class tst_ImpressionSansImprimante : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        CreerLesFiches();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }
    void cleanupTestCase() { DetruireLesFiches(); }
    void cleanup() { m_cups.arreter(); }

    void erreurSignaleeEtAucunTravail_data()
    {
        QTest::addColumn<CupsPrive::Etat>("etat");
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("message");
        QTest::newRow("server without a queue") << CupsPrive::Etat::AucuneFile << "DURAND"
                                                << "Aucune imprimante n'est installée.";
        // Printers may well be installed on a machine whose print server is down: that is what is said.
        QTest::newRow("no server running") << CupsPrive::Etat::SansServeur << "LEROY"
                                           << "Le serveur d'impression n'est pas en marche\u202F: le rapport n'a pas été imprimé.";
    }
    void erreurSignaleeEtAucunTravail()
    {
        QFETCH(CupsPrive::Etat, etat);
        QFETCH(QString, nom);
        QFETCH(QString, message);
        QVERIFY(m_cups.demarrer(etat));
        Form1->EditNOM->setText(nom);

        QString question, erreur;
        Support::SurProchainModal([&](QWidget *confirmation) {
            question = qobject_cast<QMessageBox *>(confirmation)->text();
            Support::SurProchainModal([&](QWidget *boite) {
                erreur = qobject_cast<QMessageBox *>(boite)->text();
                // The failure offers the page as a PDF file instead; declined here.
                Support::CliquerBouton(boite, QStringLiteral("&Non"));
            });
            Support::CliquerBouton(confirmation, QStringLiteral("&Oui"));
        });
        // Through the event loop, as the user clicks: the application reports what the handler raised.
        QTest::mouseClick(Form1->XiButton1, Qt::LeftButton);
        QTRY_COMPARE(erreur, message + QStringLiteral("\n\nEnregistrer le rapport au format PDF\u202F?"));
        QCOMPARE(question, QStringLiteral("Imprimer le contenu de la fiche en cours ?         "));
        QCOMPARE(QuickReportImage->QRLabel2->Text(), nom);
        QCOMPARE(QuickReportImage->QRLabel41->Text(), QStringLiteral("400"));
        QCOMPARE(QuickReportImage->QRDBChart1->SeriesCount(), 0); // no data was asked for
        QVERIFY(!QuickReportImage->Producing());
        QCOMPARE(m_cups.nombreTravaux(), 0);
    }

private:
    CupsPrive m_cups;
};

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    tst_ImpressionSansImprimante test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_impressionsansimprimante.moc"
