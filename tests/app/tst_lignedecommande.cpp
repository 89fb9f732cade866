// The program's command line, run as a script runs it, with no display at all: the help in
// French, the page written as a PDF from the options through the window's own handlers, and
// the exit codes and messages of bad values and of a file that cannot be written.
#include "LecturePdf.h"
#include "Support.h"

#include "Application.h"
#include "CalculQT.h"
#include "TextesValeurs.h"
#include "Principal.h"
#include "TFlatComboBox.h"
#include "TFlatEdit.h"
#include "TFlatMaskEdit.h"
#include "TFlatSpinEditInteger.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <QRegularExpression>
#include <QScopeGuard>

#include <climits>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {


struct Execution
{
    int code = -1;
    QByteArray octets; // standard output as written
    QString sortie;
    QString erreurs;
};

// The program without DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM or XDG_RUNTIME_DIR (as cron,
// su or ssh start it), in French settings; `programme` replaces the program itself (a shell
// that passes bytes no QString holds).
Execution Lancer(const QStringList &arguments, const QString &dossier = {},
                 const QString &programme = QStringLiteral(KORVELIN_PROGRAMME))
{
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL", "LANGUAGE", "XDG_RUNTIME_DIR"})
        environnement.remove(QString::fromLatin1(variable));
    environnement.insert(QStringLiteral("LANG"), QStringLiteral("fr_FR.UTF-8"));
    QProcess processus;
    processus.setProcessEnvironment(environnement);
    if (!dossier.isEmpty())
        processus.setWorkingDirectory(dossier);
    processus.start(programme, arguments);
    Execution e;
    if (!processus.waitForFinished(60000)) {
        processus.kill();
        processus.waitForFinished();
        return e;
    }
    e.code = processus.exitStatus() == QProcess::NormalExit ? processus.exitCode() : -1;
    e.octets = processus.readAllStandardOutput();
    e.sortie = QString::fromUtf8(e.octets);
    e.erreurs = QString::fromUtf8(processus.readAllStandardError()).trimmed();
    return e;
}

// The program's messages quote a value so.
QString Cite(const QString &texte)
{
    return QStringLiteral("«\u202F%1\u202F»").arg(texte);
}

// The pages' words are read by poppler's pdftotext, which a Windows system may lack. Under wine,
// the build machine's own cannot stand in: wine starts a Linux program for a Windows one, but
// hands back no process (a null handle, process id 0) to wait for, no exit code and none of its
// output. The pages are still written there, and tools/windows compares one with Linux's.
constexpr const char *kSansLecteurPdf =
    "no PDF reader (poppler-utils) on this system: tools/windows compares the page with Linux's";

} // namespace

class tst_LigneDeCommande : public QObject
{
    Q_OBJECT
private slots:
    void aideEnFrancais();
    void versionGnu();
    void pageDesOptions_data();
    void pageDesOptions();
    void sagieGardeSonExposant_data();
    void sagieGardeSonExposant();
    void mauvaiseValeur_data();
    void mauvaiseValeur();
    void sortieStandard();
    void texteQuiNEstPasUtf8();
    void fichierNonEcrit_data();
    void fichierNonEcrit();
    void enregistrementSur_data();
    void enregistrementSur();
    void lot_data();
    void lot();
    void progresSurUnTerminal();

private:
    QTemporaryDir m_dossier;
};

void tst_LigneDeCommande::aideEnFrancais()
{
    const Execution e = Lancer({QStringLiteral("--help")});
    QCOMPARE(e.code, 0);
    for (const char *option : {"--pdf <FICHIER>", "--nom <NOM>", "--prenom <PRENOM>", "--naissance <DATE>",
                               "--examen <DATE>", "--sexe <SEXE>", "--frequence <N>", "--qt <N>", "--lot <PATIENTS.csv>",
                               "--dossier <DOSSIER>", "--resultats <FICHIER.csv>", "Options\u202F:"})
        QVERIFY2(e.sortie.contains(QString::fromUtf8(option)), option);
    QVERIFY2(e.sortie.contains(QStringLiteral("Fréquence cardiaque en bats/min")), qPrintable(e.sortie));
    // Any QT of the field's range, not only the spin arrows' steps of 10.
    QVERIFY2(e.sortie.simplified().contains(QStringLiteral("nombre entier de 50 à 1000 à la milliseconde près")),
             qPrintable(e.sortie));
    QCOMPARE(e.erreurs, QString());
    QVERIFY2(!e.sortie.contains(QLatin1String("Usage:")) && !e.sortie.contains(QLatin1String("Displays")),
             qPrintable(e.sortie));

    // The defaults the help states are the values of the window as the program makes it (the
    // help's lines are wrapped).
    const QString aide = e.sortie.simplified();
    const TForm1 fenetre;
    for (const QString &valeur : {fenetre.EditNOM->Text(), fenetre.EditPRENOM->Text(), fenetre.EditNAISSANCE->Text(),
                                  fenetre.COMBOSEX->Text(), fenetre.EDITFREQUENCE->Text(), fenetre.EDITMAXIMAL->Text()})
        QVERIFY2(aide.contains(QStringLiteral("(%1 par défaut)").arg(valeur)), qPrintable(valeur + u'\n' + e.sortie));
}

