// Imprimer on a system whose printers include no default one: the error is reported, the
// fields' texts still reach the report, and no job reaches any queue.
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

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

// Answers the confirmation "&Oui", then reads and closes the error box that follows.
void OuiPuisLireErreur(QString *question, QString *erreur, QStringList *boutons, QMessageBox::Icon *icone)
{
    Support::SurProchainModal([=](QWidget *confirmation) {
        *question = qobject_cast<QMessageBox *>(confirmation)->text();
        Support::SurProchainModal([=](QWidget *modal) {
            auto *boite = qobject_cast<QMessageBox *>(modal);
            *erreur = boite->text();
            *icone = boite->icon();
            for (QAbstractButton *b : boite->buttons())
                *boutons << b->text();
            boite->buttons().first()->click();
        });
        Support::CliquerBouton(confirmation, QStringLiteral("&Oui"));
    });
}

} // namespace

class tst_ImpressionSansDefaut : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_cups.demarrer(CupsPrive::Etat::FilesSansDefaut));
        QCOMPARE(m_cups.files().size(), 2);
        CreerLesFiches();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }
    void cleanupTestCase()
    {
        DetruireLesFiches();
        m_cups.arreter();
    }

    void erreurSignaleeEtAucunTravail()
    {
        Form1->EditNOM->setText(QStringLiteral("DURAND"));
        QString question, erreur;
        QStringList boutons;
        QMessageBox::Icon icone = QMessageBox::NoIcon;
        OuiPuisLireErreur(&question, &erreur, &boutons, &icone);
        // Through the event loop, as the user clicks: the error report, not an offer of a PDF.
        QTest::mouseClick(Form1->XiButton1, Qt::LeftButton);
        QTRY_COMPARE(erreur, QStringLiteral("Aucune imprimante par défaut sélectionnée."));
        QCOMPARE(icone, QMessageBox::Critical);
        QCOMPARE(boutons.size(), 1);
        QCOMPARE(question, QStringLiteral("Imprimer le contenu de la fiche en cours ?         "));
        QCOMPARE(QuickReportImage->QRLabel2->Text(), QStringLiteral("DURAND"));
        QCOMPARE(QuickReportImage->QRLabel39->Text(), QStringLiteral("65"));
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
    tst_ImpressionSansDefaut test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_impressionsansdefaut.moc"
