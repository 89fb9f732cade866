// Checks the private print server fixture itself: the page a job writes, where a text lands
// on it, the job's name, and what Qt sees in each printer state.

#include "CupsPrive.h"
#include "LecturePdf.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QElapsedTimer>
#include <QPrinter>
#include <QProcess>
#include <QPrinterInfo>
#include <QTest>

namespace {

// The leading space belongs to the name: the test compares the server's job name with this string
// exactly, so a trimmed name fails.
const QString kNomTravail = QStringLiteral(" Aperçu avant impression");
// Allowed on each axis between the asked and the found position; 0.3 mm is about 0.85 of a PDF
// point (0.3 / 25.4 x 72).
constexpr double kToleranceMm = 0.3;

// Prints one A4 page holding `texte` with its left edge at xMm and the top of its ascent at yMm,
// the way the report positions its items: device pixels from the sheet's corner.
bool imprimer(const QString &texte, double xMm, double yMm)
{
    // The default printer is looked up at each call, so the fixture must have been started first;
    // without a default the function returns false and prints nothing.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return false;
    QPrinter imprimante(info, QPrinter::HighResolution);
    imprimante.setDocName(kNomTravail);
    imprimante.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    // Full page puts the painter's origin at the sheet's corner. Otherwise it would be at the
    // corner of the printable area, and every text would be shifted by the margins.
    imprimante.setFullPage(true);
    QPainter peintre;
    if (!peintre.begin(&imprimante))
        return false;
    QFont police(QStringLiteral("Liberation Sans"));
    police.setPointSize(12);
    peintre.setFont(police);
    // An inch is 25.4 mm: at 600 dpi, for instance, this gives 23.62 pixels per mm, and xMm = 20
    // falls on pixel 472.4.
    const double pixelsParMm = imprimante.resolution() / 25.4;
    // The font is measured for the printer, not the screen, so that the ascent is in the same
    // device pixels as the position. drawText takes the baseline, hence the ascent added to yMm.
    const QFontMetricsF mesure(police, &imprimante);
    peintre.drawText(QPointF(xMm * pixelsParMm, yMm * pixelsParMm + mesure.ascent()), texte);
    // The result of end() is passed on, so that a job that fails only when it is closed also fails
    // the caller's check.
    return peintre.end();
}

// Sorting makes the result independent of the order in which Qt lists the printers; an empty list
// gives an empty string.
QString noms(const QList<QPrinterInfo> &imprimantes)
{
    QStringList n;
    for (const QPrinterInfo &i : imprimantes)
        n << i.printerName();
    n.sort();
    return n.join(QLatin1Char(','));
}

} // namespace

// Each test builds its own fixture as a local variable, so no queue or job count carries over from
// one test to the next.
class tst_CupsPrive : public QObject
{
    Q_OBJECT

private slots:
    void unePageA4SurLaFileParDefaut_data();
    void unePageA4SurLaFileParDefaut();
    void chaqueTravailGardeSaPage();
    void sansImprimante_data();
    void sansImprimante();
    void filesSansDefaut();
    void filesCommeLesVraies_data();
    void filesCommeLesVraies();
    void fileLetterSeulement();
    void serveurFigeArreteSansAttendre();
};

void tst_CupsPrive::unePageA4SurLaFileParDefaut_data()
{
    QTest::addColumn<QString>("texte");
    QTest::addColumn<double>("xMm");
    QTest::addColumn<double>("yMm");
    QTest::newRow("one word near the top-left corner") << QStringLiteral("Repère") << 20.0 << 30.0;
    // Several words, to check that the words read from the PDF are joined again into one text
    // whose box starts at the first.
    QTest::newRow("a run of words low on the right") << QStringLiteral("Formule de FRIDERICIA") << 124.3 << 227.75;
}