void tst_LigneDeCommande::versionGnu()
{
    // Name and version on the first line, then the copyright and the licence.
    const Execution e = Lancer({QStringLiteral("--version")});
    QCOMPARE(e.code, 0);
    QCOMPARE(e.erreurs, QString());
    const QStringList lignes = e.sortie.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lignes.size(), 3);
    QCOMPARE(lignes.at(0), QStringLiteral("korvelin (KORVELIN) 1.0"));
    QVERIFY2(lignes.at(1).startsWith(QStringLiteral("Copyright © 20")), qPrintable(lignes.at(1)));
    QVERIFY2(lignes.at(2).contains(QStringLiteral("tous droits réservés")), qPrintable(lignes.at(2)));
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
    // The page writes the numbers as the window does, whatever the decimal form typed.
    QTest::newRow("leading zero and sign") << QStringList{"--frequence", "080", "--qt", "+0420"} << depart
                                           << QStringList{"80", "750", "420", "455"};
    QTest::newRow("a QT between the spin arrows' steps")
        << QStringList{"--frequence", "60", "--qt", "405"} << depart << QStringList{"60", "1000", "405", "405"};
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
        QSKIP(kSansLecteurPdf);
    QCOMPARE(PagesPdf(chemin), 1);
    QCOMPARE(TaillePagePts(chemin), QSizeF(595, 842));

    const QList<MotPdf> mots = MotsPdf(chemin);
    const double lignesIdentite[] = {52.07, 58.42, 64.77, 71.12, 77.47};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(TexteDansBoite(mots, 124.30, lignesIdentite[i], 177.48), identite.at(i));
    QCOMPARE(TexteDansBoite(mots, 132.77, 85.94, 158.43), valeurs.at(0));
    QCOMPARE(TexteDansBoite(mots, 139.12, 92.29, 169.02), valeurs.at(1));
    QCOMPARE(TexteDansBoite(mots, 149.70, 98.64, 169.01), valeurs.at(2));
    QCOMPARE(TexteDansBoite(mots, 147.58, 208.70, 169.01), valeurs.at(3));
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
        QSKIP(kSansLecteurPdf);
    const QList<MotPdf> mots = MotsPdf(chemin);
    QCOMPARE(TexteDansBoite(mots, 147.58, 227.75, 169.01), sagie);
    // Its unit beside it, as on every line of values.
    QCOMPARE(TexteDansBoite(mots, 170.87, 227.75, 177.48), QStringLiteral("ms"));
}

