/*
 * Turns bytes from outside the window, such as the cells of a batch row, into checked patient
 * values, and carries those values into and out of the main form. LireDonnee handles one field at
 * a time: it either stores the value in the form the window uses or returns a French reason and
 * leaves the patient as it was. RemplirLaFenetre then puts a whole patient into the form's
 * controls, and PatientDeLaFenetre goes the other way. The column names used to recognise a header
 * are the same ones quoted in messages, and the PDF's name is built from the patient's texts.
 */
#include "Patient.h"

#include "EcritureSure.h"
#include "Principal.h"
#include "TFlatComboBox.h"
#include "TFlatEdit.h"
#include "TFlatMaskEdit.h"
#include "TFlatSpinEditInteger.h"
#include "TextesValeurs.h"

#include <QUtf8StringView>
#include <QStringList>

#include <algorithm>
#include <climits>

namespace {

// LireDonnee compares without regard to case but stores the spelling held here, so "masculin"
// becomes "Masculin".
const QString kSexes[] = {QStringLiteral("Masculin"), QStringLiteral("F\u00e9minin")};

bool EstChiffre(QChar c)
{
    // QChar::isDigit would also accept the digits of other scripts; only ASCII ones pass here.
    return c >= u'0' && c <= u'9';
}

// A decimal whole number, with an optional sign: the window's fields hold nothing else.
// Nothing when the text is not one; a value beyond int clamps, so that it reads as out of range.
std::optional<int> EntierDecimal(QByteArrayView texte)
{
    qsizetype i = 0;
    const bool negatif = texte.startsWith('-');
    if (negatif || texte.startsWith('+'))
        i = 1;
    // Refuses an empty text as well as a sign standing alone.
    if (i == texte.size())
        return std::nullopt;
    qint64 valeur = 0;
    for (; i < texte.size(); ++i) {
        if (texte[i] < '0' || texte[i] > '9')
            return std::nullopt;
        // Capping at 2^40 on each turn keeps the next multiplication by ten far from overflowing
        // qint64, however long the text. The cap lies above INT_MAX, so "99999999999" still ends
        // up clamped to 2147483647 below.
        valeur = std::min<qint64>(valeur * 10 + (texte[i] - '0'), qint64(1) << 40);
    }
    return int(std::clamp<qint64>(negatif ? -valeur : valeur, INT_MIN, INT_MAX));
}

} // namespace

QString Guillemets(const QString &texte)
{
    // U+202F is a narrow no-break space: it keeps each guillemet on the same line as the text it
    // encloses.
    return QStringLiteral("«\u202F%1\u202F»").arg(texte);
}

QString NomDonnee(Donnee donnee)
{
    switch (donnee) {
    case Donnee::Nom: return QStringLiteral("nom");
    case Donnee::Prenom: return QStringLiteral("prenom");
    case Donnee::Naissance: return QStringLiteral("naissance");
    case Donnee::Examen: return QStringLiteral("examen");
    case Donnee::Sexe: return QStringLiteral("sexe");
    case Donnee::Frequence: return QStringLiteral("frequence");
    case Donnee::Qt: return QStringLiteral("qt");
    }
    return {};
}

std::optional<Donnee> DonneeNommee(QStringView nom)
{
    // Case is ignored but accents are not: "QT" finds the qt column, while "prénom" finds nothing.
    // Spaces count too, so the caller trims the name first.
    for (Donnee d : kDonnees)
        if (nom.compare(NomDonnee(d), Qt::CaseInsensitive) == 0)
            return d;
    return std::nullopt;
}

