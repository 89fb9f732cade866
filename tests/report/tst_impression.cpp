// The printed report read back from the PDF that a private CUPS server wrote for its default
// queue, with the real window set: the page, the job, where every text landed, and the
// Imprimer action around it.
#include "CupsPrive.h"
#include "LecturePdf.h"
#include "Support.h"

#include "Application.h"
#include "Impression.h"
#include "Korvelin.h"
#include "Principal.h"
#include "ServiceImpression.h"
#include "TBarSeries.h"
#include "TChart.h"
#include "TFlatEdit.h"
#include "TFlatMaskEdit.h"
#include "TFlatSpinEditInteger.h"
#include "TQRLabel.h"
#include "TXiButton.h"

#include <QDeadlineTimer>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

// Millimetres allowed between where a text is expected and where the PDF reader finds it.
// Neighbouring rows of the sheet are at least 5 mm apart, so this margin can't take one row for
// the next.
constexpr double kToleranceMm = 0.3;
// Compared whole with the text of the message box in nonNImprimeRien, so the trailing spaces
// count.
const QString kQuestion = QStringLiteral("Imprimer le contenu de la fiche en cours ?         ");

// The chart item's rectangle on the sheet.
constexpr double kGraphiqueGauche = 33.02, kGraphiqueHaut = 105.25;
// Right edge 189.92 mm and bottom 187.80 mm, each written as origin plus size.
constexpr double kGraphiqueDroite = 33.02 + 156.90, kGraphiqueBas = 105.25 + 82.55;

// Answers the next confirmation with the button of that text, checking the question asked.
void Repondre(const QString &bouton, QString *question = nullptr)
{
    // This only arms the answer, so it has to be called before the click that opens the box. The
    // lambda holds a copy of the pointer, not of the string: the QString given as question must
    // still exist when the box appears.
    Support::SurProchainModal([=](QWidget *modal) {
        if (question)
            if (auto *boite = qobject_cast<QMessageBox *>(modal))
                *question = boite->text();
        // Clicked last, once the question has been read, because the click may close the box.
        Support::CliquerBouton(modal, bouton);
    });
}

// Keeps the words lying wholly inside the chart's rectangle, in the order they were read from the
// page. The callers compare that order, so nothing is sorted here.
QList<MotPdf> MotsDuGraphique(const QList<MotPdf> &mots)
{
    QList<MotPdf> dedans;
    for (const MotPdf &m : mots)
        if (m.xMinMm >= kGraphiqueGauche && m.xMaxMm <= kGraphiqueDroite && m.yMinMm >= kGraphiqueHaut
            && m.yMaxMm <= kGraphiqueBas)
            dedans << m;
    return dedans;
}

} // namespace

// The slots run in the order they are declared and share one server, one set of forms and one
// reference page. The tests that only read use m_pageDeDepart; the others print again through
// imprimer() or the report's Print(). A test that changes the fields of Form1 puts the starting
// values back, because later ones compare the form, or a new print of it, with what those values
// give.
class tst_Impression : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void unePageA4AuNomDuTravail();
    void textesAleurPlace_data();
    void textesAleurPlace();
    void valeursCoupeesJamaisArrondies_data();
    void valeursCoupeesJamaisArrondies();
    void valeursNegativesCoupeesAvecLeurSigne();
    void nomTropLongCoupe_data();
    void nomTropLongCoupe();
    void graphiqueVectorielCopieDuGraphiqueCache();
    void imagesALaResolutionDeLImprimante();
    void pageEnregistreeCommeLaPagePdf_data();
    void pageEnregistreeCommeLaPagePdf();
    void deuxImpressionsDonnentLaMemePage();
    void nonNImprimeRien();
    void pagePerimeeRevalidee_data();
    void pagePerimeeRevalidee();
    void apresAnnuler();
    void deuxDemandesDeDonneesEtPasDeSecondeImpression();
    void sansDonneesAucunTravailNAttend();
    void imprimerPendantLaPageNeDemandeRien();

private:
    // Prints through the Imprimer action answered "&Oui"; the PDF of the job, or empty.
    QString imprimer();
    // Puts the identity, heart rate and QT back to the values behind m_pageDeDepart and runs the
    // calculation on them. The examination date and the sex are left as they are.
    void valeursDeDepart();

    CupsPrive m_cups;
    // Path of the PDF printed once in initTestCase from the starting values. The tests that only
    // read a page use it and so need no print of their own.
    QString m_pageDeDepart;
};

void tst_Impression::initTestCase()
{
    // The server and its default queue are up before the forms are created and before the first
    // print.
    QVERIFY(m_cups.demarrer(CupsPrive::Etat::FileParDefaut));
    CreerLesFiches();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    valeursDeDepart();
    // The first print doubles as a check of the whole chain: without a page here the reading tests
    // would have nothing to open.
    m_pageDeDepart = imprimer();
    QVERIFY(!m_pageDeDepart.isEmpty());
}

void tst_Impression::cleanupTestCase()
{
    // The forms go first, while the server they print to is still running.
    DetruireLesFiches();
    m_cups.arreter();
}

