// Imprimer through the Windows spooler, as the user does it: "&Oui" to the question, then what
// follows. The print system's state is set up outside (tests/report/spouleur-sous-wine, a
// private print server reached through wine): KORVELIN_ATTENDU gives the start of the message
// the user must read, empty when the page must reach the queue without a word.
#include "Support.h"

#include "Application.h"
#include "Impression.h"
#include "Korvelin.h"
#include "Principal.h"
#include "TFlatEdit.h"
#include "TFlatMaskEdit.h"
#include "TFlatSpinEditInteger.h"
#include "TXiButton.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTest>
#include <QUrl>

class tst_ImpressionSpouleur : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        CreerLesFiches();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        Form1->EditNOM->setText(QStringLiteral("MARTIN"));
        Form1->EditPRENOM->setText(QStringLiteral("Élise"));
        Form1->EditNAISSANCE->setText(QStringLiteral("03/07/1958"));
        Form1->EDITFREQUENCE->setText(QStringLiteral("65"));
        Form1->EDITMAXIMAL->setText(QStringLiteral("400"));
        Form1->XiButton5Click();
    }
    void cleanupTestCase() { DetruireLesFiches(); }

    void imprimer()
    {
        // Percent-encoded UTF-8: the environment reaches a Windows program in its own code page.
        const QString attendu = QUrl::fromPercentEncoding(qgetenv("KORVELIN_ATTENDU"));
        auto message = std::make_shared<QString>();
        auto boite = std::make_shared<bool>(false);
        Support::SurProchainModal([=](QWidget *question) {
            Support::SurProchainModal([=](QWidget *modal) {
                *boite = true;
                if (auto *m = qobject_cast<QMessageBox *>(modal)) {
                    *message = m->text();
                    // "&Non" to the PDF offer, or the one button of an error.
                    for (QAbstractButton *b : m->buttons())
                        if (b->text() == QStringLiteral("&Non") || m->buttons().size() == 1) {
                            b->click();
                            break;
                        }
                }
            }, 20000);
            Support::CliquerBouton(question, QStringLiteral("&Oui"));
        });
        // The script may change the print server's state once the program runs (wine asks the
        // server for its printers when its session starts): it is told, and says when to go on.
        if (const QString pret = qEnvironmentVariable("KORVELIN_PRET"); !pret.isEmpty()) {
            QFile signal(pret);
            QVERIFY(signal.open(QIODevice::WriteOnly));
            signal.close();
            const QString depart = pret + QStringLiteral(".depart");
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(depart), 30000);
        }
        QElapsedTimer horloge;
        horloge.start();
        QTest::mouseClick(Form1->XiButton1, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([] { return !QuickReportImage->Producing(); }, 30000));
        const qint64 duree = horloge.elapsed();
        if (!attendu.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(*boite, 5000);
        qInfo("ended in %lld ms: %s", duree, qPrintable(message->isEmpty() ? QStringLiteral("no message") : *message));
        if (attendu.isEmpty()) {
            // A box could still be on its way: the continuation shows it from the event loop.
            QTest::qWait(200);
            QVERIFY2(!*boite, qPrintable(QStringLiteral("unexpected message: ") + *message));
        } else {
            QVERIFY2(message->startsWith(attendu), qPrintable(*message));
        }
        // The page the program makes of the same print, for the script to compare with the sheet.
        if (const QString chemin = qEnvironmentVariable("KORVELIN_PAGE_PDF"); !chemin.isEmpty()) {
            QFile fichier(chemin);
            QVERIFY(fichier.open(QIODevice::WriteOnly));
            QVERIFY(fichier.write(QuickReportImage->PagePdf()) > 0);
        }
    }
};

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    tst_ImpressionSpouleur test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_impressionspouleur.moc"
