/*
 * Runs the program from its command line, without showing a window. DemandeLigneDeCommande looks
 * at the raw arguments before an application object exists and decides whether this mode applies.
 * ExecuterLigneDeCommande then creates the application, which strips Qt's options, has Analyser
 * sort the rest into values and mistakes, refuses the mistakes, and builds the main window and the
 * report. The values are put over the window's defaults in a Patient, which goes either to
 * ExecuterLot or through the window's own fields and Valider to a PDF page. Refusals go to
 * standard error and return 2; a failed write of the page returns 1.
 */
#include "LigneDeCommande.h"

#include "Application.h"
#include "Coordonnees.h"
#include "Dialogues.h"
#include "EcritureSure.h"
#include "Gestionnaire.h"
#include "Impression.h"
#include "Korvelin.h"
#include "Lot.h"
#include "Patient.h"
#include "Principal.h"

#include <QScopeGuard>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <optional>

namespace {

// TexteAide states these three numbers in its own words, so a change here must be made there too.
constexpr int kCodeFait = 0;
constexpr int kCodeEcriture = 1;  // a file could not be written
constexpr int kCodeArguments = 2; // a bad option or value

// The program's options: those that take a value name it.
struct Option
{
    const char *nom;
    const char *valeur; // nullptr for an option without value
};
// Analyser accepts what stands here, but the help text is written separately in TexteAide, and a
// patient option must bear the name NomDonnee gives it, or ExecuterLigneDeCommande would not find
// its value.
constexpr Option kOptions[] = {
    {"pdf", "FICHIER"},       {"lot", "PATIENTS.csv"},    {"dossier", "DOSSIER"}, {"resultats", "FICHIER.csv"},
    {"nom", "NOM"},           {"prenom", "PRENOM"},       {"naissance", "DATE"},  {"examen", "DATE"},
    {"sexe", "SEXE"},         {"frequence", "N"},         {"qt", "N"},            {"help", nullptr},
    {"version", nullptr},
};

const Option *OptionNommee(const QByteArray &nom)
{
    for (const Option &o : kOptions)
        if (nom == o.nom)
            return &o;
    return nullptr;
}

// Qt's own options, which QApplication takes out of the arguments, and those of them that
// take a value.
constexpr const char *kOptionsQtAvecValeur[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                                "qwindowgeometry", "geometry", "qwindowtitle", "title",
                                                "qwindowicon", "icon", "display", "name", "style",
                                                "stylesheet", "session", "visual"};
constexpr const char *kOptionsQtSansValeur[] = {"reverse", "widgetcount", "nograb", "dograb", "testability", "sync"};

const QString kSuggestion = QStringLiteral(" (korvelin --help donne la liste des options)");

void Ecrire(std::FILE *flux, const QString &texte)
{
    const QByteArray octets = texte.toUtf8();
    std::fwrite(octets.constData(), 1, size_t(octets.size()), flux);
}

// A refusal, said as the error report says it, on standard error.
int Refuser(const QString &message)
{
    // With kSuggestion at the end, the last character is ")", which sorts before ".", so
    // MessageErreur adds no period.
    Ecrire(stderr, MessageErreur(message) + u'\n');
    return kCodeArguments;
}

QString Cite(const QByteArray &octets)
{
    return Guillemets(TexteLisible(octets));
}

QString Liste(const QList<QByteArray> &elements)
{
    QStringList cites;
    for (const QByteArray &e : elements)
        cites << Cite(e);
    return cites.join(QStringLiteral(", "));
}

// The arguments read: each option's last value, as the bytes given, and what was not understood.
struct Arguments
{
    // A switch such as --help is recorded with an empty value, so presence is tested with a() and
    // not by looking at the value; valeur() throws for an option that was not given.
    std::map<QByteArray, QByteArray> valeurs;
    QList<QByteArray> inconnues;
    QList<QByteArray> parasites;
    std::optional<QString> faute; // an option without its value, or a value given to a switch