void tst_Impression::init()
{
    // Runs before every test. A print still under way or a box left open by the previous test
    // would swallow the next Print or the next armed answer, and the failure would show up in the
    // wrong place.
    QVERIFY(!QuickReportImage->Producing());
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_Impression::valeursDeDepart()
{
    Form1->EditNOM->setText(QStringLiteral("MARTIN"));
    Form1->EditPRENOM->setText(QStringLiteral("Élise"));
    Form1->EditNAISSANCE->setText(QStringLiteral("03/07/1958"));
    Form1->EDITFREQUENCE->setText(QStringLiteral("65"));
    Form1->EDITMAXIMAL->setText(QStringLiteral("400"));
    // Setting the texts is not enough: this handler calculates from them and fills the results and
    // the chart. With 65 and 400, RR is 60000 / 65 = 923.07... ms and Hodges 400 + 1.75 x (65 -
    // 60) = 408.75.
    Form1->XiButton5Click();
}

// The answer is armed first, then the handler of the Imprimer button is called, then the job's PDF
// is awaited. An empty result means that no page came or that the report was still producing five
// seconds later, so callers check it before reading.
QString tst_Impression::imprimer()
{
    Repondre(QStringLiteral("&Oui"));
    Form1->XiButton1Click();
    const QString page = m_cups.attendreTravail();
    // The page may land before the server has said so: the print ends with its word.
    if (!QTest::qWaitFor([] { return !QuickReportImage->Producing(); }, 5000))
        return {};
    return page;
}

void tst_Impression::unePageA4AuNomDuTravail()
{
    QCOMPARE(PagesPdf(m_pageDeDepart), 1);
    // A4 in whole points: 210 mm is 595.28 pt and 297 mm is 841.89 pt.
    QCOMPARE(TaillePagePts(m_pageDeDepart), QSizeF(595, 842));
    // The leading space is part of the job's name.
    QCOMPARE(m_cups.nomDernierTravail(), QStringLiteral(" Aperçu avant impression"));
}

// Each row gives a text and its box in millimetres: left, top and width. The boxes are screen
// pixels at 96 ppi, so 201 pixels give 201 x 25.4 / 96 = 53.18 mm. Right-aligned boxes are checked
// at left plus width: 124.30 + 53.18 and 170.87 + 6.61 both end at 177.48.
void tst_Impression::textesAleurPlace_data()
{
    QTest::addColumn<QString>("texte");
    QTest::addColumn<double>("gauche");
    QTest::addColumn<double>("haut");
    QTest::addColumn<double>("largeur");
    QTest::addColumn<int>("alignement");
    // The alignment travels through the table as an int and is turned back into a TAlignment by
    // the test.
    const int G = int(TAlignment::taLeftJustify), D = int(TAlignment::taRightJustify), C = int(TAlignment::taCenter);

    QTest::newRow("title centred") << "Calculer l' intervalle QT corrigé" << 24.82 << 37.25 << 173.83 << C;
    QTest::newRow("Nom caption") << "Nom" << 45.98 << 52.07 << 53.18 << G;
    QTest::newRow("Prénom caption") << "Prénom" << 45.98 << 58.42 << 53.18 << G;
    QTest::newRow("birth date caption") << "Date de naissance" << 45.98 << 64.77 << 53.18 << G;
    QTest::newRow("examination date caption") << "Date de l' examen" << 45.98 << 71.12 << 53.18 << G;
    QTest::newRow("Sexe caption") << "Sexe" << 45.98 << 77.47 << 53.18 << G;
    QTest::newRow("heart rate caption") << "Fréquence cardiaque" << 45.98 << 85.94 << 53.18 << G;
    QTest::newRow("bats/min unit") << "bats/min" << 158.17 << 85.94 << 19.31 << D;
    QTest::newRow("RR caption") << "Intervalle RR" << 45.98 << 92.29 << 53.18 << G;
    QTest::newRow("RR unit") << "ms" << 170.87 << 92.29 << 6.61 << D;
    QTest::newRow("QT caption") << "Intervalle QT maximal mesuré" << 45.98 << 98.64 << 70.11 << G;
    QTest::newRow("QT unit") << "ms" << 170.87 << 98.64 << 6.61 << D;
    QTest::newRow("QTc heading bold") << "Calcul de l' intervalle QT corrigé" << 45.98 << 189.65 << 76.46 << G;
    QTest::newRow("Bazett caption") << "Formule de BAZETT" << 45.98 << 196.00 << 78.58 << G;
    QTest::newRow("Bazett unit") << "ms" << 170.87 << 196.00 << 6.61 << D;
    QTest::newRow("Fridericia caption") << "Formule de FRIDERICIA" << 45.98 << 202.35 << 59.53 << G;
    QTest::newRow("Fridericia unit") << "ms" << 170.87 << 202.35 << 6.61 << D;
    QTest::newRow("Hodges caption") << "Formule de HODGES" << 45.98 << 208.70 << 46.83 << G;
    QTest::newRow("Hodges unit") << "ms" << 170.87 << 208.70 << 6.61 << D;
    QTest::newRow("Karjalainen caption") << "Formule de KARJALAINEN" << 45.98 << 215.05 << 53.18 << G;
    QTest::newRow("Karjalainen unit") << "ms" << 170.87 << 215.05 << 6.61 << D;
    QTest::newRow("Rautaharju caption") << "Formule de RAUTAHARJU" << 45.98 << 221.40 << 53.18 << G;
    QTest::newRow("Rautaharju unit") << "ms" << 170.87 << 221.40 << 6.61 << D;
    QTest::newRow("Sagie caption") << "Formule de SAGIE" << 45.98 << 227.75 << 53.18 << G;
    QTest::newRow("Sagie unit") << "ms" << 170.87 << 227.75 << 6.61 << D;
    QTest::newRow("credit line centred") << "Rapport établi avec KORVELIN, calculateur de l'intervalle QT corrigé"
                                         << 24.82 << 274.32 << 173.83 << C;
    QTest::newRow("version line centred") << "KORVELIN version 1.0" << 24.82 << 279.88 << 173.83 << C;

    // Fields whose texts fit their boxes, ending at the boxes' right edges.
    QTest::newRow("EditNOM, upper case") << "MARTIN" << 124.30 << 52.07 << 53.18 << D;
    QTest::newRow("EditPRENOM") << "Élise" << 124.30 << 58.42 << 53.18 << D;
    QTest::newRow("EditNAISSANCE") << "03/07/1958" << 124.30 << 64.77 << 53.18 << D;
    // valeursDeDepart does not touch this field, so the row expects the date it holds by itself,
    // the current day.
    QTest::newRow("EditEXAMEN is today") << QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) << 124.30
                                          << 71.12 << 53.18 << D;
    QTest::newRow("COMBOSEX") << "Masculin" << 124.30 << 77.47 << 53.18 << D;
    QTest::newRow("EDITFREQUENCE") << "65" << 132.77 << 85.94 << 25.66 << D;
    QTest::newRow("EDITMAXIMAL") << "400" << 149.70 << 98.64 << 19.31 << D;
    // 400 + 1.75 x (65 - 60) has only two decimals, so it fits its box whole, unlike the values
    // tested by valeursCoupeesJamaisArrondies.
    QTest::newRow("EDITHODGES, exact") << "408,75" << 147.58 << 208.70 << 21.43 << D;
}