void tst_CupsPrive::unePageA4SurLaFileParDefaut()
{
    QFETCH(QString, texte);
    QFETCH(double, xMm);
    QFETCH(double, yMm);
    CupsPrive cups;
    QVERIFY(cups.demarrer(CupsPrive::Etat::FileParDefaut));
    QCOMPARE(QPrinterInfo::defaultPrinter().printerName(), QString::fromLatin1(CupsPrive::kFile));
    // Zero before printing, so that the count of 1 at the end can only be this test's job.
    QCOMPARE(cups.nombreTravaux(), 0);

    QVERIFY(imprimer(texte, xMm, yMm));
    const QString pdf = cups.attendreTravail();
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(PagesPdf(pdf), 1);
    // A4 is 595.28 x 841.89 points; the expected size is that rounded to whole points.
    QCOMPARE(TaillePagePts(pdf), QSizeF(595, 842));
    const auto boite = TrouverTexte(MotsPdf(pdf), texte);
    QVERIFY(boite);
    QCOMPARE(boite->texte, texte);
    QVERIFY2(qAbs(boite->xMinMm - xMm) <= kToleranceMm, qPrintable(QString::number(boite->xMinMm)));
    QVERIFY2(qAbs(boite->yMinMm - yMm) <= kToleranceMm, qPrintable(QString::number(boite->yMinMm)));
    QCOMPARE(cups.nomDernierTravail(), kNomTravail);
    QCOMPARE(cups.nombreTravaux(), 1);
}

// Both files are read after the second job has ended: the second page must neither overwrite the
// first nor be returned in its place.
void tst_CupsPrive::chaqueTravailGardeSaPage()
{
    CupsPrive cups;
    QVERIFY(cups.demarrer(CupsPrive::Etat::FileParDefaut));
    QVERIFY(imprimer(QStringLiteral("Premier"), 20, 30));
    const QString premier = cups.attendreTravail();
    QVERIFY(imprimer(QStringLiteral("Second"), 20, 30));
    const QString second = cups.attendreTravail();
    QVERIFY(!premier.isEmpty() && !second.isEmpty());
    QVERIFY(premier != second);
    QVERIFY(TrouverTexte(MotsPdf(premier), QStringLiteral("Premier")));
    QVERIFY(!TrouverTexte(MotsPdf(premier), QStringLiteral("Second")));
    QVERIFY(TrouverTexte(MotsPdf(second), QStringLiteral("Second")));
    QCOMPARE(cups.nombreTravaux(), 2);

    // Nothing further was printed: waiting gives up and says so.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^CupsPrive: no job completed")));
    // QTest needs the expected warning registered before this call, and fails the test if it never
    // comes. The short wait keeps the test quick.
    QVERIFY(cups.attendreTravail(100).isEmpty());
}

void tst_CupsPrive::sansImprimante_data()
{
    QTest::addColumn<CupsPrive::Etat>("etat");
    QTest::newRow("a server with no queue") << CupsPrive::Etat::AucuneFile;
    QTest::newRow("no server, right after one that had a default queue") << CupsPrive::Etat::SansServeur;
}

void tst_CupsPrive::sansImprimante()
{
    QFETCH(CupsPrive::Etat, etat);
    {
        // A server with a default queue first: what it leaves behind must not be seen below.
        CupsPrive precedent;
        QVERIFY(precedent.demarrer(CupsPrive::Etat::FileParDefaut));
        // Proves that there was a default to forget; otherwise the null default below would show
        // nothing.
        QVERIFY(!QPrinterInfo::defaultPrinter().isNull());
    }
    CupsPrive cups;
    QVERIFY(cups.demarrer(etat));
    QVERIFY(QPrinterInfo::defaultPrinter().isNull());
    QCOMPARE(noms(QPrinterInfo::availablePrinters()), QString());
    // With no queue or no server, both job queries still answer: no jobs and an empty name.
    QCOMPARE(cups.nombreTravaux(), 0);
    QCOMPARE(cups.nomDernierTravail(), QString());
}

void tst_CupsPrive::filesSansDefaut()
{
    CupsPrive cups;
    QVERIFY(cups.demarrer(CupsPrive::Etat::FilesSansDefaut));
    // noms() sorts, so this text also relies on kFile coming before kAutreFile in alphabetical
    // order.
    QCOMPARE(noms(QPrinterInfo::availablePrinters()),
             QStringLiteral("%1,%2").arg(QLatin1String(CupsPrive::kFile), QLatin1String(CupsPrive::kAutreFile)));
    QVERIFY(QPrinterInfo::defaultPrinter().isNull());
    const QString dossier = cups.dossier();
    // Stopped by hand rather than at the end of the scope, so that what remains afterwards can be
    // checked.
    cups.arreter();
    QVERIFY(!QFile::exists(dossier));
    // Only the fixture's own socket is excluded: an unset variable and one back to an earlier
    // value both pass.
    QVERIFY(qgetenv("CUPS_SERVER") != QFile::encodeName(dossier + QStringLiteral("/state/cups.sock")));
}