void tst_LigneDeCommande::mauvaiseValeur_data()
{
    QTest::addColumn<QStringList>("arguments"); // "PDF" stands for the file the page would be written to
    QTest::addColumn<QString>("message");
    // A message that ends with a parenthesis takes no period, as in the error box.
    const QString aide = QStringLiteral(" (korvelin --help donne la liste des options)");
    const QString decimal = QStringLiteral(" n'est pas un nombre entier écrit en chiffres décimaux (option --%1)");
    QTest::newRow("heart rate not a whole number")
        << QStringList{"PDF", "--frequence", "6,5"} << Cite("6,5") + decimal.arg("frequence");
    // The window's spin field takes none of these: no page may print them as typed.
    QTest::newRow("hexadecimal") << QStringList{"PDF", "--frequence", "0x50"} << Cite("0x50") + decimal.arg("frequence");
    QTest::newRow("dollar hexadecimal") << QStringList{"PDF", "--qt", "$190"} << Cite("$190") + decimal.arg("qt");
    QTest::newRow("a carriage return is shown")
        << QStringList{"PDF", "--qt", "470\r"} << Cite("470\\r") + decimal.arg("qt");
    QTest::newRow("QT empty") << QStringList{"PDF", "--qt", ""} << Cite("") + decimal.arg("qt");
    QTest::newRow("heart rate outside the field's range")
        << QStringList{"PDF", "--frequence", "5"}
        << Cite("5") + " est hors limites\u202F: la fréquence cardiaque doit être comprise entre 10 et 500 (option --frequence)";
    QTest::newRow("QT outside, in the masculine")
        << QStringList{"PDF", "--qt", "1001"}
        << Cite("1001") + " est hors limites\u202F: l'intervalle QT maximal mesuré doit être compris entre 50 et 1000 (option --qt)";
    QTest::newRow("sex not in the list")
        << QStringList{"PDF", "--sexe", "M"} << Cite("M") + " n'est pas un sexe de la liste\u202F: Masculin ou Féminin (option --sexe)";
    QTest::newRow("birth date cut short")
        << QStringList{"PDF", "--naissance", "14/04"} << Cite("14/04") + " n'est pas une date jj/mm/aaaa complète (option --naissance)";
    QTest::newRow("a digit more than the field holds")
        << QStringList{"PDF", "--examen", "03/04/20251"}
        << Cite("03/04/20251") + " n'est pas une date jj/mm/aaaa complète (option --examen)";
    QTest::newRow("a control character in a name")
        << QStringList{"PDF", "--nom", "Du\tpont"} << Cite("Du\\tpont") + " contient un caractère invisible (option --nom)";
    QTest::newRow("unknown option") << QStringList{"PDF", "--couleur", "rouge"}
                                    << "Option inconnue\u202F: " + Cite("--couleur") + aide;
    // Without any option the program knows, and without a display: still refused, not the window.
    QTest::newRow("unknown options alone, one with a single dash")
        << QStringList{"--couleur=rouge", "-frequence", "80"}
        << "Options inconnues\u202F: " + Cite("--couleur") + ", " + Cite("-frequence") + aide;
    QTest::newRow("an argument that is no option") << QStringList{"rapport.pdf"}
                                                    << "Argument inattendu\u202F: " + Cite("rapport.pdf") + aide;
    QTest::newRow("an option without its value") << QStringList{"--qt", "400", "--pdf"}
                                                  << "L'option --pdf attend une valeur\u202F: --pdf FICHIER" + aide;
    QTest::newRow("nothing to write") << QStringList{"--qt", "400"}
                                       << "Rien à écrire\u202F: il faut --pdf FICHIER ou --lot PATIENTS.csv" + aide;
}

void tst_LigneDeCommande::mauvaiseValeur()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const QString chemin = m_dossier.filePath(QStringLiteral("refus.pdf"));
    arguments.replaceInStrings(QRegularExpression(QStringLiteral("^PDF$")), QStringLiteral("--pdf=") + chemin);
    const Execution e = Lancer(arguments, m_dossier.path());
    QCOMPARE(e.code, 2);
    QCOMPARE(e.erreurs, message);
    QCOMPARE(e.sortie, QString());
    QVERIFY(!QFile::exists(chemin));
}