// Finds the text anywhere on the page, keeps the finds inside the expected box and wants exactly
// one. The filter matters for repeated texts: "ms" is in eight rows with the same left and width,
// and only the top tells them apart.
void tst_Impression::textesAleurPlace()
{
    QFETCH(QString, texte);
    QFETCH(double, gauche);
    QFETCH(double, haut);
    QFETCH(double, largeur);
    QFETCH(int, alignement);

    const QList<MotPdf> mots = MotsPdf(m_pageDeDepart);
    QList<MotPdf> trouves;
    for (const MotPdf &m : TrouverTextes(mots, texte))
        if (std::abs(m.yMinMm - haut) <= kToleranceMm && m.xMinMm >= gauche - kToleranceMm
            && m.xMaxMm <= gauche + largeur + kToleranceMm)
            trouves << m;
    QVERIFY2(trouves.size() == 1, qPrintable(QStringLiteral("%1 found %2 times in its box").arg(texte).arg(trouves.size())));
    const MotPdf &m = trouves.first();
    // The filter above accepts a text anywhere within the width of its box. This checks that it
    // touches the edge its alignment calls for, or that the middles agree: for the title, 24.82 +
    // 173.83 / 2 = 111.735 mm.
    switch (TAlignment(alignement)) {
    case TAlignment::taLeftJustify:
        QVERIFY2(std::abs(m.xMinMm - gauche) <= kToleranceMm, qPrintable(QString::number(m.xMinMm)));
        break;
    case TAlignment::taRightJustify:
        QVERIFY2(std::abs(m.xMaxMm - (gauche + largeur)) <= kToleranceMm, qPrintable(QString::number(m.xMaxMm)));
        break;
    case TAlignment::taCenter:
        QVERIFY2(std::abs((m.xMinMm + m.xMaxMm) / 2 - (gauche + largeur / 2)) <= kToleranceMm,
                 qPrintable(QString::number((m.xMinMm + m.xMaxMm) / 2)));
        break;
    }
    // 12 pt lines are about 4.7 mm high from ascent to descent, 18 pt about 7.1 mm.
    const double hauteurLigne = m.yMaxMm - m.yMinMm;
    QVERIFY2(hauteurLigne > 4.2 && hauteurLigne < 7.6, qPrintable(QString::number(hauteurLigne)));
}

