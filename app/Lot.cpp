#include "Lot.h"

#include "CalculQT.h"
#include "Dialogues.h"
#include "EcritureSure.h"
#include "Impression.h"
#include "Korvelin.h"
#include "Principal.h"
#include "TextesValeurs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr int kCodeFait = 0;
constexpr int kCodeEcriture = 1;
constexpr int kCodeRefus = 2;
constexpr qint64 kIntervalleProgresMs = 100; // the progress line is rewritten at most so often

const QByteArray kColonnesResultats = "nom;prenom;naissance;examen;sexe;frequence;qt;rr;bazett;fridericia;hodges;"
                                      "karjalainen;rautaharju;sagie;classe\n";

// Standard error, with the progress line cleared before each message when one is shown.
class Sortie
{
public:
    explicit Sortie(qsizetype total)
        : m_total(total)
#ifdef Q_OS_WIN
        , m_terminal(::_isatty(_fileno(stderr)) != 0)
#else
        , m_terminal(::isatty(STDERR_FILENO) == 1)
#endif
    {
        m_chrono.start();
    }
    void message(const QString &texte)
    {
        effacer();
        const QByteArray octets = (MessageErreur(texte) + u'\n').toUtf8();
        std::fwrite(octets.constData(), 1, size_t(octets.size()), stderr);
    }
    void progres(qsizetype faits)
    {
        if (!m_terminal || (faits < m_total && m_chrono.elapsed() < m_dernier + kIntervalleProgresMs))
            return;
        m_dernier = m_chrono.elapsed();
        const QByteArray ligne = QStringLiteral("\r%1/%2 patients").arg(faits).arg(m_total).toUtf8();
        std::fwrite(ligne.constData(), 1, size_t(ligne.size()), stderr);
        std::fflush(stderr);
        m_affiche = true;
    }
    void effacer()
    {
        if (m_affiche)
            std::fputs("\r\033[K", stderr);
        m_affiche = false;
    }

private:
    qsizetype m_total;
    bool m_terminal;
    bool m_affiche = false;
    QElapsedTimer m_chrono;
    qint64 m_dernier = -kIntervalleProgresMs;
};

std::optional<QString> LireFichier(const QByteArray &chemin, QByteArray &contenu)
{
#ifdef Q_OS_WIN
    // Windows' names are UTF-16: the bytes given are UTF-8.
    QFile fichier(QString::fromUtf8(chemin));
    if (QFileInfo(fichier).isDir())
        return QStringLiteral("c'est un dossier");
    if (!fichier.exists())
        return QStringLiteral("le fichier n'existe pas");
    if (!fichier.open(QIODevice::ReadOnly))
        return fichier.errorString();
#else
    const int fd = ::open(chemin.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? QStringLiteral("le fichier n'existe pas") : RaisonSysteme(errno);
    QFile fichier;
    if (!fichier.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fichier.errorString();
    }
    struct stat etat
    {
    };
    if (::fstat(fd, &etat) == 0 && S_ISDIR(etat.st_mode))
        return QStringLiteral("c'est un dossier");
#endif
    contenu = fichier.readAll();
    if (fichier.error() != QFileDevice::NoError)
        return fichier.errorString();
    return std::nullopt;
}

bool EcrireSortieStandard(QByteArrayView octets)
{
    return std::fwrite(octets.data(), 1, size_t(octets.size()), stdout) == size_t(octets.size())
           && std::fflush(stdout) == 0;
}

// Appends a field to a table separated by ';'. A text of ASCII without a quote, a separator or a
// line end, as numbers and most names are, is copied as it is, without a conversion of its own.
void AjouterChamp(QByteArray &table, QStringView texte)
{
    const auto simple = [](QChar c) {
        return c.unicode() < 0x80 && c != u';' && c != u'"' && c != u'\n' && c != u'\r';
    };
    if (std::all_of(texte.begin(), texte.end(), simple)) {
        const qsizetype debut = table.size();
        table.resize(debut + texte.size());
        char *o = table.data() + debut;
        for (QChar c : texte)
            *o++ = char(c.unicode());
        return;
    }
    table += ChampCsv(texte.toString(), ';');
}

// The results table, a line for each patient: the inputs, then what the window computes from
// them. RR depends on the heart rate alone: its text is made once for each rate.
class TableResultats
{
public:
    explicit TableResultats(qsizetype lignes)
    {
        constexpr qsizetype kOctetsParLigne = 160; // a row of results with its names
        m_table.reserve(kColonnesResultats.size() + lignes * kOctetsParLigne);
        m_table = kColonnesResultats;
    }
    const QByteArray &octets() const { return m_table; }

    void ajouter(const Patient &p)
    {
        ResultatsQT r;
        CalculerQTc(r, p.frequence, p.qt);
        const std::optional<ClasseQT> classe = ClasserQT(r.QTcFridericia, p.sexe.toStdString());
        for (const QString *texte : {&p.nom, &p.prenom, &p.naissance, &p.examen, &p.sexe}) {
            AjouterChamp(m_table, *texte);
            m_table += ';';
        }
        m_table += QByteArray::number(p.frequence);
        m_table += ';';
        m_table += QByteArray::number(p.qt);
        m_table += ';';
        QByteArray &rr = m_textesRR[std::size_t(p.frequence)];
        if (rr.isEmpty())
            rr = ChampCsv(TexteValeur(r.IntervalleRR), ';');
        m_table += rr;
        for (double valeur : {r.QTcBazett, r.QTcFridericia, r.QTcHodges, r.QTcKarjalainen, r.QTcRautaharju, r.QTcSagie}) {
            m_table += ';';
            AjouterChamp(m_table, TexteValeur(valeur));
        }
        m_table += ';';
        if (classe)
            m_table += TitreClasse(*classe);
        m_table += '\n';
    }

private:
    QByteArray m_table;
    std::array<QByteArray, kFrequenceMax + 1> m_textesRR;
};

// The name of a row's file, made unique among the batch's: "NOM Prénom 03-04-2025 (2).pdf".
QByteArray NomUnique(const Patient &p, QSet<QByteArray> &pris)
{
    const QString nom = NomDuRapportPdf(p.nom, p.prenom, p.examen);
    QByteArray fichier = QFile::encodeName(nom);
    const QString racine = nom.chopped(4); // without ".pdf"
    for (int n = 2; pris.contains(fichier); ++n)
        fichier = QFile::encodeName(QStringLiteral("%1 (%2).pdf").arg(racine).arg(n));
    pris.insert(fichier);
    return fichier;
}

} // namespace

