// The program's command line, run as a script runs it, with no display at all: the help in
// French, the page written as a PDF from the options through the window's own handlers, and
// the exit codes and messages of bad values and of a file that cannot be written.
#include "LecturePdf.h"
#include "Support.h"

#include "Application.h"
#include "Principal.h"
#include "TFlatComboBox.h"
#include "TFlatEdit.h"
#include "TFlatMaskEdit.h"
#include "TFlatSpinEditInteger.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

constexpr double kToleranceMm = 0.3;

struct Execution
{
    int code = -1;
    QString sortie;
    QString erreurs;
};

// The program without DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM, in French settings.
Execution Lancer(const QStringList &arguments)
{
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL", "LANGUAGE"})
        environnement.remove(QString::fromLatin1(variable));
    environnement.insert(QStringLiteral("LANG"), QStringLiteral("fr_FR.UTF-8"));
    QProcess programme;
    programme.setProcessEnvironment(environnement);
    programme.start(QStringLiteral(KORVELIN_PROGRAMME), arguments);
    Execution e;
    if (!programme.waitForFinished(60000)) {
        programme.kill();
        programme.waitForFinished();
        return e;
    }
    e.code = programme.exitStatus() == QProcess::NormalExit ? programme.exitCode() : -1;
    e.sortie = QString::fromUtf8(programme.readAllStandardOutput());
    // Qt's own notes (a missing runtime folder) are not the program's words.
    QStringList lignes = QString::fromUtf8(programme.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    lignes.removeIf([](const QString &l) { return l.startsWith(QLatin1String("QStandardPaths:")); });
    e.erreurs = lignes.join(u'\n');
    return e;
}

// The text printed on the line whose top is `haut` millimetres from the sheet's top, words
// joined by blanks, between two abscissas.
QString Ligne(const QList<MotPdf> &mots, double haut, double gauche, double droite)
{
    QStringList textes;
    for (const MotPdf &m : mots)
        if (std::abs(m.yMinMm - haut) <= kToleranceMm && m.xMinMm >= gauche - kToleranceMm
            && m.xMaxMm <= droite + kToleranceMm)
            textes << m.texte;
    return textes.join(u' ');
}

} // namespace

class tst_LigneDeCommande : public QObject
{
    Q_OBJECT
private slots:
    void aideEnFrancais();
    void pageDesOptions_data();
    void pageDesOptions();
    void sagieGardeSonExposant_data();
    void sagieGardeSonExposant();
    void mauvaiseValeur_data();
    void mauvaiseValeur();
    void fichierNonEcrit_data();
    void fichierNonEcrit();

private:
    QTemporaryDir m_dossier;
};

void tst_LigneDeCommande::aideEnFrancais()
{
    const Execution e = Lancer({QStringLiteral("--help")});
    QCOMPARE(e.code, 0);
    for (const char *option : {"--pdf <FICHIER>", "--nom <NOM>", "--prenom <PRENOM>", "--naissance <DATE>",
                               "--examen <DATE>", "--sexe <SEXE>", "--frequence <N>", "--qt <N>", "Options :"})
        QVERIFY2(e.sortie.contains(QLatin1String(option)), option);
    QVERIFY2(e.sortie.contains(QStringLiteral("Fréquence cardiaque en bats/min")), qPrintable(e.sortie));
    QVERIFY2(!e.sortie.contains(QLatin1String("Usage:")) && !e.sortie.contains(QLatin1String("Displays")),
             qPrintable(e.sortie));

    // The defaults the help states are the values of the window as the program makes it.
    const TForm1 fenetre;
    for (const QString &valeur : {fenetre.EditNOM->Text(), fenetre.EditPRENOM->Text(), fenetre.EditNAISSANCE->Text(),
                                  fenetre.COMBOSEX->Text(), fenetre.EDITFREQUENCE->Text(), fenetre.EDITMAXIMAL->Text()})
        QVERIFY2(e.sortie.contains(QStringLiteral("(%1 par défaut)").arg(valeur)), qPrintable(valeur + u'\n' + e.sortie));
}