std::optional<QString> LireDonnee(Patient &patient, Donnee donnee, QByteArrayView octets)
{
    const auto cite = [octets] { return Guillemets(TexteLisible(octets)); };
    // The numbers first, from their bytes: they need no text.
    if (donnee == Donnee::Frequence || donnee == Donnee::Qt) {
        const std::optional<int> valeur = EntierDecimal(octets);
        if (!valeur)
            return cite() + QStringLiteral(" n'est pas un nombre entier écrit en chiffres décimaux");
        const bool frequence = donnee == Donnee::Frequence;
        const int min = frequence ? kFrequenceMin : kQtMin, max = frequence ? kFrequenceMax : kQtMax;
        // Both bounds are accepted values. The arg() calls apply to the literal alone, before
        // cite() is prepended, so a "%1" inside the quoted input is never taken for a placeholder.
        if (*valeur < min || *valeur > max)
            return cite()
                   + (frequence ? QStringLiteral(" est hors limites\u202F: la fréquence cardiaque doit être comprise "
                                                 "entre %1 et %2")
                                : QStringLiteral(" est hors limites\u202F: l'intervalle QT maximal mesuré doit être "
                                                 "compris entre %1 et %2"))
                         .arg(min)
                         .arg(max);
        (frequence ? patient.frequence : patient.qt) = *valeur;
        return std::nullopt;
    }
    // Checked before the conversion because fromUtf8 would replace bad bytes with U+FFFD instead
    // of failing, and the altered text would then be stored.
    if (!QUtf8StringView(octets.data(), octets.size()).isValidUtf8())
        return cite() + QStringLiteral(" n'est pas un texte UTF-8");
    const QString texte = QString::fromUtf8(octets);
    // A control character cannot be typed into a field and would print as nothing.
    for (QChar c : texte)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.category() == QChar::Other_Control))
            return cite() + QStringLiteral(" contient un caractère invisible");

    switch (donnee) {
    case Donnee::Nom: patient.nom = capitals(texte); return std::nullopt;
    case Donnee::Prenom: patient.prenom = texte; return std::nullopt;
    case Donnee::Naissance:
    case Donnee::Examen: {
        // Every digit of the field's mask, the separators typed as '/' or as the regional one.
        const QChar separateur = Reglages().SeparateurDate;
        // The length test comes first and guards the indexing: positions 2 and 5 must hold
        // separators, the eight others digits. An empty text is therefore refused, whereas an
        // empty name is accepted.
        bool complete = texte.size() == 10;
        for (qsizetype i = 0; complete && i < texte.size(); ++i)
            complete = (i == 2 || i == 5) ? texte.at(i) == u'/' || texte.at(i) == separateur : EstChiffre(texte.at(i));
        if (!complete)
            return cite() + QStringLiteral(" n'est pas une date jj/mm/aaaa complète");
        QString date = texte;
        // Both spellings are stored alike: with '.' as the regional separator, "03/04/2025"
        // becomes "03.04.2025".
        date[2] = date[5] = separateur;
        (donnee == Donnee::Naissance ? patient.naissance : patient.examen) = std::move(date);
        return std::nullopt;
    }
    case Donnee::Sexe:
        for (const QString &sexe : kSexes)
            if (texte.compare(sexe, Qt::CaseInsensitive) == 0) {
                patient.sexe = sexe;
                return std::nullopt;
            }
        return cite() + QStringLiteral(" n'est pas un sexe de la liste\u202F: %1 ou %2").arg(kSexes[0], kSexes[1]);
    case Donnee::Frequence:
    case Donnee::Qt: break; // read above
    }
    return std::nullopt;
}

Patient PatientDeLaFenetre(const TForm1 &fiche)
{
    // The initialisers are matched to Patient's fields by position, so their order must follow the
    // order of declaration.
    return Patient{fiche.EditNOM->Text(),       fiche.EditPRENOM->Text(),
                   fiche.EditNAISSANCE->Text(), fiche.EditEXAMEN->Text(),
                   fiche.COMBOSEX->Text(),      EntierDuTexte(fiche.EDITFREQUENCE->Text()),
                   EntierDuTexte(fiche.EDITMAXIMAL->Text())};
}

void RemplirLaFenetre(TForm1 &fiche, const Patient &patient)
{
    fiche.EditNOM->setText(patient.nom);
    fiche.EditPRENOM->setText(patient.prenom);
    fiche.EditNAISSANCE->setText(patient.naissance);
    fiche.EditEXAMEN->setText(patient.examen);
    // An exact match is case-sensitive, so it relies on the listed spelling that LireDonnee
    // stores.
    fiche.COMBOSEX->setItemIndex(fiche.COMBOSEX->findText(patient.sexe, Qt::MatchExactly));
    // The numbers as the window writes them: "80", never "080" or "+80".
    fiche.EDITFREQUENCE->setText(QString::number(patient.frequence));
    fiche.EDITMAXIMAL->setText(QString::number(patient.qt));
}

QString NomDuRapportPdf(const QString &nom, const QString &prenom, const QString &examen)
{
    // Blank parts are dropped before joining, so a missing first name leaves no double space. When
    // all three are blank, a fixed name stands in.
    QStringList morceaux;
    for (const QString &texte : {nom, prenom, examen})
        if (!texte.trimmed().isEmpty())
            morceaux << texte.trimmed();
    QString fichier = morceaux.isEmpty() ? QStringLiteral("Rapport QTc") : morceaux.join(u' ');
#ifdef Q_OS_WIN
    // Nor can a Windows name hold a quote, <, >, |, ? or *: a file so named could not be written.
    const QString interdits = QStringLiteral("/\\:\"<>|?*");
#else
    const QString interdits = QStringLiteral("/\\:");
#endif
    // A date's '/' would otherwise be read as a folder separator once the name is appended to a
    // path: "03/04/2025" becomes "03-04-2025".
    for (QChar &c : fichier)
        if (interdits.contains(c) || c.category() == QChar::Other_Control)
            c = u'-';
    // NomUnique in the batch code removes exactly four characters to insert its " (2)", so the
    // extension must keep that length.
    return fichier + QStringLiteral(".pdf");
}