// The names in the first column are object names of edits on Form1; the test looks up the full
// value through them. The boxes are too narrow for these values.
void tst_Impression::valeursCoupeesJamaisArrondies_data()
{
    QTest::addColumn<QString>("champ");
    QTest::addColumn<double>("gauche");
    QTest::addColumn<double>("haut");
    QTest::addColumn<double>("largeur");

    QTest::newRow("RR at 65 bpm, fifteen digits") << "EDITINTERVALLE" << 139.12 << 92.29 << 29.90;
    QTest::newRow("Bazett") << "EDITBAZETT" << 147.58 << 196.00 << 21.43;
    QTest::newRow("Fridericia") << "EDITFRIDERICIA" << 147.58 << 202.35 << 21.43;
    QTest::newRow("Karjalainen") << "EDITKARJALAINEN" << 147.58 << 215.05 << 21.43;
    QTest::newRow("Rautaharju") << "EDITRAUTAHARJU" << 147.58 << 221.40 << 21.43;
    QTest::newRow("Sagie") << "EDITSAGIE" << 147.58 << 227.75 << 21.43;
}

// A value too long for its box must lose its last characters and keep the others as they are. RR
// at 65 bpm is 923,076923076923 and prints as 923,076923076; rounding to nine decimals would give
// 923,076923077, which is not a beginning of the full text and fails startsWith.
void tst_Impression::valeursCoupeesJamaisArrondies()
{
    QFETCH(QString, champ);
    QFETCH(double, gauche);
    QFETCH(double, haut);
    QFETCH(double, largeur);

    const QString complet = Form1->findChild<TFlatEdit *>(champ)->Text();
    MotPdf boite;
    const QString imprime = TexteDansBoite(MotsPdf(m_pageDeDepart), gauche, haut, gauche + largeur, &boite);
    QVERIFY2(complet.size() > 12, qPrintable(complet)); // too long for its box
    // The lower bound is needed because an empty string is a beginning of any text; the upper one
    // proves that something was cut.
    QVERIFY2(imprime.size() >= 6 && imprime.size() < complet.size(), qPrintable(imprime));
    QVERIFY2(complet.startsWith(imprime), qPrintable(imprime + QStringLiteral(" / ") + complet));
    // What is left after the cut is still aligned on the right edge of the box.
    QVERIFY2(std::abs(boite.xMaxMm - (gauche + largeur)) <= kToleranceMm, qPrintable(QString::number(boite.xMaxMm)));
}

// Hodges gives 50 + 1.75 x (10 - 60) = -37.5. For Sagie, RR is 6 s, so 50 + 154 x (1 - 6) = -720.
// Both are short enough to be printed whole; the Rautaharju value is cut and must keep its sign
// and first digits.
void tst_Impression::valeursNegativesCoupeesAvecLeurSigne()
{
    // At 10 bpm and QT 50 three formulas give negative values; a minus sign is no break point.
    Form1->EDITFREQUENCE->setText(QStringLiteral("10"));
    Form1->EDITMAXIMAL->setText(QStringLiteral("50"));
    Form1->XiButton5Click();
    const QString pdf = imprimer();
    QVERIFY(!pdf.isEmpty());
    const QList<MotPdf> mots = MotsPdf(pdf);
    // TexteDansBoite takes the left, the top and the right edge, not a width: 147.58 + 21.43 =
    // 169.01.
    QCOMPARE(TexteDansBoite(mots, 147.58, 208.70, 169.01), QStringLiteral("-37,5")); // Hodges fits whole
    const QString rautaharju = TexteDansBoite(mots, 147.58, 221.40, 169.01);
    // The size is checked as well, since a lone minus sign or an empty text would also pass
    // startsWith.
    QVERIFY2(rautaharju.size() >= 6 && Form1->EDITRAUTAHARJU->Text().startsWith(rautaharju), qPrintable(rautaharju));
    QCOMPARE(TexteDansBoite(mots, 147.58, 227.75, 169.01), QStringLiteral("-720"));
    valeursDeDepart();
}

void tst_Impression::nomTropLongCoupe_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("imprime");

    // The name box is 201 pixels wide on the 96 ppi screen. In 12 pt bold capitals there,
    // "MARIE CHRISTINE " measures 147 pixels and "MARIE CHRISTINE BERTHELOT" 244;
    // "BERTHELOT-MONTAIGU-" 193 and the whole name 294; "ANTICONSTITUTIONNELL" 199, which
    // plus one stays under 201, and one more letter 210.
    QTest::newRow("several words: those that fit on the first line")
        << "MARIE CHRISTINE BERTHELOT" << "MARIE CHRISTINE";
    QTest::newRow("hyphens end pieces too") << "BERTHELOT-MONTAIGU-VILLENEUVE" << "BERTHELOT-MONTAIGU-";
    QTest::newRow("one word too long: its leading characters")
        << "ANTICONSTITUTIONNELLEMENT" << "ANTICONSTITUTIONNELL";
}

void tst_Impression::nomTropLongCoupe()
{
    QFETCH(QString, nom);
    QFETCH(QString, imprime);

    Form1->EditNOM->setText(nom);
    // The edit holds the whole name, so a shorter text on paper comes from the printing and not
    // from a limit on input.
    QCOMPARE(Form1->EditNOM->Text(), nom);
    const QString pdf = imprimer();
    // Put back before the page is checked, so that a failed check below does not leave the long
    // name to the next tests.
    Form1->EditNOM->setText(QStringLiteral("MARTIN"));
    QVERIFY(!pdf.isEmpty());

    MotPdf boite;
    const QString lu = TexteDansBoite(MotsPdf(pdf), 124.30, 52.07, 177.48, &boite);
    QCOMPARE(lu, imprime);
    QVERIFY2(std::abs(boite.xMaxMm - 177.48) <= kToleranceMm, qPrintable(QString::number(boite.xMaxMm)));
    QCOMPARE(QuickReportImage->QRLabel2->Text(), nom); // cut on paper, whole in the item
}

