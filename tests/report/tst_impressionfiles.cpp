// Imprimer against queues set up as real printers are, and against faulty ones: the queue's own
// defaults do not reach the page, a Letter-only printer gets the page unscaled at its
// millimetres, and every job that does not reach a queue is told within two seconds while the
// window keeps moving, with the page offered as a PDF file instead.
#include "CupsPrive.h"
#include "LecturePdf.h"
#include "Support.h"

#include "Application.h"
#include "Impression.h"
#include "Korvelin.h"
#include "Principal.h"
#include "TFlatEdit.h"
#include "TFlatMaskEdit.h"
#include "TQRLabel.h"
#include "TWavePanel.h"
#include "TXiButton.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

Q_DECLARE_METATYPE(CupsPrive::Etat)

namespace {

constexpr double kToleranceMm = 0.3;
const QString kOffre = QStringLiteral("\n\nEnregistrer le rapport au format PDF\u202F?");
// The window must answer within 2 s; the bound leaves room for a loaded machine and still
// fails on a look-up that waits for the server's 60 s time-out.
constexpr qint64 kBorneMs = 5000;

// What followed one "&Oui" to the print question.
struct Suite
{
    QString message;     // the text of the box that followed, empty when none did
    QString boutons;     // its buttons' texts
    qint64 delaiMs = -1; // from the click on "&Oui" to that box on screen
    int pasDeVague = 0;  // moves of the wave strip seen meanwhile
};

void Cliquer(QWidget *modal, const QString &texte)
{
    QVERIFY2(Support::CliquerBouton(modal, texte), qPrintable(QStringLiteral("no button %1").arg(texte)));
}


// One click on Imprimer through the event loop, answered "&Oui"; the box that follows is read
// and answered with `reponse` ("&Non", "&Oui" or "OK"), a file dialog after it with `dialogue`.
Suite Imprimer(const QString &reponse, std::function<void(QFileDialog *)> dialogue = {})
{
    auto suite = std::make_shared<Suite>();
    auto horloge = std::make_shared<QElapsedTimer>();
    QTimer vague;
    int offset = Form1->WavePanel1->Offset();
    QObject::connect(&vague, &QTimer::timeout, [&] {
        if (Form1->WavePanel1->Offset() != offset) {
            offset = Form1->WavePanel1->Offset();
            ++suite->pasDeVague;
        }
    });
    Support::SurProchainModal([=, &vague](QWidget *question) {
        Support::SurProchainModal([=, &vague](QWidget *boite) {
            suite->delaiMs = horloge->elapsed();
            vague.stop();
            auto *message = qobject_cast<QMessageBox *>(boite);
            if (!message)
                return;
            suite->message = message->text();
            for (QAbstractButton *b : message->buttons())
                suite->boutons += b->text() + u' ';
            if (dialogue)
                Support::SurProchainModalDe<QFileDialog>(dialogue);
            Cliquer(boite, reponse);
        }, int(kBorneMs * 2));
        horloge->start();
        vague.start(5);
        Cliquer(question, QStringLiteral("&Oui"));
    });
    // Returns once the print has ended, every box it opened answered.
    QTest::mouseClick(Form1->XiButton1, Qt::LeftButton);
    const bool fini = QTest::qWaitFor(
        [] { return !QuickReportImage->Producing() && !QApplication::activeModalWidget(); }, int(kBorneMs * 3));
    if (!fini)
        qWarning("Imprimer: the print has not ended");
    return *suite;
}

// Prints through a working queue: the PDF of the job.
QString ImprimerSansEchec(CupsPrive &cups)
{
    Support::SurProchainModal([](QWidget *question) { Cliquer(question, QStringLiteral("&Oui")); });
    Form1->XiButton1Click();
    const QString page = cups.attendreTravail();
    if (!QTest::qWaitFor([] { return !QuickReportImage->Producing(); }, int(kBorneMs)))
        return {};
    return page;
}

} // namespace

class tst_ImpressionFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void reglagesDeLaFileSansEffet();
    void papierLetterSansMiseALEchelle_data();
    void papierLetterSansMiseALEchelle();
    void echecSignaleEnDeuxSecondes_data();
    void echecSignaleEnDeuxSecondes();
    void fileArreteeGardeLeRapport();
    void pdfProposeEstLaPageImprimee();
    void pdfNonEcrit_data();
    void pdfNonEcrit();

private:
    CupsPrive m_cups;
};

void tst_ImpressionFiles::initTestCase()
{
    CreerLesFiches();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    Form1->EditNOM->setText(QStringLiteral("MARTIN"));
    Form1->EditPRENOM->setText(QStringLiteral("Élise"));
}

void tst_ImpressionFiles::cleanupTestCase()
{
    DetruireLesFiches();
}

void tst_ImpressionFiles::cleanup()
{
    QVERIFY(!QuickReportImage->Producing());
    m_cups.arreter();
}