void tst_LigneDeCommande::sortieStandard()
{
    // "-" is standard output, for a pipe to lp: no file named "-" and nothing else on the pipe.
    QTemporaryDir dossier;
    const Execution e = Lancer({QStringLiteral("--pdf"), QStringLiteral("-"), QStringLiteral("--qt"), QStringLiteral("430")},
                               dossier.path());
    QCOMPARE(e.erreurs, QString());
    QCOMPARE(e.code, 0);
    QVERIFY(e.octets.startsWith("%PDF-"));
    QVERIFY(e.octets.trimmed().endsWith("%%EOF"));
    QCOMPARE(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    const QString copie = dossier.filePath(QStringLiteral("copie.pdf"));
    QFile fichier(copie);
    QVERIFY(fichier.open(QIODevice::WriteOnly) && fichier.write(e.octets) == e.octets.size());
    fichier.close();
    if (!LecturePdfPossible())
        QSKIP(kSansLecteurPdf);
    QCOMPARE(TexteDansBoite(MotsPdf(copie), 149.70, 98.64, 169.01), QStringLiteral("430"));
}

void tst_LigneDeCommande::texteQuiNEstPasUtf8()
{
    // A name in Latin-1 would print as a replacement character: refused, its byte shown.
#ifdef Q_OS_WIN
    // Windows passes arguments as UTF-16 text: what is no text there is an unpaired surrogate,
    // which the program keeps as its three bytes.
    const Execution e = Lancer({QStringLiteral("--pdf"), m_dossier.filePath(QStringLiteral("p.pdf")), QStringLiteral("--nom"),
                                QStringLiteral("Ren") + QChar(0xD800)});
    const QString montre = QStringLiteral("Ren\\xED\\xA0\\x80");
#else
    const Execution e = Lancer({QStringLiteral("-c"), QStringLiteral("exec \"$0\" --pdf \"$1/p.pdf\" --nom \"$(printf 'Ren\\351')\""),
                                QStringLiteral(KORVELIN_PROGRAMME), m_dossier.path()},
                               {}, QStringLiteral("/bin/sh"));
    const QString montre = QStringLiteral("Ren\\xE9");
#endif
    QCOMPARE(e.code, 2);
    QCOMPARE(e.erreurs, Cite(montre) + QStringLiteral(" n'est pas un texte UTF-8 (option --nom)"));
    QVERIFY(!QFile::exists(m_dossier.filePath(QStringLiteral("p.pdf"))));
}

void tst_LigneDeCommande::fichierNonEcrit_data()
{
    QTest::addColumn<QString>("chemin");
    QTest::addColumn<QString>("raison");
    QTest::newRow("folder that does not exist") << "absent/page.pdf" << "le dossier n'existe pas";
    QTest::newRow("a folder's name") << "dossier" << "c'est un nom de dossier";
    QTest::newRow("a file where a folder should be") << "fichier/page.pdf" << "un élément du chemin n'est pas un dossier";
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
    QFile fichier(dossier.filePath(QStringLiteral("fichier")));
    QVERIFY(fichier.open(QIODevice::WriteOnly));
    fichier.close();
#ifndef Q_OS_WIN
    const QByteArray tube = QFile::encodeName(dossier.filePath(QStringLiteral("tube")));
    QCOMPARE(::mkfifo(tube.constData(), 0600), 0);
#endif
    const QString complet = dossier.filePath(chemin);
    const Execution e = Lancer({QStringLiteral("--pdf"), complet});
    QCOMPARE(e.code, 1);
    QCOMPARE(e.erreurs, QStringLiteral("Le rapport n'a pas pu être enregistré dans %1\u202F: %2.").arg(Cite(complet), raison));
    QCOMPARE(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("fichier")});
    QVERIFY(QDir(dossier.filePath(QStringLiteral("dossier"))).isEmpty());
#ifndef Q_OS_WIN
    struct stat etat {};
    QCOMPARE(::stat(tube.constData(), &etat), 0);
    QVERIFY2(S_ISFIFO(etat.st_mode), "the named pipe is still one");
#endif
}

namespace {

QByteArray Contenu(const QByteArray &chemin)
{
    QFile f(QString::fromLocal8Bit(chemin));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

#ifdef Q_OS_WIN
constexpr qsizetype kCheminMax = 260; // MAX_PATH; Qt reaches a longer path through its \\?\ form

// Nested folders whose path is longer than MAX_PATH, made from `base`; the path.
QByteArray DossierTresProfond(const QByteArray &base)
{
    const QString morceau(200, u'd');
    QString relatif = morceau;
    while (base.size() + relatif.size() <= kCheminMax + 200)
        relatif += u'/' + morceau;
    QDir(QFile::decodeName(base)).mkpath(relatif);
    return base + '/' + QFile::encodeName(relatif);
}

// Whether `chemin` names a file holding a PDF.
bool EstUnPdf(const QByteArray &chemin)
{
    QFile f(QFile::decodeName(chemin));
    return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-";
}
#else
constexpr qsizetype kCheminMax = PATH_MAX;
constexpr uid_t kAutreUtilisateur = 65534; // nobody: another local user

// Runs a command as the other user, as a program of theirs would.
bool CommeAutreUtilisateur(const QStringList &commande)
{
    QProcess p;
    p.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=%1").arg(kAutreUtilisateur),
                                                   QStringLiteral("--regid=%1").arg(kAutreUtilisateur),
                                                   QStringLiteral("--clear-groups")} + commande);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Nested folders whose path is longer than PATH_MAX, made one at a time from `base`; the path.
QByteArray DossierTresProfond(const QByteArray &base)
{
    const QByteArray morceau(200, 'd');
    int fd = ::open(base.constData(), O_PATH | O_DIRECTORY);
    QByteArray chemin = base;
    while (fd >= 0 && chemin.size() <= PATH_MAX + 200) {
        ::mkdirat(fd, morceau.constData(), 0700);
        const int suivant = ::openat(fd, morceau.constData(), O_PATH | O_DIRECTORY);
        ::close(fd);
        fd = suivant;
        chemin += '/' + morceau;
    }
    if (fd >= 0)
        ::close(fd);
    return chemin;
}

// Whether `chemin` (of any length) names a file holding a PDF, read from its folders one by one.
bool EstUnPdf(const QByteArray &chemin)
{
    int fd = ::open("/", O_PATH | O_DIRECTORY);
    const QList<QByteArray> morceaux = chemin.mid(1).split('/');
    for (qsizetype i = 0; fd >= 0 && i + 1 < morceaux.size(); ++i) {
        const int suivant = ::openat(fd, morceaux.at(i).constData(), O_PATH | O_DIRECTORY);
        ::close(fd);
        fd = suivant;
    }
    if (fd < 0)
        return false;
    const int f = ::openat(fd, morceaux.last().constData(), O_RDONLY);
    ::close(fd);
    char debut[5] = {};
    const bool pdf = f >= 0 && ::read(f, debut, 5) == 5 && QByteArray(debut, 5) == "%PDF-";
    if (f >= 0)
        ::close(f);
    return pdf;
}
#endif

} // namespace