// The expected texts come from the series on the form as it stands now, while the page was printed
// in initTestCase. They agree only if the form holds the starting values again, which is why the
// tests before this one restore them.
void tst_Impression::graphiqueVectorielCopieDuGraphiqueCache()
{
    const QList<MotPdf> mots = MotsDuGraphique(MotsPdf(m_pageDeDepart));
    QStringList attendus;
    for (const TBar &b : Form1->BarSeries2->Bars())
        attendus << TChart::MarkText(b.Value, Form1->BarSeries2->ValueFormat());
    attendus << QStringList{"BAZETT", "FRIDERICIA", "HODGES", "KARJALAINEN", "RAUTAHARJU", "SAGIE"};
    QCOMPARE(Textes(mots), attendus); // marks first, drawn over the bars, then the labels
    // A mark is written 11 pixels high on the 96 ppi screen: about 3 mm.
    QVERIFY(mots.first().yMaxMm - mots.first().yMinMm < 4.0);
    // Only the banner and the strip are pictures; the chart is drawing and text.
    QCOMPARE(ImagesPdf(m_pageDeDepart).size(), 2);
}

void tst_Impression::imagesALaResolutionDeLImprimante()
{
    // In print order: the banner, then the side strip, each at its millimetre size on paper
    // (its pixels at 96 ppi on the screen the layout was made for) and sharp on a printer:
    // 300 ppi at the least.
    struct Attendu {
        // Used only in the failure message; the match with the page is by position in the print
        // order.
        const char *nom;
        double largeurMm, hauteurMm;
    };
    // The sizes are pixels at 96 ppi: the banner's 465 pixels give 465 x 25.4 / 96 = 123.03 mm. At
    // 300 ppi that width needs about 1453 pixels in the PDF, so a picture stored at its screen
    // size fails.
    constexpr Attendu kAttendus[] = {{"QRImage2", 123.03, 23.55}, {"QRImage1", 13.23, 291.04}};
    constexpr double kPpiMinimal = 300.0;
    const QList<ImagePdf> images = ImagesPdf(m_pageDeDepart);
    // Must come before the loop, which indexes kAttendus by the number of the image found.
    QCOMPARE(images.size(), 2);
    for (int i = 0; i < images.size(); ++i) {
        const ImagePdf &image = images.at(i);
        const Attendu &attendu = kAttendus[i];
        const QString quoi = QStringLiteral("%1: %2 x %3 pixels at %4 x %5 ppi")
                                 .arg(QLatin1String(attendu.nom)).arg(image.largeur).arg(image.hauteur)
                                 .arg(image.ppiX).arg(image.ppiY);
        QVERIFY2(image.ppiX >= kPpiMinimal && image.ppiY >= kPpiMinimal, qPrintable(quoi));
        QVERIFY2(qAbs(image.largeurMm() - attendu.largeurMm) < 0.1, qPrintable(quoi));
        QVERIFY2(qAbs(image.hauteurMm() - attendu.hauteurMm) < 0.1, qPrintable(quoi));
    }
}

void tst_Impression::pageEnregistreeCommeLaPagePdf_data()
{
    QTest::addColumn<int>("resolution");
    // The resolution changes only the device's units, so the same tolerances in millimetres hold
    // for the three rows.
    QTest::newRow("printer at 600 dpi") << 600;
    QTest::newRow("printer at 300 dpi") << 300;
    QTest::newRow("the page's own resolution") << 1200;
}