    bool a(const char *nom) const { return valeurs.count(nom) > 0; }
    const QByteArray &valeur(const char *nom) const { return valeurs.at(nom); }
};

Arguments Analyser(int argc, char *argv[])
{
    Arguments a;
    bool fin = false; // after "--", every argument is a plain one
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        // A lone "-" counts as a plain argument here; after --pdf it is consumed as the option's
        // value below and does not reach this test.
        if (fin || argument == "-" || !argument.startsWith('-')) {
            a.parasites << argument;
            continue;
        }
        if (argument == "--") {
            fin = true;
            continue;
        }
        if (argument == "-h" || argument == "-v") {
            // Stored under the long names, so later code tests one name for both spellings.
            a.valeurs[argument == "-h" ? "help" : "version"] = {};
            continue;
        }
        if (!argument.startsWith("--")) {
            a.inconnues << argument;
            continue;
        }
        const qsizetype egal = argument.indexOf('=');
        // For --qt=400, egal is 4: mid(2, 2) gives "qt" and mid(5) below gives "400". Without "=",
        // the length -1 takes the rest of the argument.
        const QByteArray nom = argument.mid(2, egal < 0 ? -1 : egal - 2);
        const Option *option = OptionNommee(nom);
        if (!option) {
            a.inconnues << (egal < 0 ? argument : argument.left(egal));
            continue;
        }
        if (!option->valeur) {
            // Only the first fault is kept; parsing goes on so that unknown options further along
            // are still collected, and those are reported first.
            if (egal >= 0 && !a.faute)
                a.faute = QStringLiteral("L'option --%1 ne prend pas de valeur").arg(QLatin1String(option->nom));
            a.valeurs[nom] = {};
        } else if (egal >= 0) {
            a.valeurs[nom] = argument.mid(egal + 1);
        } else if (i + 1 < argc) {
            // The next argument is taken as it stands, even if it begins with a dash, which lets
            // "--pdf -" mean standard output.
            a.valeurs[nom] = QByteArray(argv[++i]);
        } else if (!a.faute) {
            a.faute = QStringLiteral("L'option --%1 attend une valeur\u202F: --%1 %2")
                          .arg(QLatin1String(option->nom), QLatin1String(option->valeur));
        }
    }
    return a;
}

