#include "ServeurCups.h"

#include "BibliothequeCups.h"

#include <array>
#include <memory>

namespace {

// libcups waits for an answer in slices of this length, asking between two slices whether to
// go on; the deadline is thus kept within a quarter of a second.
constexpr double kTrancheAttenteS = 0.25;
// Any address family: the server may be a local socket, or reached over IPv4 or IPv6.
constexpr int kToutesFamilles = 0;
constexpr int kDelaiAnnulationMs = 5000;
constexpr auto kA4 = "iso_a4_210x297mm";
constexpr int kPortrait = 3;     // IPP orientation-requested "portrait"
constexpr int kEtatArrete = 5;   // IPP printer-state "stopped"
constexpr int kTravailAnnule = 7; // IPP job-state "canceled"; 8 is "aborted", 9 "completed"
constexpr int kTravailAbandonne = 8;

// The library's functions; only called once `charger()` has found them.
const BibliothequeCups &cups()
{
    return *BibliothequeCups::charger();
}

struct Attente
{
    QDeadlineTimer limite;
    const std::atomic_bool *abandon;
};

int continuerAttente(http_t *, void *donnees)
{
    const auto *attente = static_cast<const Attente *>(donnees);
    return !attente->abandon->load() && !attente->limite.hasExpired();
}

struct FermerConnexion
{
    void operator()(http_t *http) const { cups().httpClose(http); }
};
using Connexion = std::unique_ptr<http_t, FermerConnexion>;
struct LibererIpp
{
    void operator()(ipp_t *ipp) const { cups().ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, LibererIpp>;

QString derniereErreur()
{
    return QString::fromUtf8(cups().cupsLastErrorString());
}

// Whether the last request failed for want of an answer rather than by the server's word.
bool sansReponse()
{
    const ipp_status_t statut = cups().cupsLastError();
    return statut == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || statut == IPP_STATUS_ERROR_INTERNAL
        || statut == IPP_STATUS_ERROR_TIMEOUT;
}

ServeurCups::Reponse echec(ServeurCups::Issue issue, const QString &detail = {})
{
    ServeurCups::Reponse r;
    r.issue = issue;
    r.detail = detail;
    return r;
}

// The server's connection, or why there is none. A refused connection is a server that is not
// running; a connection taken but left unanswered is a hung one.
Connexion connecter(Attente &attente, ServeurCups::Reponse &echecConnexion)
{
    int annuler = 0;
    const int msec = int(std::max<qint64>(1, attente.limite.remainingTime()));
    Connexion http(cups().httpConnect2(cups().cupsServer(), cups().ippPort(), nullptr, kToutesFamilles,
                                       cups().cupsEncryption(), 1, msec, &annuler));
    if (!http) {
        echecConnexion = echec(attente.limite.hasExpired() ? ServeurCups::Issue::ServeurMuet
                                                            : ServeurCups::Issue::ServeurAbsent,
                               derniereErreur());
        return {};
    }
    cups().httpSetTimeout(http.get(), kTrancheAttenteS, continuerAttente, &attente);
    return http;
}

QByteArray uriImprimante(const QString &nom)
{
    std::array<char, HTTP_MAX_URI> uri{};
    cups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri.data(), int(uri.size()), "ipp", nullptr, "localhost", 0,
                     "/printers/%s", nom.toUtf8().constData());
    return QByteArray(uri.data());
}

Ipp demander(http_t *http, ipp_op_t operation, const QByteArray &uri, std::initializer_list<const char *> attributs)
{
    ipp_t *requete = cups().ippNewRequest(operation);
    if (!uri.isEmpty())
        cups().ippAddString(requete, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    cups().ippAddString(requete, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups().cupsUser());
    cups().ippAddStrings(requete, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(attributs.size()),
                  nullptr, attributs.begin());
    return Ipp(cups().cupsDoRequest(http, requete, "/")); // cupsDoRequest frees the request
}

bool contient(ipp_attribute_t *attribut, const char *valeur)
{
    return attribut && cups().ippContainsString(attribut, valeur);
}

QSizeF tailleMm(const char *pwg)
{
    const pwg_media_t *media = pwg ? cups().pwgMediaForPWG(pwg) : nullptr;
    if (!media)
        return {};
    return QSizeF(media->width / 100.0, media->length / 100.0); // hundredths of a millimetre
}

// Cancels a job the interface has given up on, so that a page said not printed never prints
// later. The interface no longer waits: the cancellation has a time of its own.
void AnnulerTravailAbandonne(http_t *http, const QByteArray &file, int travail)
{
    static const std::atomic_bool jamais{false};
    Attente attente{QDeadlineTimer(kDelaiAnnulationMs), &jamais};
    cups().httpSetTimeout(http, kTrancheAttenteS, continuerAttente, &attente);
    cups().cupsCancelJob2(http, file.constData(), travail, 0);
}

} // namespace

ServeurCups::Reponse ServeurCups::chercherImprimante(QDeadlineTimer limite, const std::atomic_bool &abandon)
{
    if (!BibliothequeCups::charger())
        return echec(Issue::BibliothequeAbsente, BibliothequeCups::erreur());
    Attente attente{limite, &abandon};
    Reponse r;
    Connexion http = connecter(attente, r);
    if (!http)
        return r;

    // The user's default first (their own lpoptions, LPDEST, PRINTER), else the server's.
    cups_dest_t *defaut = cups().cupsGetNamedDest(http.get(), nullptr, nullptr);
    QString nom;
    if (defaut) {
        nom = QString::fromUtf8(defaut->name);
        cups().cupsFreeDests(1, defaut);
    }
    if (attente.limite.hasExpired() || abandon)
        return echec(Issue::ServeurMuet);
    if (nom.isEmpty()) {
        const ipp_status_t statut = cups().cupsLastError();
        if (statut > IPP_STATUS_OK_EVENTS_COMPLETE && statut != IPP_STATUS_ERROR_NOT_FOUND && sansReponse())
            return echec(Issue::ServeurMuet, derniereErreur());
        const Ipp files = demander(http.get(), IPP_OP_CUPS_GET_PRINTERS, {}, {"printer-name"});
        if (!files)
            return echec(attente.limite.hasExpired() ? Issue::ServeurMuet : Issue::ServeurAbsent, derniereErreur());
        return echec(cups().ippFindAttribute(files.get(), "printer-name", IPP_TAG_NAME) ? Issue::SansDefaut
                                                                                 : Issue::AucuneImprimante);
    }

    const Ipp attributs = demander(http.get(), IPP_OP_GET_PRINTER_ATTRIBUTES, uriImprimante(nom),
                                   {"printer-is-accepting-jobs", "printer-state", "media-supported",
                                    "media-default", "media-source-supported"});
    if (!attributs || cups().cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        return echec(attente.limite.hasExpired() || abandon ? Issue::ServeurMuet : Issue::Refus, derniereErreur());

    r.file.nom = nom;
    ipp_attribute_t *accepte = cups().ippFindAttribute(attributs.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    r.file.accepte = !accepte || cups().ippGetBoolean(accepte, 0);
    ipp_attribute_t *etat = cups().ippFindAttribute(attributs.get(), "printer-state", IPP_TAG_ENUM);
    r.file.arretee = etat && cups().ippGetInteger(etat, 0) == kEtatArrete;
    r.file.sourceAuto
        = contient(cups().ippFindAttribute(attributs.get(), "media-source-supported", IPP_TAG_ZERO), "auto");

    ipp_attribute_t *papiers = cups().ippFindAttribute(attributs.get(), "media-supported", IPP_TAG_ZERO);
    ipp_attribute_t *defautPapier = cups().ippFindAttribute(attributs.get(), "media-default", IPP_TAG_ZERO);
    const char *papier = nullptr;
    if (!papiers || contient(papiers, kA4))
        papier = kA4;
    else if (defautPapier && tailleMm(cups().ippGetString(defautPapier, 0, nullptr)).isValid())
        papier = cups().ippGetString(defautPapier, 0, nullptr);
    else
        for (int i = 0; i < cups().ippGetCount(papiers) && !papier; ++i)
            if (tailleMm(cups().ippGetString(papiers, i, nullptr)).isValid())
                papier = cups().ippGetString(papiers, i, nullptr);
    if (!papier)
        papier = kA4; // a printer that names no paper Qt knows gets the page as it is made
    r.file.media = papier;
    r.file.papierMm = tailleMm(papier);
    return r;
}

ServeurCups::Reponse ServeurCups::envoyer(const File &file, const std::function<std::optional<QByteArray>()> &document,
                                          const QString &titre, QDeadlineTimer limite, const std::atomic_bool &abandon)
{
    if (!BibliothequeCups::charger()) {
        Reponse r = echec(Issue::BibliothequeAbsente, BibliothequeCups::erreur());
        r.file = file;
        return r;
    }
    Attente attente{limite, &abandon};
    Reponse r;
    r.file = file;
    Connexion http = connecter(attente, r);
    if (!http)
        return r;

    // Every option is stated, even where it is the usual value: a queue's own defaults (two
    // copies, landscape, the manual feed) would otherwise apply to this job.
    cups_option_t *options = nullptr;
    int nombre = 0;
    nombre = cups().cupsAddOption("copies", "1", nombre, &options);
    nombre = cups().cupsAddIntegerOption("orientation-requested", kPortrait, nombre, &options);
    nombre = cups().cupsAddOption("sides", "one-sided", nombre, &options);
    nombre = cups().cupsAddOption("media", file.media.constData(), nombre, &options);
    // The page is made for this paper: a filter must not fit it to the sheet.
    nombre = cups().cupsAddOption("print-scaling", "none", nombre, &options);
    if (file.sourceAuto)
        nombre = cups().cupsAddOption("media-source", "auto", nombre, &options);

    const QByteArray nom = file.nom.toUtf8();
    const QByteArray nomTravail = titre.toUtf8();
    const int travail = cups().cupsCreateJob(http.get(), nom.constData(), nomTravail.constData(), nombre, options);
    cups().cupsFreeOptions(nombre, options);
    if (travail == 0) {
        const bool muet = attente.limite.hasExpired() || abandon;
        r.issue = muet ? Issue::ServeurMuet : Issue::Refus;
        r.detail = derniereErreur();
        return r;
    }
    r.travail = travail;
    if (attente.limite.hasExpired() || abandon) {
        AnnulerTravailAbandonne(http.get(), nom, travail);
        r.issue = Issue::ServeurMuet;
        return r;
    }

    const std::optional<QByteArray> pdf = document();
    if (!pdf || attente.limite.hasExpired() || abandon) {
        AnnulerTravailAbandonne(http.get(), nom, travail);
        r.issue = Issue::ServeurMuet;
        return r;
    }

    bool ok = cups().cupsStartDocument(http.get(), nom.constData(), travail, nomTravail.constData(), CUPS_FORMAT_PDF, 1)
        == HTTP_STATUS_CONTINUE;
    ok = ok && cups().cupsWriteRequestData(http.get(), pdf->constData(), size_t(pdf->size())) == HTTP_STATUS_CONTINUE;
    const ipp_status_t fin = cups().cupsFinishDocument(http.get(), nom.constData());
    if (!ok || fin > IPP_STATUS_OK_EVENTS_COMPLETE) {
        const bool muet = attente.limite.hasExpired() || abandon;
        const QString detail = derniereErreur();
        if (muet)
            AnnulerTravailAbandonne(http.get(), nom, travail);
        else
            cups().cupsCancelJob2(http.get(), nom.constData(), travail, 0);
        r.issue = muet ? Issue::ServeurMuet : Issue::Refus;
        r.detail = detail;
        return r;
    }

    if (abandon) { // queued, but too late: the user has been told it was not
        AnnulerTravailAbandonne(http.get(), nom, travail);
        r.issue = Issue::ServeurMuet;
        return r;
    }

    // A server that cannot keep the document (its spool cannot be written) may take it and
    // then drop the job at once: ask for its state before saying it is queued.
    const QByteArray uriTravail = QByteArray("ipp://localhost/jobs/") + QByteArray::number(travail);
    ipp_t *requete = cups().ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    cups().ippAddString(requete, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uriTravail.constData());
    cups().ippAddString(requete, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups().cupsUser());
    const char *demandes[] = {"job-state", "job-state-message"};
    cups().ippAddStrings(requete, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, demandes);
    const Ipp etat(cups().cupsDoRequest(http.get(), requete, "/"));
    if (ipp_attribute_t *e = etat ? cups().ippFindAttribute(etat.get(), "job-state", IPP_TAG_ENUM) : nullptr) {
        const int valeur = cups().ippGetInteger(e, 0);
        if (valeur == kTravailAnnule || valeur == kTravailAbandonne) {
            ipp_attribute_t *message = cups().ippFindAttribute(etat.get(), "job-state-message", IPP_TAG_TEXT);
            r.issue = Issue::Refus;
            r.detail = message ? QString::fromUtf8(cups().ippGetString(message, 0, nullptr)) : QString();
        }
    }
    return r;
}