void tst_Impression::pageEnregistreeCommeLaPagePdf()
{
    // A print system that paints the page itself is given the page's recorded drawing: played
    // on a device of the printer's resolution, it is the PDF page, word for word at the same
    // places, with the same pictures at the same size.
    QFETCH(int, resolution);
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QString cheminPdf = dossier.filePath(QStringLiteral("page.pdf"));
    const QString cheminJoue = dossier.filePath(QStringLiteral("jouee.pdf"));
    {
        // The file is closed at the end of this block, so the bytes are on disk before MotsPdf
        // opens the path.
        QFile fichier(cheminPdf);
        QVERIFY(fichier.open(QIODevice::WriteOnly));
        fichier.write(QuickReportImage->PagePdf());
    }
    // Nothing is printed in this test: both forms of the page are asked of the report as the
    // earlier prints left it.
    const ServiceImpression::Page page = QuickReportImage->PageEnregistree();
    QCOMPARE(page.feuilles.size(), 1);
    // A recorded page carries its drawing in feuilles and leaves the PDF bytes empty.
    QVERIFY(page.pdf.isEmpty());
    {
        QPdfWriter sortie(cheminJoue);
        sortie.setResolution(resolution);
        // Without margins the origin is the corner of the sheet, as in the other PDF. The layout
        // and the resolution are set before the painter starts on the page.
        sortie.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(),
                                         QPageLayout::Millimeter));
        // Declared after the writer and so destroyed before it: the painting ends, then the file
        // is completed, and only then is it read below.
        QPainter p(&sortie);
        PeindreFeuille(p, page, 0);
    }
    const QList<MotPdf> attendus = MotsPdf(cheminPdf), joues = MotsPdf(cheminJoue);
    // Guards against two unreadable or nearly empty pages that would match each other.
    QVERIFY(attendus.size() > 50);
    // Word for word, each within a hundredth of a millimetre of its place; the reading order
    // of words on one line may differ by such a hundredth.
    QList<MotPdf> restants = joues;
    // Each expected word is paired with one played word at the same place, whatever its rank in
    // the list.
    for (const MotPdf &a : attendus) {
        const auto trouve = std::find_if(restants.begin(), restants.end(), [&a](const MotPdf &j) {
            return j.texte == a.texte && qAbs(j.xMinMm - a.xMinMm) < 0.02 && qAbs(j.yMinMm - a.yMinMm) < 0.02
                && qAbs(j.xMaxMm - a.xMaxMm) < 0.02 && qAbs(j.yMaxMm - a.yMaxMm) < 0.02;
        });
        QVERIFY2(trouve != restants.end(), qPrintable(QStringLiteral("\"%1\" at %2, %3 mm not played there")
                                                          .arg(a.texte).arg(a.xMinMm).arg(a.yMinMm)));
        // A matched word is taken out so that it can't serve twice: eight "ms" on the page need
        // eight played ones. What remains at the end was drawn in excess.
        restants.erase(trouve);
    }
    QVERIFY2(restants.isEmpty(), qPrintable(QStringLiteral("played in excess: %1").arg(Textes(restants).join(u' '))));
    const QList<ImagePdf> imagesAttendues = ImagesPdf(cheminPdf), imagesJouees = ImagesPdf(cheminJoue);
    QCOMPARE(imagesJouees.size(), imagesAttendues.size());
    for (qsizetype i = 0; i < imagesAttendues.size(); ++i) {
        // The pixel counts must be equal, so a picture resampled for the device's resolution would
        // fail even at the right size on paper.
        QCOMPARE(imagesJouees.at(i).largeur, imagesAttendues.at(i).largeur);
        QCOMPARE(imagesJouees.at(i).hauteur, imagesAttendues.at(i).hauteur);
        QVERIFY(qAbs(imagesJouees.at(i).largeurMm() - imagesAttendues.at(i).largeurMm()) < 0.05);
        QVERIFY(qAbs(imagesJouees.at(i).hauteurMm() - imagesAttendues.at(i).hauteurMm()) < 0.05);
    }
}

// Prints twice without touching the form, to show that nothing of the first print stays in the
// report and adds to the second.
void tst_Impression::deuxImpressionsDonnentLaMemePage()
{
    const QString premiere = imprimer();
    const QString seconde = imprimer();
    QVERIFY(!premiere.isEmpty() && !seconde.isEmpty());
    QCOMPARE(PagesPdf(seconde), 1);
    const QList<MotPdf> a = MotsPdf(premiere), b = MotsPdf(seconde);
    // Equal lists of texts also mean equal lengths, which the loop needs to index b by the
    // positions of a.
    QCOMPARE(Textes(b), Textes(a));
    for (qsizetype i = 0; i < a.size(); ++i) {
        // On doubles QCOMPARE allows a tiny relative difference, far below what could be seen on
        // paper.
        QCOMPARE(b[i].xMinMm, a[i].xMinMm);
        QCOMPARE(b[i].yMinMm, a[i].yMinMm);
    }
    QCOMPARE(Textes(MotsDuGraphique(b)).size(), 12); // six marks and six labels, no more
    // The report's chart must hold one series of six bars after several prints. If each print
    // added its copy to the former ones, there would be more series here or more marks on the
    // page.
    QCOMPARE(QuickReportImage->QRDBChart1->SeriesCount(), 1);
    QCOMPARE(QuickReportImage->QRDBChart1->Series().first()->Count(), 6);
    QCOMPARE(QuickReportImage->QRDBChart1->Series().first()->Bars(), Form1->BarSeries2->Bars());
}

void tst_Impression::nonNImprimeRien()
{
    const int avant = m_cups.nombreTravaux();
    // There are jobs from the earlier prints, so the count compared below is known to work.
    QVERIFY(avant > 0);
    // A print copies the name field into this label. A marker that survives the answer "&Non"
    // shows that the report was not even filled, which the job count alone would not tell.
    QuickReportImage->QRLabel2->setText(QStringLiteral("témoin"));
    QString question;
    Repondre(QStringLiteral("&Non"), &question);
    Form1->XiButton1Click();
    QCOMPARE(question, kQuestion);
    QCOMPARE(QuickReportImage->QRLabel2->Text(), QStringLiteral("témoin"));
    QCOMPARE(m_cups.nombreTravaux(), avant);
    // Takes the marker out so that the label holds the form's name again.
    QuickReportImage->QRLabel2->setText(Form1->EditNOM->Text());
}