// `depart` holds the values read from a freshly built window, so the defaults quoted follow the
// window; the examination date is the exception, given as today in fixed text.
QString TexteAide(const Patient &depart)
{
    // An option and its text, the text wrapped in a column of its own within 80 characters.
    const auto ligne = [](const QString &option, const QString &aide) {
        // The option column is 2 spaces, 25 padded characters and 1 space: 28. A word is kept
        // while the line stays within 79: at 70, one of 8 characters fits (70 + 1 + 8) and one of
        // 9 goes to the next line, indented by 28.
        constexpr int kColonne = 28, kLargeur = 79;
        QString texte = QStringLiteral("  ") + option.leftJustified(kColonne - 3) + u' ';
        qsizetype largeur = texte.size();
        // Split at ordinary spaces only: the narrow no-break spaces inside « - » keep the quotes
        // with their contents.
        for (const QString &mot : aide.split(u' ')) {
            // largeur equal to kColonne means no word stands on this line yet, so the first word
            // gets neither a space nor a break, however long it is.
            if (largeur > kColonne && largeur + 1 + mot.size() > kLargeur) {
                texte += u'\n' + QString(kColonne, u' ');
                largeur = kColonne;
            } else if (largeur > kColonne) {
                texte += u' ';
                ++largeur;
            }
            texte += mot;
            largeur += mot.size();
        }
        return texte + u'\n';
    };
    QString t;
    t += QStringLiteral("Utilisation\u202F: korvelin [OPTION-QT…]\n"
                        "             korvelin --pdf FICHIER [VALEUR…]\n"
                        "             korvelin --lot PATIENTS.csv [--dossier DOSSIER] [--resultats FICHIER.csv] "
                        "[VALEUR…]\n\n");
    t += QStringLiteral(
        "Sans option, KORVELIN ouvre sa fenêtre. Avec --pdf, il écrit la page du rapport imprimé dans un fichier PDF "
        "sans ouvrir de fenêtre ni demander d'affichage\u202F; chaque valeur absente prend celle de la fenêtre à son "
        "ouverture. Avec --lot, il fait de même pour chaque patient d'un fichier CSV.\n\n");
    t += QStringLiteral("Options\u202F:\n");
    t += ligne(QStringLiteral("--pdf <FICHIER>"),
               QStringLiteral("Écrit la page du rapport dans FICHIER, au format PDF\u202F; «\u202F-\u202F» l'écrit sur "
                              "la sortie standard."));
    t += ligne(QStringLiteral("--lot <PATIENTS.csv>"),
               QStringLiteral("Lit un patient par ligne d'un fichier CSV dont la première ligne nomme les colonnes "
                              "(nom, prenom, naissance, examen, sexe, frequence, qt, dans n'importe quel ordre, "
                              "séparées par «\u202F;\u202F» ou «\u202F,\u202F»)\u202F; une colonne absente prend la "
                              "valeur par défaut."));
    t += ligne(QStringLiteral("--dossier <DOSSIER>"),
               QStringLiteral("Avec --lot, écrit la page de chaque patient dans DOSSIER, sous le nom que la fenêtre "
                              "propose pour l'enregistrer."));
    t += ligne(QStringLiteral("--resultats <FICHIER.csv>"),
               QStringLiteral("Avec --lot, écrit dans FICHIER.csv les valeurs de chaque patient, son RR, ses six QTc "
                              "et sa classe, séparés par «\u202F;\u202F»\u202F; «\u202F-\u202F» les écrit sur la sortie "
                              "standard."));
    t += QStringLiteral("\nValeurs (pour --pdf, et pour les colonnes absentes d'un lot)\u202F:\n");
    t += ligne(QStringLiteral("--nom <NOM>"), QStringLiteral("Nom du patient (%1 par défaut).").arg(depart.nom));
    t += ligne(QStringLiteral("--prenom <PRENOM>"),
               QStringLiteral("Prénom du patient (%1 par défaut).").arg(depart.prenom));
    t += ligne(QStringLiteral("--naissance <DATE>"),
               QStringLiteral("Date de naissance, jj/mm/aaaa (%1 par défaut).").arg(depart.naissance));
    t += ligne(QStringLiteral("--examen <DATE>"),
               QStringLiteral("Date de l'examen, jj/mm/aaaa (aujourd'hui par défaut)."));
    t += ligne(QStringLiteral("--sexe <SEXE>"),
               QStringLiteral("Sexe\u202F: Masculin ou Féminin (%1 par défaut).").arg(depart.sexe));
    t += ligne(QStringLiteral("--frequence <N>"),
               QStringLiteral("Fréquence cardiaque en bats/min, nombre entier de %1 à %2 (%3 par défaut).")
                   .arg(kFrequenceMin)
                   .arg(kFrequenceMax)
                   .arg(depart.frequence));
    t += ligne(QStringLiteral("--qt <N>"),
               QStringLiteral("Intervalle QT maximal mesuré en ms, nombre entier de %1 à %2 à la milliseconde près, "
                              "même entre les pas de 10 des flèches de la fenêtre (%3 par défaut).")
                   .arg(kQtMin)
                   .arg(kQtMax)
                   .arg(depart.qt));
    t += QStringLiteral("\n");
    t += ligne(QStringLiteral("-h, --help"), QStringLiteral("Affiche cette aide et quitte."));
    t += ligne(QStringLiteral("-v, --version"), QStringLiteral("Affiche la version et quitte."));
    t += QStringLiteral("\nCode de retour\u202F: 0 quand tout est fait, 1 quand un fichier n'a pas pu être écrit, 2 "
                        "pour une option, une valeur ou une ligne du lot refusée.\n");
    return t;
}