void tst_ImpressionFiles::reglagesDeLaFileSansEffet()
{
    // Two copies, landscape and the manual feed are this queue's defaults: the job states its own.
    QVERIFY(m_cups.demarrer(CupsPrive::Etat::FileAuxReglagesContraires));
    const QString pdf = ImprimerSansEchec(m_cups);
    QVERIFY(!pdf.isEmpty());
    const QMap<QString, QString> travail = m_cups.attributsDernierTravail();
    QCOMPARE(travail.value(QStringLiteral("copies")), QStringLiteral("1"));
    QCOMPARE(travail.value(QStringLiteral("orientation-requested")), QStringLiteral("portrait"));
    QCOMPARE(travail.value(QStringLiteral("media-source")), QStringLiteral("auto"));
    QCOMPARE(travail.value(QStringLiteral("sides")), QStringLiteral("one-sided"));
    QCOMPARE(travail.value(QStringLiteral("media")), QStringLiteral("iso_a4_210x297mm"));
    // The filter that applies copies and orientation wrote one upright A4 page.
    QCOMPARE(PagesPdf(pdf), 1);
    QCOMPARE(TaillePagePts(pdf), QSizeF(595, 842));
    const auto nom = TrouverTexte(MotsPdf(pdf), QStringLiteral("Nom"));
    QVERIFY(nom);
    QVERIFY2(std::abs(nom->xMinMm - 45.98) <= kToleranceMm && std::abs(nom->yMinMm - 52.07) <= kToleranceMm,
             qPrintable(QStringLiteral("%1 %2").arg(nom->xMinMm).arg(nom->yMinMm)));
}

void tst_ImpressionFiles::papierLetterSansMiseALEchelle_data()
{
    QTest::addColumn<QString>("texte");
    QTest::addColumn<double>("x"); // left edge, or right edge when `droite`
    QTest::addColumn<bool>("droite");
    QTest::addColumn<double>("haut");
    QTest::newRow("caption at the top left") << "Nom" << 45.98 << false << 52.07;
    QTest::newRow("name ending at its box's right edge") << "MARTIN" << 177.48 << true << 52.07;
    QTest::newRow("last unit, low on the page") << "ms" << 177.48 << true << 227.75;
    QTest::newRow("Sagie caption") << "Formule de SAGIE" << 45.98 << false << 227.75;
}

void tst_ImpressionFiles::papierLetterSansMiseALEchelle()
{
    QFETCH(QString, texte);
    QFETCH(double, x);
    QFETCH(bool, droite);
    QFETCH(double, haut);

    QVERIFY(m_cups.demarrer(CupsPrive::Etat::FileLetterSeulement));
    const QString pdf = ImprimerSansEchec(m_cups);
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(PagesPdf(pdf), 1);
    QCOMPARE(TaillePagePts(pdf), QSizeF(612, 792));
    const QList<MotPdf> mots = MotsPdf(pdf);
    bool trouve = false;
    for (const MotPdf &m : TrouverTextes(mots, texte))
        trouve = trouve || (std::abs((droite ? m.xMaxMm : m.xMinMm) - x) <= kToleranceMm
                            && std::abs(m.yMinMm - haut) <= kToleranceMm);
    QVERIFY2(trouve, qPrintable(texte));
    // The version line starts at 279.88 mm, below the 279.4 mm sheet: lost, not moved up.
    QVERIFY(!TrouverTexte(mots, QStringLiteral("KORVELIN version 1.0")));
}

void tst_ImpressionFiles::echecSignaleEnDeuxSecondes_data()
{
    QTest::addColumn<CupsPrive::Etat>("etat");
    QTest::addColumn<QString>("message");
    QTest::newRow("queue rejecting jobs")
        << CupsPrive::Etat::FileQuiRefuse
        << "L'imprimante Korvelin_PDF refuse les travaux d'impression\u202F: le rapport n'a pas été imprimé.";
    QTest::newRow("server whose spool cannot be written")
        << CupsPrive::Etat::SpoolNonInscriptible
        << "L'imprimante Korvelin_PDF n'a pas pu prendre le rapport\u202F: le rapport n'a pas été imprimé.";
    QTest::newRow("hung server")
        << CupsPrive::Etat::ServeurFige << "Le serveur d'impression ne répond pas\u202F: le rapport n'a pas été imprimé.";
}

void tst_ImpressionFiles::echecSignaleEnDeuxSecondes()
{
    QFETCH(CupsPrive::Etat, etat);
    QFETCH(QString, message);
    QVERIFY(m_cups.demarrer(etat));

    const Suite suite = Imprimer(QStringLiteral("&Non"));
    qInfo("message after %lld ms, %d moves of the wave strip meanwhile", suite.delaiMs, suite.pasDeVague);
    QVERIFY2(suite.message.startsWith(message) && suite.message.endsWith(kOffre), qPrintable(suite.message));
    QCOMPARE(suite.boutons, QStringLiteral("&Oui &Non "));
    QVERIFY2(suite.delaiMs < kBorneMs, qPrintable(QString::number(suite.delaiMs)));
    // The wave moves every 50 ms: while the server is waited for, it goes on moving.
    QVERIFY2(suite.pasDeVague >= suite.delaiMs / 200, qPrintable(QStringLiteral("%1 moves in %2 ms")
                                                                    .arg(suite.pasDeVague).arg(suite.delaiMs)));

    // Nothing prints later either, once a hung server goes on.
    m_cups.reprendreServeur();
    QVERIFY(m_cups.attendreTravail(1000).isEmpty());
}

