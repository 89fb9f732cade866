#include "TQuickRep.h"

#include "EPrinter.h"
#include "EcritureSure.h"
#include "ServeurCups.h"
#include "TQRBand.h"
#include "TQRPrintable.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace {

// Device pixels per inch of the page: the resolution of a good laser printer, so that the
// positions converted to device pixels stay within a fortieth of a millimetre.
constexpr int kResolutionPage = 1200;

std::string Utf8(const QString &texte)
{
    return texte.toStdString();
}

// The exchange with the print server, on a thread of its own while the interface thread makes
// the page and its events go on (the windows repaint, the wave strip moves): the thread looks the
// printer up and creates the job, then waits for the page to send it. Each side tells the other
// under the lock; the interface, told by a call queued to its own thread, waits in an event loop.
class EchangeAvecLeServeur : public std::enable_shared_from_this<EchangeAvecLeServeur>
{
public:
    // Starts the thread. `limite` bounds every step of the exchange.
    static std::shared_ptr<EchangeAvecLeServeur> demarrer(const QString &titre, QDeadlineTimer limite)
    {
        auto echange = std::shared_ptr<EchangeAvecLeServeur>(new EchangeAvecLeServeur(limite));
        QThread *fil = QThread::create([echange, titre] { echange->executer(titre); });
        QObject::connect(fil, &QThread::finished, fil, &QObject::deleteLater);
        fil->start();
        return echange;
    }

    // The printer the server describes, or nothing if it has not answered by the deadline.
    std::optional<ServeurCups::Reponse> recherche()
    {
        return attendre([this] { return m_recherche; });
    }
    // The job's outcome once the page is given, or nothing if it has not ended by the deadline.
    std::optional<ServeurCups::Reponse> envoi(const QByteArray &page)
    {
        {
            const std::lock_guard garde(m_verrou);
            m_page = page;
        }
        m_signal.notify_all();
        return attendre([this] { return m_envoi; });
    }
    // The interface gives up: no page will come, and a job already created is cancelled.
    void abandonner()
    {
        {
            const std::lock_guard garde(m_verrou);
            m_abandon = true;
        }
        m_signal.notify_all();
    }

private:
    explicit EchangeAvecLeServeur(QDeadlineTimer limite)
        : m_limite(limite)
    {
    }

    void executer(const QString &titre)
    {
        const ServeurCups::Reponse recherche = ServeurCups::chercherImprimante(m_limite, m_abandon);
        publier([&] { m_recherche = recherche; });
        // A queue that refuses jobs is said so before a job is even asked for.
        if (recherche.issue != ServeurCups::Issue::Ok || !recherche.file.accepte)
            return;
        ServeurCups::Reponse envoi = ServeurCups::envoyer(
            recherche.file, [this] { return attendrePage(); }, titre, m_limite, m_abandon);
        publier([&] { m_envoi = std::move(envoi); });
    }

    std::optional<QByteArray> attendrePage()
    {
        std::unique_lock garde(m_verrou);
        m_signal.wait_until(garde, m_limite.deadline<std::chrono::steady_clock>(),
                            [this] { return m_page.has_value() || m_abandon; });
        if (m_abandon)
            return std::nullopt;
        return m_page;
    }

    // Records an answer, then wakes the interface thread if it is waiting.
    template <class Ecrire>
    void publier(Ecrire ecrire)
    {
        {
            const std::lock_guard garde(m_verrou);
            ecrire();
        }
        QMetaObject::invokeMethod(
            qApp,
            [echange = shared_from_this()] {
                if (echange->m_boucle)
                    echange->m_boucle->quit();
            },
            Qt::QueuedConnection);
    }