// What a CUPS command prints about this fixture's server, in its own untranslated words whatever
// the caller's language ("not accepting", not "n'accepte plus de requêtes").
QString Sortie(const QString &programme, const QStringList &arguments)
{
    QProcess p;
    // The rest of the caller's environment is kept, CUPS_SERVER included, which is how the command
    // finds the fixture's server.
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    for (const char *nom : {"LANGUAGE", "LC_MESSAGES", "LANG"})
        environnement.remove(QString::fromLatin1(nom));
    environnement.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p.setProcessEnvironment(environnement);
    p.start(programme, arguments);
    // Also false when the program cannot be started. The text returned then holds none of the
    // expected words, and appears in the failure message.
    if (!p.waitForFinished(30000))
        return QStringLiteral("%1 did not end").arg(programme);
    return QString::fromUtf8(p.readAllStandardOutput());
}

void tst_CupsPrive::filesCommeLesVraies_data()
{
    QTest::addColumn<CupsPrive::Etat>("etat");
    QTest::addColumn<QString>("programme");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("attendus"); // texts its output contains
    const QString file = QString::fromLatin1(CupsPrive::kFile);
    QTest::newRow("defaults of a real office printer")
        << CupsPrive::Etat::FileAuxReglagesContraires << "lpoptions" << QStringList{"-p", file}
        << QStringList{"copies=2", "orientation-requested=4", "media-source=manual"};
    QTest::newRow("rejecting jobs") << CupsPrive::Etat::FileQuiRefuse << "lpstat" << QStringList{"-a", file}
                                    << QStringList{"not accepting"};
    QTest::newRow("stopped") << CupsPrive::Etat::FileArretee << "lpstat" << QStringList{"-p", file}
                             << QStringList{"disabled"};
}

void tst_CupsPrive::filesCommeLesVraies()
{
    QFETCH(CupsPrive::Etat, etat);
    QFETCH(QString, programme);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, attendus);
    CupsPrive cups;
    QVERIFY(cups.demarrer(etat));
    // A queue that refuses jobs or is stopped must still be the default one Qt reports.
    QCOMPARE(QPrinterInfo::defaultPrinter().printerName(), QString::fromLatin1(CupsPrive::kFile));
    const QString sortie = Sortie(programme, arguments);
    for (const QString &attendu : attendus)
        QVERIFY2(sortie.contains(attendu), qPrintable(sortie));
}

void tst_CupsPrive::fileLetterSeulement()
{
    CupsPrive cups;
    QVERIFY(cups.demarrer(CupsPrive::Etat::FileLetterSeulement));
    const QList<QPageSize> papiers = QPrinterInfo::defaultPrinter().supportedPageSizes();
    // Checked before first(), which needs a non-empty list: a failed comparison leaves the test
    // here.
    QCOMPARE(papiers.size(), 1);
    QCOMPARE(papiers.first().id(), QPageSize::Letter);
}

void tst_CupsPrive::serveurFigeArreteSansAttendre()
{
    CupsPrive cups;
    QVERIFY(cups.demarrer(CupsPrive::Etat::ServeurFige));
    const QString dossier = cups.dossier();
    // A stopped daemon ignores SIGTERM until it goes on: stopping the fixture lets it go on first.
    QElapsedTimer horloge;
    // Started once the server is up and frozen, so that only the stop is timed.
    horloge.start();
    cups.arreter();
    QVERIFY2(horloge.elapsed() < 4000, qPrintable(QString::number(horloge.elapsed())));
    QVERIFY(!QFile::exists(dossier));
}

// Drawing text with QPainter and QFont needs a GUI application object, which this macro creates.
QTEST_MAIN(tst_CupsPrive)
#include "tst_cupsprive.moc"
