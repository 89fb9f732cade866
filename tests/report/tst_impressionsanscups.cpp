// Imprimer on a system where libcups cannot be loaded (the program opens it at the first print):
// the user is told so, in the words of the other print failures, and the page is offered as a
// PDF file instead; no job reaches the print server, which is running and has a default queue.
#include "CupsPrive.h"
#include "LecturePdf.h"
#include "Support.h"

#include "Application.h"
#include "ChargementCups.h"
#include "Korvelin.h"
#include "Principal.h"
#include "TFlatEdit.h"
#include "TXiButton.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

constexpr int kBorneMs = 10000; // a file dialog shows within this, even on a loaded machine

void Cliquer(QWidget *modal, const QString &texte)
{
    Support::CliquerBouton(modal, texte);
}


} // namespace

class tst_ImpressionSansCups : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A module the loader cannot find, as it cannot load it on a system without libcups;
        // before any print.
        NommerModuleCupsPourEssai(QStringLiteral("korvelin_cups-absent.so"));
        CreerLesFiches();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }
    void cleanupTestCase()
    {
        DetruireLesFiches();
        m_cups.arreter();
    }

    void bibliothequeAbsenteSignaleeEtPdfPropose()
    {
        QVERIFY(m_cups.demarrer(CupsPrive::Etat::FileParDefaut));
        Form1->EditNOM->setText(QStringLiteral("BERNARD"));
        for (int essai = 0; essai < 2; ++essai) { // the failed load is kept, and said again
            QString erreur, chemin;
            Support::SurProchainModal([&](QWidget *question) {
                Support::SurProchainModal([&](QWidget *boite) {
                    erreur = qobject_cast<QMessageBox *>(boite)->text();
                    Support::SurProchainModalDe<QFileDialog>([&](QFileDialog *dialogue) {
                        chemin = dialogue->selectedFiles().value(0); // the name it proposes
                        static_cast<QDialog *>(dialogue)->accept();
                    }, kBorneMs);
                    Cliquer(boite, QStringLiteral("&Oui"));
                });
                Cliquer(question, QStringLiteral("&Oui"));
            });
            QTest::mouseClick(Form1->XiButton1, Qt::LeftButton);
            QTRY_COMPARE(erreur, QStringLiteral("La bibliothèque d'impression libcups n'a pas pu être chargée\u202F: le "
                                                "rapport n'a pas été imprimé.\n\nEnregistrer le rapport au format PDF\u202F?"));
            QVERIFY(!chemin.isEmpty());
            QTRY_VERIFY(QFile::exists(chemin));
            QCOMPARE(PagesPdf(chemin), 1);
            QVERIFY(TrouverTexte(MotsPdf(chemin), QStringLiteral("BERNARD")));
            QVERIFY(QFile::remove(chemin));
        }
        QCOMPARE(m_cups.nombreTravaux(), 0);
    }

private:
    CupsPrive m_cups;
};

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    tst_ImpressionSansCups test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_impressionsanscups.moc"