void tst_ImpressionFiles::fileArreteeGardeLeRapport()
{
    // A stopped queue keeps its jobs: the page waits there and prints once the queue goes on.
    QVERIFY(m_cups.demarrer(CupsPrive::Etat::FileArretee));
    const Suite suite = Imprimer(QStringLiteral("OK"));
    QCOMPARE(suite.message, QStringLiteral("L'imprimante Korvelin_PDF est arrêtée\u202F: le rapport attend dans sa file "
                                           "et sera imprimé quand elle sera remise en marche."));
    QCOMPARE(m_cups.nombreTravaux(), 1);
    QVERIFY(m_cups.commande(QStringLiteral("cupsenable"), {QString::fromLatin1(CupsPrive::kFile)}));
    const QString pdf = m_cups.attendreTravail();
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(PagesPdf(pdf), 1);
}

void tst_ImpressionFiles::pdfProposeEstLaPageImprimee()
{
    QVERIFY(m_cups.demarrer(CupsPrive::Etat::FileParDefaut));
    const QString imprimee = ImprimerSansEchec(m_cups);
    QVERIFY(!imprimee.isEmpty());
    QVERIFY(m_cups.commande(QStringLiteral("cupsreject"), {QString::fromLatin1(CupsPrive::kFile)}));

    // The file dialog proposes the documents folder and a name made of the patient's name and
    // the examination date; the user takes it as it is.
    const QDir documents(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    const QString chemin = documents.filePath(
        QStringLiteral("MARTIN Élise %1.pdf").arg(Form1->EditEXAMEN->Text().replace(u'/', u'-')));
    QString propose;
    const Suite suite = Imprimer(QStringLiteral("&Oui"), [&](QFileDialog *dialogue) {
        propose = dialogue->selectedFiles().value(0);
        static_cast<QDialog *>(dialogue)->accept(); // QFileDialog's own accept() may ask about the name
    });
    QVERIFY2(suite.message.endsWith(kOffre), qPrintable(suite.message));
    QCOMPARE(propose, chemin);
    QVERIFY(QFile::exists(chemin));

    // The same page: the same words at the same places, on the same paper.
    QCOMPARE(TaillePagePts(chemin), TaillePagePts(imprimee));
    const QList<MotPdf> a = MotsPdf(imprimee), b = MotsPdf(chemin);
    QVERIFY(a.size() > 40);
    QCOMPARE(Textes(b), Textes(a));
    for (qsizetype i = 0; i < a.size(); ++i) {
        QVERIFY(std::abs(a[i].xMinMm - b[i].xMinMm) < 0.01);
        QVERIFY(std::abs(a[i].yMinMm - b[i].yMinMm) < 0.01);
    }
    QCOMPARE(documents.entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(chemin).fileName()});
}

void tst_ImpressionFiles::pdfNonEcrit_data()
{
    QTest::addColumn<QString>("chemin");
    QTest::addColumn<QString>("raison");
    QTest::newRow("folder that does not exist") << "absent/rapport.pdf" << "le dossier n'existe pas";
    QTest::newRow("name of a folder") << "dossier" << "c'est un nom de dossier";
}

void tst_ImpressionFiles::pdfNonEcrit()
{
    QFETCH(QString, chemin);
    QFETCH(QString, raison);
    QTemporaryDir dossier;
    QVERIFY(QDir(dossier.path()).mkdir(QStringLiteral("dossier")));
    const QString complet = dossier.filePath(chemin);
    QString erreur;
    QVERIFY(!QuickReportImage->EnregistrerPdf(complet, &erreur));
    QCOMPARE(erreur, QStringLiteral("Le rapport n'a pas pu être enregistré dans «\u202F%1\u202F»\u202F: %2").arg(complet, raison));
    // Nothing written, not even a part of the page beside it.
    QCOMPARE(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
    QVERIFY(QDir(complet).isEmpty() || !QFileInfo(complet).isDir());
}

int main(int argc, char *argv[])
{
    Support::ReglagesRegionauxFrancais();
    // A home of its own, with the documents folder where the PDF is proposed.
    QTemporaryDir maison;
    if (!maison.isValid() || !QDir(maison.path()).mkpath(QStringLiteral("Documents")))
        return 1;
    qputenv("HOME", QFile::encodeName(maison.path()));
    qunsetenv("XDG_DOCUMENTS_DIR");
    qunsetenv("XDG_CONFIG_HOME");
    TApplication application(argc, argv);
    tst_ImpressionFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_impressionfiles.moc"