    // Runs the interface thread's events until `reponse` gives an answer or the deadline passes.
    // An answer recorded before a run of the loop is seen by the check that precedes it; one recorded
    // later queues the call that ends the run.
    template <class Lire>
    std::optional<ServeurCups::Reponse> attendre(Lire reponse)
    {
        QEventLoop boucle;
        QTimer delai;
        delai.setSingleShot(true);
        delai.setTimerType(Qt::PreciseTimer);
        QObject::connect(&delai, &QTimer::timeout, &boucle, &QEventLoop::quit);
        delai.start(int(std::max<qint64>(0, m_limite.remainingTime())));
        m_boucle = &boucle;
        const auto fin = qScopeGuard([this] { m_boucle = nullptr; });
        for (;;) {
            {
                const std::lock_guard garde(m_verrou);
                if (const std::optional<ServeurCups::Reponse> &r = reponse(); r)
                    return r;
            }
            if (m_limite.hasExpired())
                return std::nullopt;
            boucle.exec();
        }
    }

    const QDeadlineTimer m_limite;
    std::mutex m_verrou;
    std::condition_variable m_signal;
    std::atomic_bool m_abandon{false};
    std::optional<ServeurCups::Reponse> m_recherche;
    std::optional<QByteArray> m_page;
    std::optional<ServeurCups::Reponse> m_envoi;
    QEventLoop *m_boucle = nullptr; // the interface thread's, while it waits
};

// Why a page did not reach the printer, in the words the user reads.
std::string Raison(ServeurCups::Issue issue, const ServeurCups::File &file = {})
{
    const QString nom = file.nom;
    switch (issue) {
    case ServeurCups::Issue::Ok: break;
    case ServeurCups::Issue::BibliothequeAbsente:
        return "La bibliothèque d'impression libcups n'a pas pu être chargée : le rapport n'a pas été imprimé";
    case ServeurCups::Issue::ServeurAbsent:
        return "Le serveur d'impression n'est pas en marche : le rapport n'a pas été imprimé";
    case ServeurCups::Issue::ServeurMuet:
        return "Le serveur d'impression ne répond pas : le rapport n'a pas été imprimé";
    case ServeurCups::Issue::AucuneImprimante:
        return "Aucune imprimante n'est installée";
    case ServeurCups::Issue::SansDefaut:
        return "Aucune imprimante par défaut sélectionnée";
    case ServeurCups::Issue::Refus:
        if (!file.accepte)
            return Utf8(QStringLiteral("L'imprimante %1 refuse les travaux d'impression : le rapport n'a pas été imprimé")
                            .arg(nom));
        // The server's own words (libcups' texts of HTTP statuses) would mislead more than help.
        return Utf8(QStringLiteral("L'imprimante %1 n'a pas accepté le rapport : le rapport n'a pas été imprimé").arg(nom));
    }
    return {};
}

} // namespace

TQuickRep::TQuickRep(QObject *parent)
    : QObject(parent)
{
}

TQuickRep::~TQuickRep() = default;

void TQuickRep::AddBand(TQRBand *band)
{
    band->setParent(this);
    m_bands.append(band);
}

void TQuickRep::needData(bool &moreData)
{
    if (m_onNeedData)
        m_onNeedData(this, moreData);
}