void tst_LigneDeCommande::enregistrementSur_data()
{
    QTest::addColumn<QString>("cas");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("raison"); // empty: the page is written
#ifndef Q_OS_WIN
    // POSIX's own: symbolic links that another user may put in a shared folder such as /tmp, and
    // names as bytes. A Windows name is UTF-16 text, and a plain user cannot make a link there.
    QTest::newRow("another user's link in a shared sticky folder, to the user's file")
        << "lien-autre" << 1 << "c'est un lien symbolique d'un autre utilisateur dans un dossier partagé";
    QTest::newRow("another user's dangling link in a shared sticky folder")
        << "lien-autre-vide" << 1 << "c'est un lien symbolique d'un autre utilisateur dans un dossier partagé";
    QTest::newRow("the user's own dangling link") << "lien-vide" << 1
                                                  << "c'est un lien symbolique vers un fichier qui n'existe pas";
    QTest::newRow("the user's own link to their file, followed") << "lien" << 0 << "";
    QTest::newRow("a name that is not UTF-8, written as given") << "non-utf8" << 0 << "";
    QTest::newRow("a path longer than PATH_MAX") << "long" << 0 << "";
#else
    QTest::newRow("a path longer than MAX_PATH") << "long" << 0 << "";
#endif
    QTest::newRow("an existing file with a 255-byte name, replaced") << "nom-255" << 0 << "";
}

void tst_LigneDeCommande::enregistrementSur()
{
    QFETCH(QString, cas);
    QFETCH(int, code);
    QFETCH(QString, raison);
    QTemporaryDir racine;
    const QByteArray base = QFile::encodeName(racine.path());
#ifndef Q_OS_WIN
    // The folder the other user reaches, and a shared sticky folder in it, as /tmp is.
    QCOMPARE(::chmod(base.constData(), 0711), 0);
    const QByteArray partage = base + "/partage";
    QCOMPARE(::mkdir(partage.constData(), 0777), 0);
    QCOMPARE(::chmod(partage.constData(), 01777), 0);
#endif
    const QByteArray victime = base + "/victime.pdf";
    QFile f(QString::fromLocal8Bit(victime));
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("original") == 8);
    f.close();
    const QByteArray absent = base + "/cree.pdf";

    QByteArray cible;
    QStringList arguments{QStringLiteral("--pdf")};
    QString programme = QStringLiteral(KORVELIN_PROGRAMME);
#ifndef Q_OS_WIN
    if (cas.startsWith(QLatin1String("lien-autre"))) {
        if (::geteuid() != 0)
            QSKIP("acting as another user takes root");
        cible = partage + "/rapport.pdf";
        QVERIFY(CommeAutreUtilisateur({QStringLiteral("ln"), QStringLiteral("-s"),
                                       QString::fromLocal8Bit(cas == "lien-autre" ? victime : absent),
                                       QString::fromLocal8Bit(cible)}));
    } else if (cas.startsWith(QLatin1String("lien"))) {
        cible = base + "/lien.pdf";
        QCOMPARE(::symlink(cas == "lien" ? victime.constData() : absent.constData(), cible.constData()), 0);
    } else if (cas == "non-utf8") {
        cible = base + "/r\xFF.pdf";
        // A shell passes the byte that no QString argument can hold.
        programme = QStringLiteral("/bin/sh");
        arguments = QStringList{QStringLiteral("-c"), QStringLiteral("exec \"$0\" --pdf \"$1/r$(printf '\\377').pdf\""),
                                QStringLiteral(KORVELIN_PROGRAMME), racine.path()};
    } else