LecteurCsv::LecteurCsv(QByteArrayView contenu)
    : m_texte(contenu)
{
    if (m_texte.startsWith("\xEF\xBB\xBF"))
        m_position = 3;
    bool cite = false;
    for (qsizetype i = m_position; i < m_texte.size(); ++i) {
        const char c = m_texte[i];
        if (c == '"')
            cite = !cite;
        else if (!cite && c == '\n')
            break;
        else if (!cite && (c == ';' || c == ',')) {
            m_separateur = c;
            break;
        }
    }
}

bool LecteurCsv::suivant(EnregistrementCsv &e)
{
    const qsizetype n = m_texte.size();
    if (m_position >= n)
        return false;
    e.ligne = m_ligne;
    e.champs.clear();
    e.erreur.reset();
    const auto finDeLigne = [&](qsizetype i) {
        return m_texte[i] == '\n' || (m_texte[i] == '\r' && i + 1 < n && m_texte[i + 1] == '\n');
    };
    QByteArray champ;
    for (;;) {
        if (m_position < n && m_texte[m_position] == '"') {
            ++m_position;
            bool ferme = false;
            while (m_position < n) {
                const char c = m_texte[m_position];
                if (c == '"') {
                    if (m_position + 1 < n && m_texte[m_position + 1] == '"') {
                        champ += '"';
                        m_position += 2;
                        continue;
                    }
                    ++m_position;
                    ferme = true;
                    break;
                }
                if (c == '\n')
                    ++m_ligne;
                champ += c;
                ++m_position;
            }
            if (!ferme && !e.erreur)
                e.erreur = QStringLiteral("un guillemet ouvert n'est jamais fermé");
            const qsizetype apres = m_position;
            while (m_position < n && m_texte[m_position] != m_separateur && !finDeLigne(m_position))
                ++m_position;
            if (m_position > apres && !e.erreur)
                e.erreur = QStringLiteral("du texte suit le guillemet fermant d'un champ");
        } else {
            const qsizetype debut = m_position;
            while (m_position < n && m_texte[m_position] != m_separateur && !finDeLigne(m_position))
                ++m_position;
            // The file stays in memory for the whole batch: an unquoted field is a view of it.
            champ = QByteArray::fromRawData(m_texte.data() + debut, m_position - debut);
        }
        e.champs.append(champ);
        champ.clear();
        if (m_position >= n)
            return true;
        if (m_texte[m_position] == m_separateur) {
            ++m_position;
            continue;
        }
        m_position += m_texte[m_position] == '\r' ? 2 : 1;
        ++m_ligne;
        return true;
    }
}

QByteArray ChampCsv(const QString &texte, char separateur)
{
    QByteArray octets = texte.toUtf8();
    if (std::none_of(octets.cbegin(), octets.cend(),
                     [separateur](char c) { return c == separateur || c == '"' || c == '\n' || c == '\r'; }))
        return octets;
    octets.replace("\"", "\"\"");
    return '"' + octets + '"';
}