QString TexteVersion()
{
    return QStringLiteral("korvelin (KORVELIN) %1\n"
                          "Copyright © %2 L'équipe KORVELIN.\n"
                          "Aucune licence n'est accordée\u202F: tous droits réservés.\n")
        .arg(QLatin1String(Coordonnees::kVersion), QLatin1String(Coordonnees::kAnneeVersion));
}

// Standard error stays for the program's own words: Qt looks for the session's runtime folder
// while it picks the window system, which the command line has already fixed, and would note
// that the folder is not set (cron, su, ssh).
QtMessageHandler gestionnairePrecedent = nullptr;

void TaireDossierDExecution(QtMsgType type, const QMessageLogContext &contexte, const QString &message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (gestionnairePrecedent)
        gestionnairePrecedent(type, contexte, message);
}

} // namespace

// True as soon as one argument is not an option of Qt's: --pdf, a misspelt option and a stray file
// name alike, so that ExecuterLigneDeCommande can refuse the bad ones in words instead of a window
// opening.
bool DemandeLigneDeCommande(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        QByteArray argument(argv[i]);
        if (argument.startsWith("--") && argument.size() > 2)
            argument.remove(0, 1); // Qt takes "--platform" for "-platform"
        if (!argument.startsWith('-') || argument.size() < 2)
            return true;
        const QByteArray nom = argument.mid(1).split('=').front();
        const auto parmi = [&nom](const auto &liste) {
            return std::any_of(std::begin(liste), std::end(liste), [&nom](const char *o) { return nom == o; });
        };
        if (parmi(kOptionsQtAvecValeur)) {
            // In "-platform xcb" the value is the next argument and is stepped over, or it would
            // be taken for a stray one; "-platform=xcb" carries its own. If the value is missing,
            // the loop simply ends.
            if (!argument.contains('='))
                ++i;
        } else if (!parmi(kOptionsQtSansValeur)) {
            return true;
        }
    }
    return false;
}

