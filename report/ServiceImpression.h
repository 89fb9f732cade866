#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QPicture>
#include <QSizeF>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// The print system as the print exchange sees it, whatever serves it (a CUPS server, the Windows
// spooler): find the default printer, open a job on it, send it the page, read back what became
// of the job, cancel it. One object serves one print. Every call blocks the thread it runs on
// (never the interface thread) and gives up at the deadline of its `Attente` or as soon as its
// `abandon` is set; what the call then returns says which of the two ended it.
class ServiceImpression
{
public:
    // How one request to the print system ended.
    enum class Issue {
        Ok,
        BibliothequeAbsente, // the print system's client library cannot be loaded
        ServeurAbsent,       // nothing listens where the print server should be
        SansReponse,         // the server took the request and gave no answer in time
        ConnexionPerdue,     // the server went away (closed the connection) before answering
        AucuneImprimante,    // the system has no printer
        SansDefaut,          // printers, but none is the default
        FileFermee,          // the printer does not accept jobs
        Refus,               // the server answered, and refused the request
        Indisponible,        // this print system cannot take the page from the program at all
    };

    // The default printer, as the print system describes it.
    struct Imprimante
    {
        QString nom;
        QByteArray media;       // the paper of the job, in the print system's own name
        QSizeF papierMm;        // that paper's size, portrait
        bool accepte = true;    // it accepts jobs
        bool arretee = false;   // stopped: jobs wait in its queue
        bool sourceAuto = false; // it takes "automatic" as paper source
        // The print system paints the page on the printer itself (the Windows spooler): it
        // takes the page's drawing rather than a PDF document.
        bool peintLaPage = false;
    };

    // The page of one print, made for the printer found: a PDF document, or, for a print
    // system that paints the page itself, the drawing of each sheet.
    struct Page
    {
        QByteArray pdf;
        // What was painted on each sheet, recorded at `resolution` device pixels per inch
        // with the sheet's corner at the origin: the same drawing the PDF is made of.
        QList<QPicture> feuilles;
        int resolution = 0;
    };

    // What became of a job once its page was sent.
    enum class Sort {
        EnAttente, // queued, or held in the queue
        EnCours,   // being printed
        Termine,   // printed, or handed to the printer
        Annule,    // cancelled or aborted by the print system: it will not print
    };

    // Until when a request may wait, and the flag that ends the wait at once.
    struct Attente
    {
        QDeadlineTimer limite;
        const std::atomic_bool *abandon = nullptr;
        bool finie() const { return limite.hasExpired() || (abandon && abandon->load()); }
    };

    virtual ~ServiceImpression() = default;

    // The default printer. The paper is A4 where the printer takes it, else its own default.
    virtual Issue chercherImprimante(Imprimante &imprimante, const Attente &attente) = 0;
    // Opens the job named `titre` on `imprimante`: one copy, portrait, one-sided, the printer's
    // paper, automatic paper source where it has one, no scaling.
    virtual Issue ouvrirTravail(const Imprimante &imprimante, const QString &titre, const Attente &attente) = 0;
    // Sends the page as the job's only document and waits for the print system's word on it. `pageEntiere` is set once every byte has left this process: an
    // answer that does not come after that leaves the page's fate unknown.
    virtual Issue envoyerPage(const Page &page, const Attente &attente, bool &pageEntiere) = 0;
    // What became of the job once its page was accepted.
    virtual Issue lireSort(Sort &sort, const Attente &attente) = 0;
    // Cancels the job opened, if any; no answer is awaited beyond the deadline.
    virtual void annuler(const Attente &attente) = 0;
};

class QPainter;

// Paints one recorded sheet of `page` on the painter's device, the sheet's corner at the
// device's origin, whatever the device's resolution.
void PeindreFeuille(QPainter &p, const ServiceImpression::Page &page, qsizetype feuille);

// The print system of this platform, one object a print.
std::unique_ptr<ServiceImpression> CreerServiceImpression();
// The platform's own, defined once per platform (ServiceImpressionCups.cpp on Linux).
std::unique_ptr<ServiceImpression> CreerServiceImpressionDuSysteme();

// Replaces the platform's print system by another (a test's); an empty function restores it.
void RemplacerServiceImpression(std::function<std::unique_ptr<ServiceImpression>()> fabrique);