#endif
    if (cas == "long") {
        cible = DossierTresProfond(base) + "/page.pdf";
        QVERIFY(cible.size() > kCheminMax);
    } else if (cas == "nom-255") {
        cible = base + '/' + QByteArray(251, 'n') + ".pdf";
        QFile existant(QString::fromLocal8Bit(cible));
        QVERIFY(existant.open(QIODevice::WriteOnly) && existant.write("ancien") == 6);
        existant.close();
#ifndef Q_OS_WIN
        QCOMPARE(::chmod(cible.constData(), 0640), 0);
#endif
    }
    if (programme == QLatin1String(KORVELIN_PROGRAMME))
        arguments << QString::fromLocal8Bit(cible);

#ifndef Q_OS_WIN
    // QTemporaryDir cannot remove a path it cannot name whole.
    const auto nettoyer = qScopeGuard([&] {
        if (cas == "long")
            QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), QString::fromLocal8Bit(base + "/" + QByteArray(200, 'd'))});
    });
#endif
    const Execution e = Lancer(arguments, {}, programme);
    QCOMPARE(e.code, code);
    if (code != 0) {
        QCOMPARE(e.erreurs, QStringLiteral("Le rapport n'a pas pu être enregistré dans %1\u202F: %2.")
                                .arg(Cite(QString::fromLocal8Bit(cible)), raison));
    } else {
        QCOMPARE(e.erreurs, QString());
        QVERIFY2(EstUnPdf(cible), cible.constData());
    }
    // The user's other file is touched only through their own link, and never is a file made
    // where a link points.
    QCOMPARE(Contenu(victime).startsWith("%PDF-"), cas == "lien");
    QVERIFY(!QFileInfo::exists(QString::fromLocal8Bit(absent)));
#ifdef Q_OS_WIN
    // Nothing left beside the target: no temporary file.
    const QFileInfo ecrit(QFile::decodeName(cible));
    QStringList restes = ecrit.dir().entryList(QDir::Files | QDir::Hidden | QDir::System);
    restes.removeOne(ecrit.fileName());
    restes.removeOne(QStringLiteral("victime.pdf"));
    QCOMPARE(restes, QStringList());
#else
    if (cas.startsWith(QLatin1String("lien"))) {
        struct stat etat {};
        QCOMPARE(::lstat(cible.constData(), &etat), 0);
        QVERIFY2(S_ISLNK(etat.st_mode), "the link is still a link");
    }
    if (cas == "nom-255") { // the replaced file keeps its permissions
        struct stat etat {};
        QCOMPARE(::stat(cible.constData(), &etat), 0);
        QCOMPARE(etat.st_mode & 07777, mode_t(0640));
    }
    if (cas == "non-utf8") // not under the name with U+FFFD in place of the byte
        QVERIFY(::access((base + "/r\xEF\xBF\xBD.pdf").constData(), F_OK) != 0);
    // Nothing left beside the targets: no temporary file.
    for (const QByteArray &dossier : {base, partage}) {
        const QStringList restes = QDir(QString::fromLocal8Bit(dossier)).entryList(QStringList{QStringLiteral(".korvelin-*")},
                                                                                QDir::Files | QDir::Hidden);
        QCOMPARE(restes, QStringList());
    }
#endif
}

void tst_LigneDeCommande::lot_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("options"); // values for the columns the file lacks
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("erreurs");     // LOT stands for the quoted name of the file
    QTest::addColumn<QStringList>("fichiers"); // the pages written, in the order of the rows
    QTest::addColumn<QStringList>("lignes");   // each results row's inputs; nothing: no table

    const QString aujourdhui = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
#ifdef Q_OS_WIN
    // A Windows file name cannot hold a quote: the window's save offer puts a hyphen in its place.
    const QString nanDansUnNom = QStringLiteral("-Nan-");
#else
    const QString nanDansUnNom = QStringLiteral("\"Nan\"");
