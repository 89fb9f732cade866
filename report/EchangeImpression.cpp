#include "EchangeImpression.h"

#include <QMetaObject>
#include <QScopeGuard>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>

namespace {

using Issue = ServiceImpression::Issue;
using Genre = FinImpression::Genre;

// A job left without its page is cancelled within this time, whether or not the interface
// still waits: the cancellation is the last thing the exchange asks of the server.
constexpr int kDelaiAnnulationMs = 2000;

constexpr uint kPileOctets = 512 * 1024;

std::atomic_int g_filsEnCours{0};

const QString kNonImprime = QStringLiteral("\u202F: le rapport n'a pas été imprimé");

FinImpression Echec(const QString &message)
{
    return {Genre::Echec, message};
}

// "L'imprimante NOM", or without a name when the server gave none.
QString LImprimante(const QString &nom)
{
    return nom.isEmpty() ? QStringLiteral("L'imprimante") : QStringLiteral("L'imprimante %1").arg(nom);
}

// Why a request failed, in the words the user reads; `imprimante` is the printer's name once
// it is known. A server that went away is never said to have refused anything.
FinImpression EchecDeRequete(Issue issue, const QString &imprimante, bool travailOuvert)
{
    switch (issue) {
    case Issue::Ok: break;
    case Issue::BibliothequeAbsente:
        return Echec(QStringLiteral("La bibliothèque d'impression libcups n'a pas pu être chargée") + kNonImprime);
    case Issue::ServeurAbsent: return Echec(QStringLiteral("Le serveur d'impression n'est pas en marche") + kNonImprime);
    case Issue::SansReponse: return Echec(QStringLiteral("Le serveur d'impression ne répond pas") + kNonImprime);
    case Issue::ConnexionPerdue:
        return Echec((travailOuvert ? QStringLiteral("Le serveur d'impression s'est arrêté pendant l'impression")
                                    : QStringLiteral("Le serveur d'impression s'est arrêté"))
                     + kNonImprime);
    case Issue::AucuneImprimante: return Echec(QStringLiteral("Aucune imprimante n'est installée"));
    case Issue::SansDefaut: return {Genre::SansDefaut, QStringLiteral("Aucune imprimante par défaut sélectionnée")};
    case Issue::FileFermee:
        return Echec(LImprimante(imprimante) + QStringLiteral(" refuse les travaux d'impression") + kNonImprime);
    case Issue::Refus:
        return Echec(LImprimante(imprimante) + QStringLiteral(" n'a pas pu prendre le rapport") + kNonImprime);
    case Issue::Indisponible:
        return Echec(QStringLiteral("L'impression directe n'est pas encore possible sur ce système") + kNonImprime);
    }
    return {};
}

} // namespace

// What the two threads share. The interface thread owns the exchange object; the worker owns
// the print system's object and this, which outlives whichever of the two ends last.
struct EchangeImpression::Partage
{
    std::mutex verrou;
    std::condition_variable signal;
    std::atomic_bool abandon{false};
    std::optional<ServiceImpression::Page> page;
    bool ferme = false; // the exchange object is gone: nothing more is posted to it
    bool fini = false;  // the worker has ended
    EchangeImpression *echange = nullptr;
    int delaiServeurMs = kDelaiServeurMs;

    // The time and the flag of one request to the server.
    ServiceImpression::Attente attente() const
    {
        return {QDeadlineTimer(delaiServeurMs, Qt::PreciseTimer), &abandon};
    }

    // Runs `action` on the interface thread, unless the exchange object is gone by then.
    template <class Action>
    void publier(Action action)
    {
        const std::lock_guard garde(verrou);
        if (ferme || abandon)
            return;
        QMetaObject::invokeMethod(echange, std::move(action), Qt::QueuedConnection);
    }

    void finir(const FinImpression &fin)
    {
        publier([this, fin] {
            if (echange)
                emit echange->termine(fin);
        });
    }

    // The page, or nothing when the interface gave up.
    std::optional<ServiceImpression::Page> attendrePage()
    {
        std::unique_lock garde(verrou);
        signal.wait(garde, [this] { return page.has_value() || abandon; });
        if (abandon)
            return std::nullopt;
        return std::move(page);
    }

    void travailler(const QString &titre);
};