void TQuickRep::Print()
{
    if (m_producing)
        return;
    m_producing = true;
    const auto finDeProduction = qScopeGuard([this] { m_producing = false; });
    m_remarque.clear();
    const QDeadlineTimer limite(kDelaiServeurMs, Qt::PreciseTimer);

    // The printer is looked up first; its job is then created while the page is made here.
    // However the print ends, the exchange is told to give up, so that a job left without its
    // page is cancelled.
    const std::shared_ptr<EchangeAvecLeServeur> echange = EchangeAvecLeServeur::demarrer(m_reportTitle, limite);
    const auto finEchange = qScopeGuard([&echange] { echange->abandonner(); });
    const std::optional<ServeurCups::Reponse> recherche = echange->recherche();
    if (!recherche)
        throw EPrinter(Raison(ServeurCups::Issue::ServeurMuet));
    if (recherche->issue == ServeurCups::Issue::SansDefaut)
        throw EAucuneImprimanteParDefaut(Raison(recherche->issue, recherche->file));
    if (recherche->issue != ServeurCups::Issue::Ok)
        throw EPrinter(Raison(recherche->issue, recherche->file));
    const ServeurCups::File file = recherche->file;

    // The page is made for the paper the printer has: on a printer without A4 the items keep
    // their millimetres from the sheet's corner and what falls beyond the sheet is lost.
    const QByteArray page = produirePage(file.papierMm);
    if (page.isEmpty())
        return;
    if (!file.accepte) // said before a job is even asked for
        throw EPrinter(Raison(ServeurCups::Issue::Refus, file));

    const std::optional<ServeurCups::Reponse> envoi = echange->envoi(page);
    if (!envoi)
        throw EPrinter(Raison(ServeurCups::Issue::ServeurMuet));
    if (envoi->issue != ServeurCups::Issue::Ok)
        throw EPrinter(Raison(envoi->issue, envoi->file));
    if (file.arretee)
        m_remarque = QStringLiteral("L'imprimante %1 est arrêtée : le rapport attend dans sa file et sera imprimé "
                                    "quand elle sera remise en marche")
                         .arg(file.nom);
}

QByteArray TQuickRep::PagePdf(QSizeF papierMm)
{
    if (m_producing)
        return {};
    m_producing = true;
    const auto finDeProduction = qScopeGuard([this] { m_producing = false; });
    return produirePage(papierMm);
}

bool TQuickRep::EnregistrerPdf(const QString &chemin, QString *erreur)
{
    const QByteArray page = PagePdf();
    const QByteArray nom = QFile::encodeName(chemin);
    const std::optional<QString> raison =
        page.isEmpty() ? std::optional(QStringLiteral("une impression est en cours")) : EcrireSurement(nom, page);
    if (raison && erreur)
        *erreur = EchecEnregistrement(nom, *raison);
    return !raison;
}

QByteArray TQuickRep::produirePage(QSizeF papierMm)
{
    const QPageSize papier = papierMm.isValid() ? QPageSize(papierMm, QPageSize::Millimeter) : QPageSize(m_paperSize);
    bool moreData = true;
    needData(moreData);
    if (!moreData)
        return {};
    // Windows repaint while the page is produced; a print asked for meanwhile starts nothing.
    QCoreApplication::processEvents();

    QBuffer tampon;
    tampon.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&tampon);
    pdf.setResolution(kResolutionPage);
    pdf.setTitle(m_reportTitle);
    // No margins: the device's origin is the sheet's corner, where the layout is measured from.
    pdf.setPageLayout(QPageLayout(papier, m_orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter p;
    if (!p.begin(&pdf))
        throw EPrinter("La page du rapport n'a pas pu être produite");
    // Positions are converted to device pixels rather than scaling the painter, which
    // would scale the fonts' point sizes too.
    const double scale = pdf.resolution() / TQRPrintable::kDixiemesParPouce;
    const double hautDePage = m_margins.top();
    const double basDePage = papier.size(QPageSize::Millimeter).height() * 10 - m_margins.bottom();
    bool pageCommencee = false;
    double y = hautDePage;
    while (moreData) {
        for (const TQRBand *band : std::as_const(m_bands)) {
            // A band too tall for any page prints where it stands rather than on a page of
            // its own: it runs past the bottom margin.
            const bool tiendraitSurPageVide = band->Height() <= basDePage - hautDePage;
            if (!pageCommencee) {
                pageCommencee = true;
            } else if (band->Height() > basDePage - y && tiendraitSurPageVide) {
                pdf.newPage();
                y = hautDePage;
            }
            p.save();
            p.translate(0, (y - band->Top()) * scale);
            band->Print(p, scale);
            p.restore();
            y += band->Height();
        }
        moreData = false;
        needData(moreData);
    }
    p.end();
    tampon.close();
    return tampon.data();
}
