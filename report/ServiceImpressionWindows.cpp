// The print system of Windows: the spooler. The default printer and its paper are read from the
// spooler and the printer's driver; the page's recorded drawing is painted on the printer's
// device context by Qt's Windows print engine (GDI), one job of one copy; the job's fate is read
// back from the spooler.
#include "ServiceImpression.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QtPrintSupport/private/qprintengine_win_p.h>

#include <windows.h>
#include <winspool.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using Issue = ServiceImpression::Issue;

struct FermerImprimante
{
    void operator()(HANDLE h) const { ClosePrinter(h); }
};
using PoigneeImprimante = std::unique_ptr<void, FermerImprimante>;

PoigneeImprimante OuvrirImprimante(const std::wstring &nom)
{
    HANDLE h = nullptr;
    if (!OpenPrinterW(const_cast<wchar_t *>(nom.c_str()), &h, nullptr))
        return {};
    return PoigneeImprimante(h);
}

// The printer's capability `quoi` as an array of T (DeviceCapabilitiesW's papers or bins).
template <typename T>
std::vector<T> Capacites(const std::wstring &nom, const wchar_t *port, WORD quoi)
{
    const int n = DeviceCapabilitiesW(nom.c_str(), port, quoi, nullptr, nullptr);
    if (n <= 0)
        return {};
    std::vector<T> valeurs(static_cast<std::size_t>(n));
    if (DeviceCapabilitiesW(nom.c_str(), port, quoi, reinterpret_cast<wchar_t *>(valeurs.data()), nullptr) <= 0)
        return {};
    return valeurs;
}

// The jobs of the printer's queue named `document`, by number.
std::set<DWORD> TravauxNommes(const std::wstring &imprimante, const std::wstring &document)
{
    std::set<DWORD> numeros;
    const PoigneeImprimante h = OuvrirImprimante(imprimante);
    if (!h)
        return numeros;
    DWORD taille = 0, nombre = 0;
    EnumJobsW(h.get(), 0, 0xFFFFFFFF, 1, nullptr, 0, &taille, &nombre);
    if (taille == 0)
        return numeros;
    std::vector<BYTE> octets(taille);
    if (!EnumJobsW(h.get(), 0, 0xFFFFFFFF, 1, octets.data(), taille, &taille, &nombre))
        return numeros;
    const auto *travaux = reinterpret_cast<const JOB_INFO_1W *>(octets.data());
    for (DWORD i = 0; i < nombre; ++i)
        if (travaux[i].pDocument && document == travaux[i].pDocument)
            numeros.insert(travaux[i].JobId);
    return numeros;
}

// Qt's Windows print engine says a failed EndPage or EndDoc only as a warning, and its painter
// ends as if the page had been printed. The warnings of the thread that prints are caught here,
// so that a page the spooler did not take is never reported as printed; every message still
// goes on to the handler that was in place.
thread_local bool *t_echecMoteur = nullptr;
thread_local bool t_silence = false;
QtMessageHandler g_gestionnairePrecedent = nullptr;