int ExecuterLigneDeCommande(int argc, char *argv[])
{
    // Nothing is shown: the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    gestionnairePrecedent = qInstallMessageHandler(TaireDossierDExecution);
    TApplication application(argc, argv); // takes Qt's own options out of argv
    qInstallMessageHandler(gestionnairePrecedent);

    // Comes after the constructor above, which has reduced argc and argv to what Qt did not take;
    // parsing earlier would report -platform as unknown.
    const Arguments a = Analyser(argc, argv);
    // Unknown options are reported before stray arguments: in "--frequense 70" the 70 ends up
    // among the strays, yet the misspelt option is the real mistake.
    if (!a.inconnues.isEmpty())
        return Refuser((a.inconnues.size() == 1 ? QStringLiteral("Option inconnue\u202F: ")
                                                 : QStringLiteral("Options inconnues\u202F: "))
                       + Liste(a.inconnues) + kSuggestion);
    if (!a.parasites.isEmpty())
        return Refuser((a.parasites.size() == 1 ? QStringLiteral("Argument inattendu\u202F: ")
                                                 : QStringLiteral("Arguments inattendus\u202F: "))
                       + Liste(a.parasites) + kSuggestion);
    if (a.faute)
        return Refuser(*a.faute + kSuggestion);
    // Answered before the windows are built, as it needs none of them; --help has to wait for
    // their default values.
    if (a.a("version")) {
        Ecrire(stdout, TexteVersion());
        return kCodeFait;
    }

    // An error in a handler would open the error box; here it goes to standard error.
    static std::optional<QString> erreur;
    // Static so that the captureless handler below can reach it, and cleared because it keeps its
    // value between calls.
    erreur.reset();
    // Has to follow the application's constructor, which installs the error box as the reporter.
    // The first error is kept, since later ones may just follow from it.
    DefinirRapportErreur([](const std::exception &e) {
        if (!erreur)
            erreur = TexteErreur(e);
    });

    // Only what the page needs: the main window, whose handlers compute it, and the report.
    CreerLesFichesDuRapport();
    // Declared after the application, so the windows are destroyed before it on each return from
    // here on.
    const auto fin = qScopeGuard([] { DetruireLesFiches(); });
    TForm1 &fiche = *Form1;
    Patient patient = PatientDeLaFenetre(fiche);
    if (a.a("help")) {
        Ecrire(stdout, TexteAide(patient));
        return kCodeFait;
    }

    const bool page = a.a("pdf"), lot = a.a("lot");
    if (page && lot)
        return Refuser(QStringLiteral("Les options --pdf et --lot ne vont pas ensemble") + kSuggestion);
    if (!page && !lot)
        return Refuser(QStringLiteral("Rien à écrire\u202F: il faut --pdf FICHIER ou --lot PATIENTS.csv") + kSuggestion);
    for (const char *option : {"dossier", "resultats"})
        if (a.a(option) && !lot)
            return Refuser(QStringLiteral("L'option --%1 ne sert qu'avec --lot").arg(QLatin1String(option)) + kSuggestion);
    if (lot && !a.a("dossier") && !a.a("resultats"))
        return Refuser(QStringLiteral("Avec --lot, il faut --dossier DOSSIER, --resultats FICHIER.csv ou les deux")
                       + kSuggestion);

    // The options bear the names of the data themselves. The first value LireDonnee refuses ends
    // the run with code 2, before a page or a batch is started.
    for (Donnee donnee : kDonnees) {
        const QByteArray nom = NomDonnee(donnee).toLatin1();
        if (a.a(nom.constData()))
            if (const auto refus = LireDonnee(patient, donnee, a.valeur(nom.constData())))
                return Refuser(*refus + QStringLiteral(" (option --%1)").arg(QLatin1String(nom)));
    }

    if (lot) {
        CommandeLot commande{a.valeur("lot"), std::nullopt, std::nullopt, patient};
        if (a.a("dossier"))
            commande.dossier = a.valeur("dossier");
        if (a.a("resultats"))
            commande.resultats = a.valeur("resultats");
        return ExecuterLot(commande);
    }

    // Errors can arrive in two ways: reported by a handler into `erreur`, or thrown to the catch
    // below. If filling the fields already failed, Valider is skipped.
    try {
        // As the user would fill the window: every field first, then Valider, which the
        // window's first showing runs.
        RemplirLaFenetre(fiche, patient);
        if (!erreur)
            fiche.XiButton5Click();
    } catch (const std::exception &e) {
        erreur = TexteErreur(e);
    }
    if (erreur)
        return Refuser(*erreur);

    // Copies the computed texts and the chart from the window, so it must come after Valider and
    // before PagePdf.
    fiche.RemplirLeRapport();
    const QByteArray pdf = QuickReportImage->PagePdf();
    const QByteArray chemin = a.valeur("pdf");
    if (chemin == "-") {
        // The flush is tested too, because a full disk or a closed pipe may show only when the
        // buffered bytes are really written.
        if (std::fwrite(pdf.constData(), 1, size_t(pdf.size()), stdout) != size_t(pdf.size()) || std::fflush(stdout) != 0) {
            Ecrire(stderr, MessageErreur(QStringLiteral("Le rapport n'a pas pu être écrit sur la sortie standard")) + u'\n');
            return kCodeEcriture;
        }
        return kCodeFait;
    }
    // `echec` holds the reason, or nothing on success. An empty page counts as a failure, and
    // EcrireSurement is then not called.
    const std::optional<QString> echec =
        pdf.isEmpty() ? std::optional(QStringLiteral("la page n'a pas pu être produite")) : EcrireSurement(chemin, pdf);
    if (echec) {
        Ecrire(stderr, MessageErreur(EchecEnregistrement(chemin, *echec)) + u'\n');
        return kCodeEcriture;
    }
    return kCodeFait;
}
