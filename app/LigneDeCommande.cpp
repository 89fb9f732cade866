#include "LigneDeCommande.h"

#include "Application.h"
#include "Dialogues.h"
#include "Gestionnaire.h"
#include "Impression.h"
#include "Korvelin.h"
#include "Principal.h"
#include "TFlatComboBox.h"
#include "TFlatEdit.h"
#include "TFlatMaskEdit.h"
#include "TFlatSpinEditInteger.h"
#include "TextesValeurs.h"

#include <QCommandLineParser>
#include <QScopeGuard>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <optional>

namespace {

constexpr int kCodeFait = 0;
constexpr int kCodeEcriture = 1;  // the file could not be written
constexpr int kCodeArguments = 2; // a bad option or value

// The options that ask for the command line; Qt's own (-platform, -style...) do not.
const QStringList kNomsOptions{QStringLiteral("pdf"),       QStringLiteral("nom"),    QStringLiteral("prenom"),
                               QStringLiteral("naissance"), QStringLiteral("examen"), QStringLiteral("sexe"),
                               QStringLiteral("frequence"), QStringLiteral("qt"),     QStringLiteral("help"),
                               QStringLiteral("help-all"),  QStringLiteral("version")};

void Ecrire(std::FILE *flux, const QString &texte)
{
    const QByteArray octets = texte.toUtf8();
    std::fwrite(octets.constData(), 1, size_t(octets.size()), flux);
}

// A bad value, said as the error report says it, on standard error.
int Refuser(const QString &message)
{
    Ecrire(stderr, MessageErreur(message) + u'\n');
    return kCodeArguments;
}

QString Chiffres(const QString &texte)
{
    QString chiffres;
    for (QChar c : texte)
        if (c.isDigit())
            chiffres += c;
    return chiffres;
}

// Puts a date into a masked date field as typing it would; the field's own text is then the
// one the report prints. A date the field cannot hold whole is refused.
std::optional<QString> PoserDate(TFlatMaskEdit &champ, const QString &date, const QString &option)
{
    champ.setText(date);
    if (champ.firstInvalidPosition() >= 0 || Chiffres(champ.Text()) != Chiffres(date)
        || date.size() != champ.Text().size())
        return QStringLiteral("« %1 » n'est pas une date jj/mm/aaaa complète (option --%2)").arg(date, option);
    return std::nullopt;
}

// A whole number for a spin field, read as the window reads it and within the field's range.
std::optional<QString> PoserEntier(TFlatSpinEditInteger &champ, const QString &texte, const QString &quoi,
                                   const QString &option)
{
    const int valeur = EntierDuTexte(texte); // the program's own conversion error
    if (valeur < champ.MinValue() || valeur > champ.MaxValue())
        return QStringLiteral("%1 doit être comprise entre %2 et %3 (option --%4)")
            .arg(quoi)
            .arg(champ.MinValue())
            .arg(champ.MaxValue())
            .arg(option);
    champ.setText(texte);
    return std::nullopt;
}

} // namespace

bool DemandeLigneDeCommande(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("-h") || argument == QLatin1String("-v"))
            return true;
        if (!argument.startsWith(QLatin1String("--")))
            continue;
        argument = argument.mid(2).section(u'=', 0, 0);
        if (kNomsOptions.contains(argument))
            return true;
    }
    return false;
}