void tst_Impression::pagePerimeeRevalidee_data()
{
    QTest::addColumn<QString>("frequence");
    QTest::addColumn<QString>("qt");
    QTest::addColumn<QString>("rr");
    QTest::addColumn<QString>("hodges");
    // RR is 60000 / 80 = 750 and Hodges 400 + 1.75 x (80 - 60) = 435.
    QTest::newRow("heart rate changed without Valider") << "80" << "400" << "750" << "435";
    // Hodges is 450 + 1.75 x (65 - 60) = 458.75; RR stays at 60000 / 65 and is cut to its box, not
    // rounded.
    QTest::newRow("QT changed without Valider") << "65" << "450" << "923,076923076" << "458,75";
}

// The fields are changed and XiButton5Click is left out on purpose: the print itself has to
// recalculate, so that the inputs, the results and the chart on the page belong together.
void tst_Impression::pagePerimeeRevalidee()
{
    QFETCH(QString, frequence);
    QFETCH(QString, qt);
    QFETCH(QString, rr);
    QFETCH(QString, hodges);

    Form1->EDITFREQUENCE->setText(frequence);
    Form1->EDITMAXIMAL->setText(qt);
    const QString pdf = imprimer();
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(Form1->ResultatsQT.Frequence, frequence.toDouble());
    QCOMPARE(Form1->ResultatsQT.QTMesure, qt.toDouble());

    const QList<MotPdf> mots = MotsPdf(pdf);
    QCOMPARE(TexteDansBoite(mots, 132.77, 85.94, 158.43), frequence);
    QCOMPARE(TexteDansBoite(mots, 139.12, 92.29, 169.02), rr);
    QCOMPARE(TexteDansBoite(mots, 149.70, 98.64, 169.01), qt);
    QCOMPARE(TexteDansBoite(mots, 147.58, 208.70, 169.01), hodges);
    QVERIFY(Textes(MotsDuGraphique(mots)).contains(hodges)); // the chart is the new one too

    valeursDeDepart();
}

// The counterpart of pagePerimeeRevalidee: after Annuler the page shows the reset inputs with no
// results, and printing must not start a calculation. The reset values are 60 bpm and 390 ms, with
// RR at 60000 / 60 = 1000.
void tst_Impression::apresAnnuler()
{
    Form1->XiButton2Click();
    // Read after Annuler, whatever it left there; a recalculation during the print would replace
    // it with the one from the field.
    const double frequenceGardee = Form1->ResultatsQT.Frequence;
    const QString pdf = imprimer();
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(Form1->ResultatsQT.Frequence, frequenceGardee); // no Valider behind the user's back

    const QList<MotPdf> mots = MotsPdf(pdf);
    QCOMPARE(TexteDansBoite(mots, 132.77, 85.94, 158.43), QStringLiteral("60"));
    QCOMPARE(TexteDansBoite(mots, 139.12, 92.29, 169.02), QStringLiteral("1000"));
    QCOMPARE(TexteDansBoite(mots, 149.70, 98.64, 169.01), QStringLiteral("390"));
    QCOMPARE(TexteDansBoite(mots, 124.30, 52.07, 177.48), QString());
    for (double haut : {196.00, 202.35, 208.70, 215.05, 221.40, 227.75}) {
        // The results are blank but their units stay, so an empty result can't be explained by a
        // row missing from the page.
        QCOMPARE(TexteDansBoite(mots, 147.58, haut, 169.01), QString());
        QCOMPARE(TexteDansBoite(mots, 170.87, haut, 177.48), QStringLiteral("ms"));
    }
    // Bars at zero keep their marks, so the chart still has twelve texts.
    QCOMPARE(Textes(MotsDuGraphique(mots)),
             (QStringList{"0", "0", "0", "0", "0", "0", "BAZETT", "FRIDERICIA", "HODGES", "KARJALAINEN",
                          "RAUTAHARJU", "SAGIE"}));

    valeursDeDepart();
}