void tst_LigneDeCommande::pageDesOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("identite"); // name, first name, birth, examination, sex as printed
    QTest::addColumn<QStringList>("valeurs");  // heart rate, RR, QT, Hodges as printed

    // What the window shows when it opens, read from a window made here as the program makes it.
    const TForm1 fenetre;
    const QStringList depart{fenetre.EditNOM->Text(), fenetre.EditPRENOM->Text(), fenetre.EditNAISSANCE->Text(),
                             fenetre.EditEXAMEN->Text(), fenetre.COMBOSEX->Text()};
    QCOMPARE(depart.at(3), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    // The name field writes capitals; Valider computes RR and the six values from 80 bpm.
    QTest::newRow("every option")
        << QStringList{"--nom", "dupont", "--prenom", "Anne", "--naissance", "01/02/1960", "--examen",
                       "03/04/2025", "--sexe", "féminin", "--frequence", "80", "--qt", "420"}
        << QStringList{"DUPONT", "Anne", "01/02/1960", "03/04/2025", "Féminin"}
        << QStringList{"80", "750", "420", "455"};
    QTest::newRow("none: the window's start-up values")
        << QStringList{} << depart << QStringList{"65", "923,076923076", "400", "408,75"};
    QTest::newRow("option=value form") << QStringList{"--frequence=60", "--qt=390"} << depart
                                       << QStringList{"60", "1000", "390", "390"};
}

void tst_LigneDeCommande::pageDesOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, identite);
    QFETCH(QStringList, valeurs);

    // The row's name, without the characters a Windows file name cannot hold.
    const QString chemin = m_dossier.filePath(
        QStringLiteral("%1.pdf").arg(QString::fromUtf8(QTest::currentDataTag()).remove(QRegularExpression(QStringLiteral("[:<>\"|?*]")))));
    const Execution e = Lancer(QStringList{QStringLiteral("--pdf"), chemin} + arguments);
    QCOMPARE(e.erreurs, QString());
    QCOMPARE(e.code, 0);
    QVERIFY(QFile::exists(chemin));
    if (!LecturePdfPossible())
        QSKIP("no PDF reader (poppler-utils) on this system: tools/windows compares the page with Linux's");
    QCOMPARE(PagesPdf(chemin), 1);
    QCOMPARE(TaillePagePts(chemin), QSizeF(595, 842));

    const QList<MotPdf> mots = MotsPdf(chemin);
    const double lignesIdentite[] = {52.07, 58.42, 64.77, 71.12, 77.47};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(Ligne(mots, lignesIdentite[i], 124.30, 177.48), identite.at(i));
    QCOMPARE(Ligne(mots, 85.94, 132.77, 158.43), valeurs.at(0));
    QCOMPARE(Ligne(mots, 92.29, 139.12, 169.02), valeurs.at(1));
    QCOMPARE(Ligne(mots, 98.64, 149.70, 169.01), valeurs.at(2));
    QCOMPARE(Ligne(mots, 208.70, 147.58, 169.01), valeurs.at(3));
    QVERIFY(TrouverTexte(mots, QStringLiteral("KARJALAINEN"))); // the chart's labels
}

void tst_LigneDeCommande::sagieGardeSonExposant_data()
{
    QTest::addColumn<int>("frequence");
    QTest::addColumn<int>("qt");
    QTest::addColumn<QString>("sagie"); // as printed in its 81-pixel box

    // The program's only exponent forms, too wide for the box: the mantissa is rounded to
    // the digits that fit, the exponent printed, where cutting would print 5,5511151231.
    QTest::newRow("10 bpm, QT 770: 5,55111512312578E-17") << 10 << 770 << "5,551E-17";
    QTest::newRow("35 bpm, QT 110: 1,00058850094342E-14") << 35 << 110 << "1,001E-14";
}

void tst_LigneDeCommande::sagieGardeSonExposant()
{
    QFETCH(int, frequence);
    QFETCH(int, qt);
    QFETCH(QString, sagie);

    const QString chemin = m_dossier.filePath(QStringLiteral("sagie-%1-%2.pdf").arg(frequence).arg(qt));
    const Execution e = Lancer({QStringLiteral("--pdf"), chemin, QStringLiteral("--frequence"),
                                QString::number(frequence), QStringLiteral("--qt"), QString::number(qt)});
    QCOMPARE(e.erreurs, QString());
    QCOMPARE(e.code, 0);
    QVERIFY(QFile::exists(chemin));
    if (!LecturePdfPossible())
        QSKIP("no PDF reader (poppler-utils) on this system: tools/windows compares the page with Linux's");
    const QList<MotPdf> mots = MotsPdf(chemin);
    QCOMPARE(Ligne(mots, 227.75, 147.58, 169.01), sagie);
    // Its unit beside it, as on every line of values.
    QCOMPARE(Ligne(mots, 227.75, 170.87, 177.48), QStringLiteral("ms"));
}