#endif
    QTest::newRow("BOM, CRLF, quoted fields, bad rows, two colliding names")
        << QByteArray("\xEF\xBB\xBFnom,prenom,frequence,qt,sexe,examen\r\n"
                      "\"Dupont, Jean\",\"Anne \"\"Nan\"\"\",80,420,féminin,03/04/2025\r\n"
                      "Durand,\"Li\r\nne\",70,400,Masculin,03/04/2025\r\n"
                      "Martin,Paul,abc,400,Masculin,03/04/2025\r\n"
                      "\"Dupont, Jean\",\"Anne \"\"Nan\"\"\",60,405,Masculin,03/04/2025\r\n")
        << QStringList{} << 2
        << QStringLiteral("LOT, ligne 3\u202F: %1 contient un caractère invisible (colonne prenom)\n"
                          "LOT, ligne 5\u202F: %2 n'est pas un nombre entier écrit en chiffres décimaux (colonne frequence)")
               .arg(Cite(QStringLiteral("Li\\r\\nne")), Cite(QStringLiteral("abc")))
        << QStringList{QStringLiteral("DUPONT, JEAN Anne %1 03-04-2025.pdf").arg(nanDansUnNom),
                       QStringLiteral("DUPONT, JEAN Anne %1 03-04-2025 (2).pdf").arg(nanDansUnNom)}
        << QStringList{QStringLiteral("DUPONT, JEAN;\"Anne \"\"Nan\"\"\";14/04/1974;03/04/2025;Féminin;80;420"),
                       QStringLiteral("DUPONT, JEAN;\"Anne \"\"Nan\"\"\";14/04/1974;03/04/2025;Masculin;60;405")};
    QTest::newRow("semicolons, LF, any order, a blank line, missing columns take the window's values")
        << QByteArray("qt;NOM;frequence\n390;Petit;60\n\n400;Grand;65\n") << QStringList{} << 0 << QString()
        << QStringList{QStringLiteral("PETIT Lorvane %1.pdf").arg(QString(aujourdhui).replace(u'/', u'-')),
                       QStringLiteral("GRAND Lorvane %1.pdf").arg(QString(aujourdhui).replace(u'/', u'-'))}
        << QStringList{QStringLiteral("PETIT;Lorvane;14/04/1974;%1;Masculin;60;390").arg(aujourdhui),
                       QStringLiteral("GRAND;Lorvane;14/04/1974;%1;Masculin;65;400").arg(aujourdhui)};
    QTest::newRow("text after a closing quote, a row too short, a quote never closed")
        << QByteArray("nom,qt\n\"Petit\"x,400\nSeul\nGrand,410\n\"Sans fin,420\n") << QStringList{} << 2
        << QStringLiteral("LOT, ligne 2\u202F: du texte suit le guillemet fermant d'un champ.\n"
                          "LOT, ligne 3\u202F: 1 champ là où la ligne des noms de colonnes en a 2.\n"
                          "LOT, ligne 5\u202F: un guillemet ouvert n'est jamais fermé.")
        << QStringList{QStringLiteral("GRAND Lorvane %1.pdf").arg(QString(aujourdhui).replace(u'/', u'-'))}
        << QStringList{QStringLiteral("GRAND;Lorvane;14/04/1974;%1;Masculin;65;410").arg(aujourdhui)};
    QTest::newRow("options give the columns the file lacks; the file's own columns win")
        << QByteArray("nom;qt\nPetit;390\n") << QStringList{"--sexe", "féminin", "--examen", "01/02/2024", "--qt", "500"}
        << 0 << QString() << QStringList{QStringLiteral("PETIT Lorvane 01-02-2024.pdf")}
        << QStringList{QStringLiteral("PETIT;Lorvane;14/04/1974;01/02/2024;Féminin;65;390")};
    QTest::newRow("an unknown column refuses the whole file")
        << QByteArray("nom;poids\nA;70\n") << QStringList{} << 2
        << QStringLiteral("LOT, ligne 1\u202F: colonne inconnue %1 (colonnes possibles\u202F: nom, prenom, naissance, "
                          "examen, sexe, frequence, qt)")
               .arg(Cite(QStringLiteral("poids")))
        << QStringList{} << QStringList{};
}