// Calls Print() a second time from inside the first production and checks that it is ignored: one
// end, one job, and two data requests for the single page.
void tst_Impression::deuxDemandesDeDonneesEtPasDeSecondeImpression()
{
    TQuickReportImage &rapport = *QuickReportImage;
    // A copy of the report's own handler, called by the replacement so that the page is filled as
    // usual, and set back afterwards.
    const TQuickRep::TQRNotifyOperationEvent original = rapport.OnNeedData();
    QList<bool> demandes;
    bool enProduction = false;
    rapport.setOnNeedData([&](QObject *sender, bool &moreData) {
        QCOMPARE(sender, &rapport);
        // Recorded on entry, before the report's own handler can change it. The report asks first
        // with true, then with false.
        demandes << moreData;
        original(sender, moreData);
        // Runs while the report dispatches pending events, before its band.
        if (demandes.size() == 1)
            QTimer::singleShot(0, &rapport, [&] {
                enProduction = rapport.Producing();
                rapport.Print();
            });
    });
    // Connected before Print(), so that the end of the print can't be missed.
    QSignalSpy fins(&rapport, &TQuickRep::PrintEnded);
    const int avant = m_cups.nombreTravaux();
    rapport.Print();
    QVERIFY(rapport.Producing()); // Print() has returned at once
    QVERIFY(fins.wait(10000));
    // The replacement refers to local variables of this function and must not stay in the report
    // after it returns.
    rapport.setOnNeedData(original);

    // A second print accepted from the timer would announce an end of its own.
    QCOMPARE(fins.size(), 1);
    QCOMPARE(fins.first().first().value<FinImpression>().genre, FinImpression::Genre::Remise);
    QVERIFY(!m_cups.attendreTravail().isEmpty());
    // Proves that the inner Print() did run, and during production; without it the test would also
    // pass if the timer came too late.
    QVERIFY(enProduction);
    QCOMPARE(demandes, (QList<bool>{true, false}));
    QCOMPARE(m_cups.nombreTravaux(), avant + 1);
    QVERIFY(!rapport.Producing());
}

// The job is created while the page is made: a report that gives no data (no page) once its job
// is on the queue leaves it cancelled, not waiting for its document, and prints nothing.
void tst_Impression::sansDonneesAucunTravailNAttend()
{
    TQuickReportImage &rapport = *QuickReportImage;
    const TQuickRep::TQRNotifyOperationEvent original = rapport.OnNeedData();
    const int avant = m_cups.nombreTravaux();
    bool travailCree = false;
    rapport.setOnNeedData([&](QObject *, bool &moreData) {
        // Holds the data request until the job shows on the server, for 1.5 s at most. Answering
        // sooner could end the report before any job existed, and the cancelling would not be
        // tested.
        const QDeadlineTimer limite(1500);
        while (!travailCree && !limite.hasExpired()) {
            travailCree = m_cups.nombreTravaux() > avant;
            if (!travailCree)
                QThread::msleep(10);
        }
        // Refused on the first request, so the report has no page at all.
        moreData = false;
    });
    QSignalSpy fins(&rapport, &TQuickRep::PrintEnded);
    rapport.Print();
    QVERIFY(fins.wait(10000));
    rapport.setOnNeedData(original);

    QCOMPARE(fins.first().first().value<FinImpression>().genre, FinImpression::Genre::Abandon);
    // Fails if the wait ran out, since the checks that follow assume a job had been created.
    QVERIFY(travailCree);
    QVERIFY(!rapport.Producing());
    // The cancelled job still counts among the server's jobs.
    QCOMPARE(m_cups.nombreTravaux(), avant + 1);
    // Tried again for a while, as the server may record the cancelling after PrintEnded.
    QTRY_COMPARE(m_cups.attributsDernierTravail().value(QStringLiteral("job-state")), QStringLiteral("canceled"));
    QVERIFY(m_cups.attendreTravail(500).isEmpty());
}

void tst_Impression::imprimerPendantLaPageNeDemandeRien()
{
    // A second click on Imprimer (or the Return that follows the answer, on the focused button)
    // while the page is produced: no second question, whose "&Oui" could print nothing.
    const int avant = m_cups.nombreTravaux();
    bool secondeQuestion = false;
    bool recliquee = false;
    // Polls every millisecond until the report is producing, then clicks. It starts before the
    // question is answered, so the first rounds may find nothing under way. It refers to itself
    // and to the flags by reference, so they have to outlive its timers.
    std::function<void()> recliquer = [&] {
        if (!QuickReportImage->Producing()) {
            QTimer::singleShot(1, Form1, recliquer);
            return;
        }
        // Armed before the click, because a second question would hold the click in its own event
        // loop and only a timer could answer it there. With no question, it fires later and finds
        // no modal window.
        QTimer::singleShot(0, Form1, [&] {
            QWidget *question = QApplication::activeModalWidget();
            secondeQuestion = question;
            if (question)
                Support::CliquerBouton(question, QStringLiteral("&Oui"));
        });
        // A real mouse click on the button, as a user would make it, rather than a direct call of
        // its handler.
        QTest::mouseClick(Form1->XiButton1, Qt::LeftButton);
        recliquee = true;
    };
    QTimer::singleShot(1, Form1, recliquer);
    QVERIFY(!imprimer().isEmpty());
    // Without this check the test would pass if the click had never been made.
    QVERIFY(recliquee);
    QVERIFY(!secondeQuestion);
    QCOMPARE(m_cups.nombreTravaux(), avant + 1);
    QVERIFY(m_cups.attendreTravail(500).isEmpty()); // and no second page after it
}

int main(int argc, char *argv[])
{
    // Set before the application exists, since the expected texts are in French form: decimal
    // commas as in "408,75" and dates as dd/MM/yyyy.
    Support::ReglagesRegionauxFrancais();
    // The forms run under a TApplication, hence a main() written out here instead of one of Qt
    // Test's macros, which create a Qt application object of their own.
    TApplication application(argc, argv);
    tst_Impression test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_impression.moc"