void EchangeImpression::Partage::travailler(const QString &titre)
{
    std::unique_ptr<ServiceImpression> service;
    bool travailOuvert = false;
    const auto annuler = [&] {
        if (service && travailOuvert)
            service->annuler({QDeadlineTimer(kDelaiAnnulationMs, Qt::PreciseTimer), nullptr});
    };
    try {
        service = CreerServiceImpression();
        ServiceImpression::Imprimante imprimante;
        if (const Issue issue = service->chercherImprimante(imprimante, attente()); issue != Issue::Ok)
            return finir(EchecDeRequete(issue, imprimante.nom, false));
        // A queue that refuses jobs is said so before a job is even asked for.
        if (!imprimante.accepte)
            return finir(EchecDeRequete(Issue::FileFermee, imprimante.nom, false));
        publier([this, imprimante] {
            if (echange)
                emit echange->imprimanteTrouvee(imprimante);
        });

        // Not cut short when the interface gives up: the job's number is what cancels it.
        const ServiceImpression::Attente creation{QDeadlineTimer(delaiServeurMs, Qt::PreciseTimer), nullptr};
        if (const Issue issue = service->ouvrirTravail(imprimante, titre, creation); issue != Issue::Ok)
            return finir(EchecDeRequete(issue, imprimante.nom, false));
        travailOuvert = true;
        const std::optional<ServiceImpression::Page> contenu = attendrePage();
        if (!contenu)
            return annuler();

        bool pageEntiere = false;
        const Issue envoi = service->envoyerPage(*contenu, attente(), pageEntiere);
        if (envoi == Issue::SansReponse && pageEntiere) {
            // The server has the whole page and said nothing: it may print it yet. No cancel
            // could be sure to come before the printer, so the user is told it is unknown.
            return finir({Genre::SortInconnu,
                          QStringLiteral("Le serveur d'impression ne répond plus\u202F: on ne sait pas si le rapport a "
                                         "été imprimé. Vérifiez la file d'attente de l'imprimante %1 avant de "
                                         "l'imprimer à nouveau")
                              .arg(imprimante.nom)});
        }
        if (envoi != Issue::Ok) {
            annuler();
            return finir(EchecDeRequete(envoi, imprimante.nom, true));
        }

        // Accepted. A server that cannot keep the document (its spool cannot be written) may
        // take it and drop the job at once: its state says so. No answer to this question
        // leaves the page with the server that accepted it.
        ServiceImpression::Sort sort = ServiceImpression::Sort::EnAttente;
        if (service->lireSort(sort, attente()) == Issue::Ok && sort == ServiceImpression::Sort::Annule)
            return finir(EchecDeRequete(Issue::Refus, imprimante.nom, true));
        if (imprimante.arretee)
            return finir({Genre::Remise, QStringLiteral("L'imprimante %1 est arrêtée\u202F: le rapport attend dans sa file "
                                                        "et sera imprimé quand elle sera remise en marche")
                                             .arg(imprimante.nom)});
        finir({});
    } catch (const std::bad_alloc &) {
        annuler();
        finir({Genre::Memoire, QStringLiteral("Mémoire insuffisante") + kNonImprime});
    } catch (...) {
        annuler();
        finir(Echec(QStringLiteral("Erreur inconnue") + kNonImprime));
    }
}

EchangeImpression::EchangeImpression(const QString &titre, int delaiServeurMs, QObject *parent)
    : QObject(parent)
    , m_titre(titre)
    , m_partage(std::make_shared<Partage>())
{
    qRegisterMetaType<FinImpression>();
    m_partage->echange = this;
    m_partage->delaiServeurMs = delaiServeurMs;
}

EchangeImpression::~EchangeImpression()
{
    const std::lock_guard garde(m_partage->verrou);
    m_partage->ferme = true;
    m_partage->echange = nullptr;
    m_partage->abandon = true;
    m_partage->signal.notify_all();
}

void EchangeImpression::fermer()
{
    std::unique_lock garde(m_partage->verrou);
    m_partage->abandon = true;
    m_partage->signal.notify_all();
    m_partage->signal.wait_for(garde, std::chrono::milliseconds(kDelaiFermetureMs),
                               [this] { return m_partage->fini; });
}

int EchangeImpression::FilsEnCours()
{
    return g_filsEnCours.load();
}

void EchangeImpression::demarrer()
{
    QThread *fil = QThread::create([partage = m_partage, titre = m_titre] {
        ++g_filsEnCours;
        const auto fin = qScopeGuard([] { --g_filsEnCours; });
        try {
            partage->travailler(titre);
        } catch (...) {
            // Its end could not even be posted (no memory left): one more try, once the
            // worker's own allocations are gone.
            try {
                partage->finir({Genre::Memoire, QStringLiteral("Mémoire insuffisante") + kNonImprime});
            } catch (...) {
            }
        }
        const std::lock_guard garde(partage->verrou);
        partage->fini = true;
        partage->signal.notify_all();
    });
    // The exchange needs little stack: a small one keeps a print possible where address space
    // is scarce (a limit set on the process).
    fil->setStackSize(kPileOctets);
    QObject::connect(fil, &QThread::finished, fil, &QObject::deleteLater);
    fil->start();
    // Qt only warns when the system refuses a thread (no memory, no address space left).
    if (!fil->isRunning() && !fil->isFinished()) {
        delete fil;
        throw std::bad_alloc();
    }
}

void EchangeImpression::donnerPage(const ServiceImpression::Page &page)
{
    {
        const std::lock_guard garde(m_partage->verrou);
        m_partage->page = page;
    }
    m_partage->signal.notify_all();
}

void EchangeImpression::renoncer()
{
    {
        const std::lock_guard garde(m_partage->verrou);
        m_partage->abandon = true;
    }
    m_partage->signal.notify_all();
}