void tst_LigneDeCommande::lot()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, options);
    QFETCH(int, code);
    QFETCH(QString, erreurs);
    QFETCH(QStringList, fichiers);
    QFETCH(QStringList, lignes);

    QTemporaryDir dossier;
    const QString lot = dossier.filePath(QStringLiteral("patients.csv"));
    QFile f(lot);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(csv) == csv.size());
    f.close();
    QVERIFY(QDir(dossier.path()).mkdir(QStringLiteral("pages")));
    const QString pages = dossier.filePath(QStringLiteral("pages"));
    const QString resultats = dossier.filePath(QStringLiteral("resultats.csv"));
    const Execution e = Lancer(QStringList{QStringLiteral("--lot"), lot, QStringLiteral("--dossier"), pages,
                                           QStringLiteral("--resultats"), resultats}
                               + options);
    QCOMPARE(e.erreurs, QString(erreurs).replace(QLatin1String("LOT"), Cite(lot)));
    QCOMPARE(e.code, code);
    QStringList ecrits = QDir(pages).entryList(QDir::Files | QDir::Hidden);
    QStringList attendus = fichiers;
    ecrits.sort();
    attendus.sort();
    QCOMPARE(ecrits, attendus);

    QFile table(resultats);
    QCOMPARE(table.exists(), !lignes.isEmpty());
    if (lignes.isEmpty())
        return;
    QVERIFY(table.open(QIODevice::ReadOnly));
    const QStringList rangs = QString::fromUtf8(table.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(rangs.size(), lignes.size() + 1);
    QCOMPARE(rangs.first(), QStringLiteral("nom;prenom;naissance;examen;sexe;frequence;qt;rr;bazett;fridericia;"
                                           "hodges;karjalainen;rautaharju;sagie;classe"));
    for (qsizetype i = 0; i < lignes.size(); ++i) {
        // The inputs as the window holds them, then the calculation's own texts for them.
        const QStringList entrees = lignes.at(i).split(u';');
        const int frequence = entrees.at(entrees.size() - 2).toInt(), qt = entrees.last().toInt();
        ResultatsQT r;
        CalculerQTc(r, frequence, qt);
        const auto classe = ClasserQT(r.QTcFridericia, entrees.at(entrees.size() - 3).toStdString());
        QVERIFY(classe);
        QStringList valeurs;
        for (double v : {r.IntervalleRR, r.QTcBazett, r.QTcFridericia, r.QTcHodges, r.QTcKarjalainen,
                         r.QTcRautaharju, r.QTcSagie})
            valeurs << TexteValeur(v);
        valeurs << QString::fromUtf8(TitreClasse(*classe));
        QCOMPARE(rangs.at(i + 1), lignes.at(i) + u';' + valeurs.join(u';'));
    }

    // Each row's page is a PDF that prints its own QT.
    for (const QString &fichier : std::as_const(fichiers))
        QVERIFY2(EstUnPdf(QFile::encodeName(QDir(pages).filePath(fichier))), qPrintable(fichier));
    if (!LecturePdfPossible())
        QSKIP(kSansLecteurPdf);
    for (qsizetype i = 0; i < lignes.size(); ++i) {
        const QList<MotPdf> mots = MotsPdf(QDir(pages).filePath(fichiers.at(i)));
        QCOMPARE(TexteDansBoite(mots, 149.70, 98.64, 169.01), lignes.at(i).section(u';', -1));
    }
}

void tst_LigneDeCommande::progresSurUnTerminal()
{
#ifdef Q_OS_WIN
    QSKIP("the terminal is a pseudo-terminal that script(1), a POSIX program, gives the program: a Windows console "
          "is no stream that a test reads back");
#endif
    // On a terminal (script gives the program one), the rows done out of the total, rewritten in
    // place and cleared at the end; the batch test above sees nothing when it is not a terminal.
    QTemporaryDir dossier;
    const QString lot = dossier.filePath(QStringLiteral("patients.csv"));
    QFile f(lot);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("qt;nom\n400;A\n410;B\n420;C\n") > 0);
    f.close();
    const Execution e = Lancer({QStringLiteral("-qec"),
                                QStringLiteral("%1 --lot %2 --resultats -").arg(QStringLiteral(KORVELIN_PROGRAMME), lot),
                                QStringLiteral("/dev/null")},
                               {}, QStringLiteral("script"));
    QCOMPARE(e.code, 0);
    QVERIFY2(e.sortie.contains(QStringLiteral("\r3/3 patients\r\033[K")), qPrintable(e.sortie));
    QVERIFY2(e.sortie.contains(QStringLiteral("C;Lorvane;")), qPrintable(e.sortie));
}

int main(int argc, char *argv[])
{
    Support::ReglagesRegionauxFrancais();
    TApplication application(argc, argv);
    tst_LigneDeCommande test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lignedecommande.moc"