int ExecuterLot(const CommandeLot &commande)
{
    const QString nomLot = Guillemets(TexteLisible(commande.lot));
    QByteArray contenu;
    if (const auto echec = LireFichier(commande.lot, contenu)) {
        Sortie(0).message(QStringLiteral("Le fichier %1 n'a pas pu être lu\u202F: %2").arg(nomLot, *echec));
        return kCodeRefus;
    }

    LecteurCsv lecteur(contenu);
    EnregistrementCsv entete;
    std::vector<Donnee> colonnes;
    if (!lecteur.suivant(entete)) {
        Sortie(0).message(QStringLiteral("Le fichier %1 est vide\u202F: il lui faut au moins la ligne des noms de "
                                         "colonnes")
                              .arg(nomLot));
        return kCodeRefus;
    }
    for (const QByteArray &nom : std::as_const(entete.champs)) {
        const std::optional<Donnee> donnee = DonneeNommee(QString::fromUtf8(nom).trimmed());
        QString refus;
        if (!donnee)
            refus = QStringLiteral("colonne inconnue %1 (colonnes possibles\u202F: nom, prenom, naissance, examen, "
                                   "sexe, frequence, qt)")
                        .arg(Guillemets(TexteLisible(nom)));
        else if (std::find(colonnes.begin(), colonnes.end(), *donnee) != colonnes.end())
            refus = QStringLiteral("la colonne %1 est nommée deux fois").arg(Guillemets(NomDonnee(*donnee)));
        if (!refus.isEmpty()) {
            Sortie(0).message(QStringLiteral("%1, ligne 1\u202F: %2").arg(nomLot, refus));
            return kCodeRefus;
        }
        colonnes.push_back(*donnee);
    }

    std::vector<EnregistrementCsv> lignes;
    for (EnregistrementCsv e; lecteur.suivant(e);)
        if (!(e.champs.size() == 1 && e.champs.front().isEmpty() && !e.erreur)) // a blank line
            lignes.push_back(e);

    if (commande.dossier) {
#ifdef Q_OS_WIN
        const QFileInfo info(QString::fromUtf8(*commande.dossier));
        const bool existe = info.exists();
        if (!existe || !info.isDir()) {
#else
        struct stat etat
        {
        };
        const bool existe = ::stat(commande.dossier->constData(), &etat) == 0;
        if ((existe && !S_ISDIR(etat.st_mode)) || (!existe && (errno == ENOENT || errno == ENOTDIR))) {
#endif
            Sortie(0).message(QStringLiteral("Le dossier %1 %2")
                                  .arg(Guillemets(TexteLisible(*commande.dossier)),
                                       existe ? QStringLiteral("n'est pas un dossier") : QStringLiteral("n'existe pas")));
            return kCodeEcriture;
        }
    }

    Sortie sortie(qsizetype(lignes.size()));
    TForm1 *fiche = commande.dossier ? Form1 : nullptr;
    QSet<QByteArray> pris;
    TableResultats table(commande.resultats ? qsizetype(lignes.size()) : 0);
    bool refus = false, echecEcriture = false;
    qsizetype faits = 0;
    for (const EnregistrementCsv &e : lignes) {
        const auto signaler = [&](const QString &raison) {
            sortie.message(QStringLiteral("%1, ligne %2\u202F: %3").arg(nomLot).arg(e.ligne).arg(raison));
        };
        sortie.progres(faits++);
        Patient patient = commande.defaut;
        std::optional<QString> raison = e.erreur;
        if (!raison && e.champs.size() != qsizetype(colonnes.size()))
            raison = QStringLiteral("%1 champ%2 là où la ligne des noms de colonnes en a %3")
                         .arg(e.champs.size())
                         .arg(e.champs.size() > 1 ? QStringLiteral("s") : QString())
                         .arg(colonnes.size());
        for (qsizetype i = 0; !raison && i < e.champs.size(); ++i)
            if (const auto r = LireDonnee(patient, colonnes[std::size_t(i)], e.champs.at(i)))
                raison = *r + QStringLiteral(" (colonne %1)").arg(NomDonnee(colonnes[std::size_t(i)]));
        if (raison) {
            signaler(*raison);
            refus = true;
            continue;
        }

        if (fiche) {
            const QByteArray chemin = *commande.dossier + '/' + NomUnique(patient, pris);
            try {
                RemplirLaFenetre(*fiche, patient);
                fiche->XiButton5Click();
                fiche->RemplirLeRapport();
            } catch (const std::exception &erreur) {
                signaler(TexteErreur(erreur));
                refus = true;
                continue;
            }
            const QByteArray page = QuickReportImage->PagePdf();
            const std::optional<QString> echec = page.isEmpty()
                                                     ? std::optional(QStringLiteral("la page n'a pas pu être produite"))
                                                     : EcrireSurement(chemin, page);
            if (echec) {
                signaler(EchecEnregistrement(chemin, *echec));
                echecEcriture = true;
                continue;
            }
        }
        if (commande.resultats)
            table.ajouter(patient);
    }
    sortie.progres(faits);
    sortie.effacer();

    if (commande.resultats) {
        if (*commande.resultats == "-") {
            if (!EcrireSortieStandard(table.octets())) {
                sortie.message(QStringLiteral("Les résultats n'ont pas pu être écrits sur la sortie standard"));
                echecEcriture = true;
            }
        } else if (const auto echec = EcrireSurement(*commande.resultats, table.octets())) {
            sortie.message(QStringLiteral("Les résultats n'ont pas pu être enregistrés dans %1\u202F: %2")
                               .arg(Guillemets(TexteLisible(*commande.resultats)), *echec));
            echecEcriture = true;
        }
    }
    if (refus)
        return kCodeRefus;
    return echecEcriture ? kCodeEcriture : kCodeFait;
}