void tst_LigneDeCommande::mauvaiseValeur_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // A message that ends with a parenthesis takes no period, as in the error box.
    const QString aide = QStringLiteral(" (korvelin --help donne la liste des options)");
    QTest::newRow("heart rate not a whole number")
        << QStringList{"--frequence", "6,5"} << "'6,5' n'est pas une valeur entière correcte.";
    QTest::newRow("heart rate outside the field's range")
        << QStringList{"--frequence", "5"}
        << "La fréquence cardiaque doit être comprise entre 10 et 500 (option --frequence)";
    QTest::newRow("QT empty") << QStringList{"--qt", ""} << "'' n'est pas une valeur entière correcte.";
    QTest::newRow("sex not in the list")
        << QStringList{"--sexe", "M"} << "« M » n'est pas un sexe de la liste : Masculin ou Féminin (option --sexe)";
    QTest::newRow("birth date cut short")
        << QStringList{"--naissance", "14/04"} << "« 14/04 » n'est pas une date jj/mm/aaaa complète (option --naissance)";
    QTest::newRow("a digit more than the field holds")
        << QStringList{"--examen", "03/04/20251"}
        << "« 03/04/20251 » n'est pas une date jj/mm/aaaa complète (option --examen)";
    QTest::newRow("unknown option") << QStringList{"--couleur", "rouge"} << "Option inconnue \"couleur\"." + aide;
    QTest::newRow("an argument that is no option") << QStringList{"rapport.pdf"}
                                                    << "Argument inattendu : « rapport.pdf »" + aide;
}

void tst_LigneDeCommande::mauvaiseValeur()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const QString chemin = m_dossier.filePath(QStringLiteral("refus.pdf"));
    const Execution e = Lancer(QStringList{QStringLiteral("--pdf"), chemin} + arguments);
    QCOMPARE(e.code, 2);
    QCOMPARE(e.erreurs, message);
    QCOMPARE(e.sortie, QString());
    QVERIFY(!QFile::exists(chemin));
}

void tst_LigneDeCommande::fichierNonEcrit_data()
{
    QTest::addColumn<QString>("chemin");
    QTest::addColumn<QString>("raison");
    QTest::newRow("folder that does not exist") << "absent/page.pdf" << "le dossier n'existe pas";
    QTest::newRow("a folder's name") << "dossier" << "le fichier ne peut pas être écrit";
#ifndef Q_OS_WIN // Windows has no named pipe in the file system
    QTest::newRow("a named pipe, which a file renamed over it would replace")
        << "tube" << "ce n'est pas un fichier ordinaire";
#endif
}

void tst_LigneDeCommande::fichierNonEcrit()
{
    QFETCH(QString, chemin);
    QFETCH(QString, raison);
    QTemporaryDir dossier;
    QVERIFY(QDir(dossier.path()).mkdir(QStringLiteral("dossier")));
#ifndef Q_OS_WIN
    const QByteArray tube = QFile::encodeName(dossier.filePath(QStringLiteral("tube")));
    QCOMPARE(::mkfifo(tube.constData(), 0600), 0);
#endif
    const QString complet = dossier.filePath(chemin);
    const Execution e = Lancer({QStringLiteral("--pdf"), complet});
    QCOMPARE(e.code, 1);
    QCOMPARE(e.erreurs, QStringLiteral("Le rapport n'a pas pu être enregistré dans %1 : %2.")
                            .arg(QDir::toNativeSeparators(complet), raison));
    QCOMPARE(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(QDir(dossier.filePath(QStringLiteral("dossier"))).isEmpty());
#ifndef Q_OS_WIN
    struct stat etat {};
    QCOMPARE(::stat(tube.constData(), &etat), 0);
    QVERIFY2(S_ISFIFO(etat.st_mode), "the named pipe is still one");
#endif
}

int main(int argc, char *argv[])
{
    Support::ReglagesRegionauxFrancais();
    TApplication application(argc, argv);
    tst_LigneDeCommande test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lignedecommande.moc"