int ExecuterLigneDeCommande(int argc, char *argv[])
{
    // Nothing is shown: the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);

    QCommandLineParser analyse;
    analyse.setApplicationDescription(
        QStringLiteral("KORVELIN calcule l'intervalle QT corrigé. Avec --pdf, il écrit la page du rapport imprimé "
                       "dans un fichier PDF sans ouvrir de fenêtre ; chaque valeur absente prend celle de la fenêtre "
                       "à son ouverture."));
    const QCommandLineOption aide({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Affiche cette aide et quitte."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Affiche la version et quitte."));
    const QCommandLineOption pdf(QStringLiteral("pdf"),
                                 QStringLiteral("Écrit la page du rapport dans FICHIER, au format PDF."),
                                 QStringLiteral("FICHIER"));
    const QCommandLineOption nom(QStringLiteral("nom"), QStringLiteral("Nom du patient (INTERVALLE par défaut)."),
                                 QStringLiteral("NOM"));
    const QCommandLineOption prenom(QStringLiteral("prenom"),
                                    QStringLiteral("Prénom du patient (Lorvane par défaut)."), QStringLiteral("PRENOM"));
    const QCommandLineOption naissance(QStringLiteral("naissance"),
                                       QStringLiteral("Date de naissance, jj/mm/aaaa (14/04/1974 par défaut)."),
                                       QStringLiteral("DATE"));
    const QCommandLineOption examen(QStringLiteral("examen"),
                                    QStringLiteral("Date de l'examen, jj/mm/aaaa (aujourd'hui par défaut)."),
                                    QStringLiteral("DATE"));
    const QCommandLineOption sexe(QStringLiteral("sexe"),
                                  QStringLiteral("Sexe : Masculin ou Féminin (Masculin par défaut)."),
                                  QStringLiteral("SEXE"));
    const QCommandLineOption frequence(QStringLiteral("frequence"),
                                       QStringLiteral("Fréquence cardiaque en bats/min (65 par défaut)."),
                                       QStringLiteral("N"));
    const QCommandLineOption qt(QStringLiteral("qt"),
                                QStringLiteral("Intervalle QT maximal mesuré en ms (400 par défaut)."),
                                QStringLiteral("N"));
    for (const QCommandLineOption &option : {aide, version, pdf, nom, prenom, naissance, examen, sexe, frequence, qt})
        analyse.addOption(option);

    const QString suggestion = QStringLiteral(" (korvelin --help donne la liste des options)");
    if (!analyse.parse(QCoreApplication::arguments()))
        return Refuser(analyse.errorText() + suggestion);
    if (analyse.isSet(aide)) {
        Ecrire(stdout, analyse.helpText());
        return kCodeFait;
    }
    if (analyse.isSet(version)) {
        Ecrire(stdout, kTitreApplication + u'\n');
        return kCodeFait;
    }
    if (!analyse.positionalArguments().isEmpty())
        return Refuser(QStringLiteral("Argument inattendu : « %1 »").arg(analyse.positionalArguments().first())
                       + suggestion);
    if (!analyse.isSet(pdf))
        return Refuser(QStringLiteral("Le fichier à écrire manque : --pdf FICHIER") + suggestion);

    // An error in a handler would open the error box; here it goes to standard error.
    static std::optional<QString> erreur;
    erreur.reset();
    DefinirRapportErreur([](const std::exception &e) {
        if (!erreur)
            erreur = TexteErreur(e);
    });

    CreerLesFiches();
    const auto fin = qScopeGuard([] { DetruireLesFiches(); });
    TForm1 &fiche = *Form1;
    try {
        // As the user would fill the window: every field first, then Valider, which the
        // window's first showing runs.
        if (analyse.isSet(nom))
            fiche.EditNOM->setText(analyse.value(nom));
        if (analyse.isSet(prenom))
            fiche.EditPRENOM->setText(analyse.value(prenom));
        if (analyse.isSet(naissance))
            if (const auto refus = PoserDate(*fiche.EditNAISSANCE, analyse.value(naissance), naissance.names().first()))
                return Refuser(*refus);
        if (analyse.isSet(examen))
            if (const auto refus = PoserDate(*fiche.EditEXAMEN, analyse.value(examen), examen.names().first()))
                return Refuser(*refus);
        if (analyse.isSet(sexe)) {
            const int index = fiche.COMBOSEX->findText(analyse.value(sexe), Qt::MatchFixedString);
            if (index < 0)
                return Refuser(QStringLiteral("« %1 » n'est pas un sexe de la liste : Masculin ou Féminin (option --sexe)")
                                   .arg(analyse.value(sexe)));
            fiche.COMBOSEX->setItemIndex(index);
        }
        if (analyse.isSet(frequence))
            if (const auto refus = PoserEntier(*fiche.EDITFREQUENCE, analyse.value(frequence),
                                               QStringLiteral("La fréquence cardiaque"), frequence.names().first()))
                return Refuser(*refus);
        if (analyse.isSet(qt))
            if (const auto refus = PoserEntier(*fiche.EDITMAXIMAL, analyse.value(qt),
                                               QStringLiteral("L'intervalle QT maximal mesuré"), qt.names().first()))
                return Refuser(*refus);
        if (erreur)
            return Refuser(*erreur);
        fiche.XiButton5Click();
    } catch (const std::exception &e) {
        return Refuser(TexteErreur(e));
    }

    fiche.RemplirLeRapport();
    QString echec;
    if (!QuickReportImage->EnregistrerPdf(analyse.value(pdf), &echec)) {
        Ecrire(stderr, MessageErreur(echec) + u'\n');
        return kCodeEcriture;
    }
    return kCodeFait;
}
