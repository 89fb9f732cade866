// The print system of Linux: a CUPS server, spoken to in its own protocol (IPP) through libcups,
// so that a refused job, a silent server and one that goes away are each seen for what they are.
// Built as a module of its own, which alone links libcups (ChargementCups.cpp loads it).
#include "ServiceImpression.h"

#include <cups/cups.h>
#include <cups/pwg.h>

#include <array>
#include <memory>

namespace {

// libcups waits for an answer in slices of this length, asking between two slices whether to
// go on; a deadline or an abandon is thus seen within half a second. Not shorter: while it reads
// the body of an answer, libcups takes one slice without data for a dropped connection.
constexpr double kTrancheAttenteS = 0.5;
// Any address family: the server may be a local socket, or reached over IPv4 or IPv6.
constexpr int kToutesFamilles = 0;
constexpr auto kA4 = "iso_a4_210x297mm";

int continuerAttente(http_t *, void *donnees)
{
    return !static_cast<const ServiceImpression::Attente *>(donnees)->finie();
}

struct FermerConnexion
{
    void operator()(http_t *http) const { httpClose(http); }
};
using Connexion = std::unique_ptr<http_t, FermerConnexion>;
struct LibererIpp
{
    void operator()(ipp_t *ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, LibererIpp>;

QSizeF tailleMm(const char *pwg)
{
    const pwg_media_t *media = pwg ? pwgMediaForPWG(pwg) : nullptr;
    if (!media)
        return {};
    return QSizeF(media->width / 100.0, media->length / 100.0); // hundredths of a millimetre
}

bool contient(ipp_attribute_t *attribut, const char *valeur)
{
    return attribut && ippContainsString(attribut, valeur);
}

class ServiceImpressionCups final : public ServiceImpression
{
public:
    Issue chercherImprimante(Imprimante &imprimante, const Attente &attente) override
    {
        if (const Issue issue = connecter(attente); issue != Issue::Ok)
            return issue;
        // The user's default first (their own lpoptions, LPDEST, PRINTER), else the server's.
        cups_dest_t *defaut = cupsGetNamedDest(m_http.get(), nullptr, nullptr);
        QString nom;
        if (defaut) {
            nom = QString::fromUtf8(defaut->name);
            cupsFreeDests(1, defaut);
        }
        if (attente.finie())
            return Issue::SansReponse;
        if (nom.isEmpty()) {
            // No default: is there any printer at all? A transport failure here, after
            // cupsGetNamedDest found nothing, says the server went away rather than which.
            // A server without a queue answers "not found".
            ipp_t *requete = nouvelleRequete(IPP_OP_CUPS_GET_PRINTERS, {});
            const char *nomAttribut = "printer-name";
            ippAddStrings(requete, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr,
                                 &nomAttribut);
            const Ipp files(cupsDoRequest(m_http.get(), requete, "/"));
            if (!files)
                return sansReponse(attente);
            return ippFindAttribute(files.get(), "printer-name", IPP_TAG_NAME) ? Issue::SansDefaut
                                                                                      : Issue::AucuneImprimante;
        }

        imprimante = Imprimante{};
        imprimante.nom = nom;
        m_nom = nom.toUtf8();
        Ipp attributs;
        if (const Issue issue = demander(IPP_OP_GET_PRINTER_ATTRIBUTES, uriImprimante(),
                                         {"printer-is-accepting-jobs", "printer-state", "media-supported",
                                          "media-default", "media-source-supported"},
                                         attente, attributs);
            issue != Issue::Ok)
            return issue;
        ipp_attribute_t *accepte = ippFindAttribute(attributs.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
        imprimante.accepte = !accepte || ippGetBoolean(accepte, 0);
        ipp_attribute_t *etat = ippFindAttribute(attributs.get(), "printer-state", IPP_TAG_ENUM);
        imprimante.arretee = etat && ippGetInteger(etat, 0) == IPP_PSTATE_STOPPED;
        imprimante.sourceAuto
            = contient(ippFindAttribute(attributs.get(), "media-source-supported", IPP_TAG_ZERO), "auto");

        ipp_attribute_t *papiers = ippFindAttribute(attributs.get(), "media-supported", IPP_TAG_ZERO);
        ipp_attribute_t *defautPapier = ippFindAttribute(attributs.get(), "media-default", IPP_TAG_ZERO);
        const char *papier = nullptr;
        if (!papiers || contient(papiers, kA4))
            papier = kA4;
        else if (defautPapier && tailleMm(ippGetString(defautPapier, 0, nullptr)).isValid())
            papier = ippGetString(defautPapier, 0, nullptr);
        else
            for (int i = 0; i < ippGetCount(papiers) && !papier; ++i)
                if (tailleMm(ippGetString(papiers, i, nullptr)).isValid())
                    papier = ippGetString(papiers, i, nullptr);
        if (!papier)
            papier = kA4; // a printer that names no paper Qt knows gets the page as it is made
        imprimante.media = papier;
        imprimante.papierMm = tailleMm(papier);
        return Issue::Ok;
    }

    Issue ouvrirTravail(const Imprimante &imprimante, const QString &titre, const Attente &attente) override
    {
        if (const Issue issue = connecter(attente); issue != Issue::Ok)
            return issue;
        m_nom = imprimante.nom.toUtf8();
        // Every option is stated, even where it is the usual value: a queue's own defaults (two
        // copies, landscape, the manual feed) would otherwise apply to this job.
        cups_option_t *options = nullptr;
        int nombre = 0;
        nombre = cupsAddOption("copies", "1", nombre, &options);
        nombre = cupsAddIntegerOption("orientation-requested", IPP_ORIENT_PORTRAIT, nombre, &options);
        nombre = cupsAddOption("sides", "one-sided", nombre, &options);
        nombre = cupsAddOption("media", imprimante.media.constData(), nombre, &options);
        // The page is made for this paper: a filter must not fit it to the sheet.
        nombre = cupsAddOption("print-scaling", "none", nombre, &options);
        if (imprimante.sourceAuto)
            nombre = cupsAddOption("media-source", "auto", nombre, &options);

        // One Create-Job request, answered or not: libcups' own cupsCreateJob asks for the
        // printer twice more first, and cannot tell a dropped connection from a refusal.
        ipp_t *requete = nouvelleRequete(IPP_OP_CREATE_JOB, uriImprimante());
        ippAddString(requete, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, titre.toUtf8().constData());
        cupsEncodeOptions2(requete, nombre, options, IPP_TAG_OPERATION);
        cupsEncodeOptions2(requete, nombre, options, IPP_TAG_JOB);
        cupsFreeOptions(nombre, options);
        Ipp reponse;
        if (const Issue issue = executer(requete, attente, reponse); issue != Issue::Ok)
            return issue;
        ipp_attribute_t *id = ippFindAttribute(reponse.get(), "job-id", IPP_TAG_INTEGER);
        m_travail = id ? ippGetInteger(id, 0) : 0;
        return m_travail > 0 ? Issue::Ok : Issue::Refus;
    }

    Issue envoyerPage(const Page &page, const Attente &attente, bool &pageEntiere) override
    {
        pageEntiere = false;
        if (const Issue issue = connecter(attente); issue != Issue::Ok)
            return issue;
        const QByteArray ressource = "/printers/" + m_nom;
        const http_status_t debut
            = cupsStartDocument(m_http.get(), m_nom.constData(), m_travail, nullptr, CUPS_FORMAT_PDF, 1);
        if (debut != HTTP_STATUS_CONTINUE)
            return sansReponse(attente);
        const http_status_t ecrit = cupsWriteRequestData(m_http.get(), page.pdf.constData(), size_t(page.pdf.size()));
        // The last, empty chunk ends the document.
        pageEntiere = ecrit == HTTP_STATUS_CONTINUE && httpWrite2(m_http.get(), "", 0) >= 0;
        // A server that cannot take the document may answer before its end and stop reading:
        // its answer, when there is one, says why; a write that fails without one is a
        // connection that no longer carries anything.
        Ipp reponse(cupsGetResponse(m_http.get(), ressource.constData()));
        return jugerReponse(reponse.get(), attente);
    }

    Issue lireSort(Sort &sort, const Attente &attente) override
    {
        if (const Issue issue = connecter(attente); issue != Issue::Ok)
            return issue;
        const QByteArray uriTravail = QByteArray("ipp://localhost/jobs/") + QByteArray::number(m_travail);
        ipp_t *requete = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        ippAddString(requete, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uriTravail.constData());
        ippAddString(requete, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        const char *demande = "job-state";
        ippAddStrings(requete, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, &demande);
        Ipp reponse;
        if (const Issue issue = executer(requete, attente, reponse); issue != Issue::Ok)
            return issue;
        ipp_attribute_t *etat = ippFindAttribute(reponse.get(), "job-state", IPP_TAG_ENUM);
        if (!etat)
            return Issue::Refus;
        switch (ipp_jstate_t(ippGetInteger(etat, 0))) {
        case IPP_JSTATE_PENDING:
        case IPP_JSTATE_HELD: sort = Sort::EnAttente; break;
        case IPP_JSTATE_PROCESSING:
        case IPP_JSTATE_STOPPED: sort = Sort::EnCours; break;
        case IPP_JSTATE_COMPLETED: sort = Sort::Termine; break;
        case IPP_JSTATE_CANCELED:
        case IPP_JSTATE_ABORTED: sort = Sort::Annule; break;
        }
        return Issue::Ok;
    }

    void annuler(const Attente &attente) override
    {
        if (m_travail <= 0)
            return;
        // A connection cut in the middle of a request cannot carry another one: a new one.
        m_http.reset();
        if (connecter(attente) != Issue::Ok)
            return;
        cupsCancelJob2(m_http.get(), m_nom.constData(), m_travail, 0);
    }

private:
    // The server's connection, made at the first request and kept for the job. A refused
    // connection is a server that is not running; one not made by the deadline, a hung one.
    Issue connecter(const Attente &attente)
    {
        if (!m_http) {
            int annuler = 0;
            const int msec = int(std::max<qint64>(1, attente.limite.remainingTime()));
            m_http.reset(httpConnect2(cupsServer(), ippPort(), nullptr, kToutesFamilles,
                                             cupsEncryption(), 1, msec, &annuler));
            if (!m_http)
                return attente.finie() ? Issue::SansReponse : Issue::ServeurAbsent;
        }
        // The deadline of this request, not of the one that made the connection.
        m_attente = attente;
        httpSetTimeout(m_http.get(), kTrancheAttenteS, continuerAttente, &m_attente);
        return Issue::Ok;
    }

    QByteArray uriImprimante() const
    {
        std::array<char, HTTP_MAX_URI> uri{};
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri.data(), int(uri.size()), "ipp", nullptr, "localhost", 0,
                                "/printers/%s", m_nom.constData());
        return QByteArray(uri.data());
    }

    static ipp_t *nouvelleRequete(ipp_op_t operation, const QByteArray &uri)
    {
        ipp_t *requete = ippNewRequest(operation);
        if (!uri.isEmpty())
            ippAddString(requete, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
        ippAddString(requete, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        return requete;
    }

    Issue demander(ipp_op_t operation, const QByteArray &uri, std::initializer_list<const char *> attributs,
                   const Attente &attente, Ipp &reponse)
    {
        ipp_t *requete = nouvelleRequete(operation, uri);
        ippAddStrings(requete, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(attributs.size()),
                             nullptr, attributs.begin());
        return executer(requete, attente, reponse);
    }

    // Sends a request (which libcups frees) and judges the answer by the answer itself: libcups'
    // last error is left as it was when the connection drops.
    Issue executer(ipp_t *requete, const Attente &attente, Ipp &reponse)
    {
        reponse.reset(cupsDoRequest(m_http.get(), requete, "/"));
        return jugerReponse(reponse.get(), attente);
    }

    Issue jugerReponse(ipp_t *reponse, const Attente &attente)
    {
        if (!reponse)
            return sansReponse(attente);
        const ipp_status_t statut = ippGetStatusCode(reponse);
        if (statut <= IPP_STATUS_OK_EVENTS_COMPLETE)
            return Issue::Ok;
        return statut == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS ? Issue::FileFermee : Issue::Refus;
    }

    // No IPP answer came: the deadline or the abandon ended the wait, the server answered at
    // the HTTP level only (a refusal without IPP words: "413" for a document it cannot keep),
    // or the connection stopped carrying anything (closed, or an answer that cannot be read).
    Issue sansReponse(const Attente &attente) const
    {
        if (attente.finie())
            return Issue::SansReponse;
        return httpGetStatus(m_http.get()) >= HTTP_STATUS_MULTIPLE_CHOICES ? Issue::Refus : Issue::ConnexionPerdue;
    }

    Connexion m_http;
    Attente m_attente;
    QByteArray m_nom;
    int m_travail = 0;
};

} // namespace

// The module's one entry, found by name when the program loads it at its first print.
extern "C" Q_DECL_EXPORT ServiceImpression *korvelin_creer_service_cups()
{
    return new ServiceImpressionCups;
}