void CapterMessages(QtMsgType type, const QMessageLogContext &contexte, const QString &message)
{
    const bool moteur = message.contains(QLatin1String("PrintEngine::")) && message.contains(QLatin1String("failed"));
    if (moteur && t_echecMoteur)
        *t_echecMoteur = true;
    if (moteur && t_silence)
        return;
    if (g_gestionnairePrecedent)
        g_gestionnairePrecedent(type, contexte, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

void InstallerCapture()
{
    static std::once_flag fait;
    std::call_once(fait, [] { g_gestionnairePrecedent = qInstallMessageHandler(CapterMessages); });
}

// One print's job, as the spooler's thread keeps it: only that thread touches the printer.
struct Travail
{
    std::wstring imprimante;
    std::wstring document;
    std::unique_ptr<QPrinter> printer;
    QPainter peintre;
    DWORD numero = 0; // the job's number in the spooler; 0 while unknown
    std::atomic_bool abandonne{false};
    std::atomic_bool pageEntiere{false};

    // Deletes a job that will not get its page: the spooler drops it, and the document is
    // ended unprinted.
    void supprimer()
    {
        if (numero != 0)
            if (const PoigneeImprimante h = OuvrirImprimante(imprimante))
                SetJobW(h.get(), numero, 0, nullptr, JOB_CONTROL_DELETE);
        if (peintre.isActive()) {
            if (auto *moteur = dynamic_cast<QWin32PrintEngine *>(printer->printEngine()))
                AbortDoc(moteur->getDC());
            // Ending an aborted document fails, as it should: nothing to say about it.
            t_silence = true;
            peintre.end();
            t_silence = false;
        }
    }
};

// The spooler's calls of one print, on a thread of their own and one after the other: a call
// that hangs (a print server that does not answer) holds that thread alone, and the request
// that waits for it gives up at its deadline; what the late call does then is decided by the
// flags it finds (a job given up is deleted as soon as it exists).
class FilSpouleur
{
public:
    FilSpouleur()
        : m_file(std::make_shared<File>())
    {
        std::thread([file = m_file] { file->boucle(); }).detach();
    }
    ~FilSpouleur()
    {
        {
            const std::lock_guard garde(m_file->verrou);
            m_file->fin = true;
        }
        m_file->signal.notify_all();
    }
    FilSpouleur(const FilSpouleur &) = delete;
    FilSpouleur &operator=(const FilSpouleur &) = delete;

    // Runs `tache` on the thread; false when the wait ended first, the task running later.
    bool executer(std::function<void()> tache, const ServiceImpression::Attente &attente)
    {
        auto fait = std::make_shared<bool>(false);
        {
            const std::lock_guard garde(m_file->verrou);
            m_file->taches.push_back([tache = std::move(tache), fait, file = m_file.get()] {
                tache();
                const std::lock_guard garde(file->verrou);
                *fait = true;
                file->faites.notify_all();
            });
        }
        m_file->signal.notify_all();
        std::unique_lock garde(m_file->verrou);
        // The abandon flag is not signalled: it is looked at every 50 ms.
        while (!*fait && !attente.finie())
            m_file->faites.wait_for(garde, std::chrono::milliseconds(50));
        return *fait;
    }

    // Runs `tache` after the others, waiting for nothing.
    void poster(std::function<void()> tache)
    {
        {
            const std::lock_guard garde(m_file->verrou);
            m_file->taches.push_back(std::move(tache));
        }
        m_file->signal.notify_all();
    }

private:
    struct File
    {
        std::mutex verrou;
        std::condition_variable signal;
        std::condition_variable faites;
        std::deque<std::function<void()>> taches;
        bool fin = false;

        void boucle()
        {
            for (;;) {
                std::function<void()> tache;
                {
                    std::unique_lock garde(verrou);
                    signal.wait(garde, [this] { return fin || !taches.empty(); });
                    if (taches.empty())
                        return;
                    tache = std::move(taches.front());
                    taches.pop_front();
                }
                try {
                    tache();
                } catch (...) {
                    // A task's failure (no memory) is its waiter's: it finds the task not done.
                }
            }
        }
    };
    std::shared_ptr<File> m_file;
};

class ServiceImpressionWindows final : public ServiceImpression
{
public:
    ServiceImpressionWindows() { InstallerCapture(); }

    ~ServiceImpressionWindows() override
    {
        // A job that neither got its page nor was cancelled is never ended as printed.
        m_fil.poster([travail = m_travail] {
            if (travail->peintre.isActive())
                travail->supprimer();
            travail->printer.reset();
        });
    }

    Issue chercherImprimante(Imprimante &imprimante, const Attente &attente) override
    {
        auto resultat = std::make_shared<std::pair<Issue, Imprimante>>(Issue::SansReponse, Imprimante{});
        auto travail = m_travail;
        if (!m_fil.executer([resultat, travail] { resultat->first = chercher(resultat->second, *travail); }, attente))
            return Issue::SansReponse;
        imprimante = resultat->second;
        return resultat->first;
    }

    Issue ouvrirTravail(const Imprimante &imprimante, const QString &titre, const Attente &attente) override
    {
        auto issue = std::make_shared<Issue>(Issue::SansReponse);
        auto travail = m_travail;
        const bool fait = m_fil.executer([issue, travail, imprimante, titre] {
            *issue = ouvrir(*travail, imprimante, titre);
            // Given up while the spooler was opening it: the job goes at once.
            if (*issue == Issue::Ok && travail->abandonne)
                travail->supprimer();
        }, attente);
        if (!fait)
            m_travail->abandonne = true;
        return fait ? *issue : Issue::SansReponse;
    }

    Issue envoyerPage(const Page &page, const Attente &attente, bool &pageEntiere) override
    {
        auto issue = std::make_shared<Issue>(Issue::SansReponse);
        auto travail = m_travail;
        const bool fait = m_fil.executer([issue, travail, page] { *issue = peindre(*travail, page); }, attente);
        pageEntiere = m_travail->pageEntiere;
        if (!fait && !pageEntiere)
            m_travail->abandonne = true;
        return fait ? *issue : Issue::SansReponse;
    }

    Issue lireSort(Sort &sort, const Attente &attente) override
    {
        auto resultat = std::make_shared<std::pair<Issue, Sort>>(Issue::SansReponse, Sort::EnAttente);
        auto travail = m_travail;
        if (!m_fil.executer([resultat, travail] { resultat->first = lire(*travail, resultat->second); }, attente))
            return Issue::SansReponse;
        sort = resultat->second;
        return resultat->first;
    }

    void annuler(const Attente &attente) override
    {
        m_travail->abandonne = true;
        m_fil.executer([travail = m_travail] {
            if (!travail->pageEntiere)
                travail->supprimer();
        }, attente);
    }

private:
    static Issue chercher(Imprimante &imprimante, Travail &travail)
    {
        DWORD longueur = 0;
        GetDefaultPrinterW(nullptr, &longueur);
        std::wstring nom;
        if (longueur > 0) {
            nom.resize(longueur);
            if (!GetDefaultPrinterW(nom.data(), &longueur))
                nom.clear();
            else
                nom.resize(longueur > 0 ? longueur - 1 : 0); // without its terminating null
        }
        if (nom.empty()) {
            DWORD taille = 0, nombre = 0;
            EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &taille, &nombre);
            return taille > 0 ? Issue::SansDefaut : Issue::AucuneImprimante;
        }

        const PoigneeImprimante h = OuvrirImprimante(nom);
        if (!h)
            return Issue::FileFermee;
        DWORD taille = 0;
        GetPrinterW(h.get(), 2, nullptr, 0, &taille);
        std::vector<BYTE> octets(taille);
        if (taille == 0 || !GetPrinterW(h.get(), 2, octets.data(), taille, &taille))
            return Issue::FileFermee;
        const auto *info = reinterpret_cast<const PRINTER_INFO_2W *>(octets.data());

        travail.imprimante = nom;
        imprimante.nom = QString::fromStdWString(nom);
        imprimante.peintLaPage = true;
        imprimante.accepte = !(info->Status & PRINTER_STATUS_PENDING_DELETION);
        imprimante.arretee = (info->Status & PRINTER_STATUS_PAUSED) != 0;

        // A4 where the driver offers it, else the driver's own default paper.
        const auto papiers = Capacites<WORD>(nom, info->pPortName, DC_PAPERS);
        const auto tailles = Capacites<POINT>(nom, info->pPortName, DC_PAPERSIZE); // tenths of mm
        short choisi = info->pDevMode ? info->pDevMode->dmPaperSize : 0;
        for (const WORD p : papiers)
            if (p == DMPAPER_A4)
                choisi = DMPAPER_A4;
        imprimante.media = QByteArray::number(choisi);
        imprimante.papierMm = choisi == DMPAPER_A4 ? QSizeF(210, 297) : QSizeF();
        for (std::size_t i = 0; choisi != DMPAPER_A4 && i < papiers.size() && i < tailles.size(); ++i)
            if (papiers[i] == WORD(choisi))
                imprimante.papierMm = QSizeF(tailles[i].x / 10.0, tailles[i].y / 10.0);
        for (const WORD b : Capacites<WORD>(nom, info->pPortName, DC_BINS))
            if (b == DMBIN_AUTO)
                imprimante.sourceAuto = true;
        return Issue::Ok;
    }

    static Issue ouvrir(Travail &travail, const Imprimante &imprimante, const QString &titre)
    {
        travail.document = titre.toStdWString();
        travail.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        QPrinter &printer = *travail.printer;
        printer.setPrinterName(imprimante.nom);
        if (!printer.isValid())
            return Issue::FileFermee;
        // The sheet's corner is the device's origin, where the page was recorded from.
        printer.setFullPage(true);
        const QPageSize papier = imprimante.papierMm.isValid()
                                     ? QPageSize(imprimante.papierMm, QPageSize::Millimeter)
                                     : QPageSize(QPageSize::A4);
        QPageLayout mise(papier, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        mise.setMode(QPageLayout::FullPageMode);
        printer.setPageLayout(mise);
        printer.setCopyCount(1);
        printer.setCollateCopies(false);
        printer.setDuplex(QPrinter::DuplexNone);
        printer.setColorMode(QPrinter::Color);
        if (imprimante.sourceAuto)
            printer.setPaperSource(QPrinter::Auto);
        printer.setDocName(titre);
        // The job's number is the one job of that name the queue did not have before.
        const std::set<DWORD> avant = TravauxNommes(travail.imprimante, travail.document);
        if (!travail.peintre.begin(&printer))
            return Issue::Refus;
        std::set<DWORD> nouveaux;
        for (const DWORD n : TravauxNommes(travail.imprimante, travail.document))
            if (!avant.count(n))
                nouveaux.insert(n);
        if (nouveaux.size() == 1)
            travail.numero = *nouveaux.begin();
        return Issue::Ok;
    }

    static Issue peindre(Travail &travail, const Page &page)
    {
        if (!travail.peintre.isActive() || page.feuilles.isEmpty())
            return Issue::Refus;
        bool echec = false;
        t_echecMoteur = &echec;
        for (qsizetype i = 0; i < page.feuilles.size() && !echec && !travail.abandonne; ++i) {
            if (i > 0 && !travail.printer->newPage())
                echec = true;
            else
                PeindreFeuille(travail.peintre, page, i);
        }
        if (echec || travail.abandonne) {
            t_echecMoteur = nullptr;
            travail.supprimer();
            return Issue::Refus;
        }
        // Ending the document hands the job to the spooler: from here it may print.
        travail.pageEntiere = true;
        travail.peintre.end();
        t_echecMoteur = nullptr;
        return echec ? Issue::Refus : Issue::Ok;
    }

    static Issue lire(const Travail &travail, Sort &sort)
    {
        sort = Sort::EnAttente;
        if (travail.numero == 0)
            return Issue::Ok; // not found when opened: nothing to read
        const PoigneeImprimante h = OuvrirImprimante(travail.imprimante);
        if (!h)
            return Issue::ServeurAbsent;
        DWORD taille = 0;
        GetJobW(h.get(), travail.numero, 1, nullptr, 0, &taille);
        std::vector<BYTE> octets(taille);
        if (taille == 0 || !GetJobW(h.get(), travail.numero, 1, octets.data(), taille, &taille)) {
            // The spooler keeps no job once it is printed (or, under wine, handed to the print
            // server): gone is printed.
            sort = Sort::Termine;
            return Issue::Ok;
        }
        const DWORD etat = reinterpret_cast<const JOB_INFO_1W *>(octets.data())->Status;
        if (etat & (JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE))
            sort = Sort::Termine;
        else if (etat & (JOB_STATUS_DELETING | JOB_STATUS_DELETED))
            sort = Sort::Annule;
        else if (etat & JOB_STATUS_PRINTING)
            sort = Sort::EnCours;
        return Issue::Ok;
    }

    FilSpouleur m_fil;
    std::shared_ptr<Travail> m_travail = std::make_shared<Travail>();
};

} // namespace

std::unique_ptr<ServiceImpression> CreerServiceImpressionDuSysteme()
{
    return std::make_unique<ServiceImpressionWindows>();
}
