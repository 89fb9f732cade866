#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QSizeF>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

// The print server seen through its own protocol (IPP over libcups, loaded at the first call):
// which printer is the default, what paper it takes and whether it accepts jobs, then one PDF job
// with every option stated. Each call blocks, so it is meant to run off the interface thread; it gives up at its
// deadline or as soon as `abandon` is set, so that a hung server never holds it for long.
class ServeurCups
{
public:
    enum class Issue {
        Ok,
        BibliothequeAbsente, // libcups cannot be loaded (not installed, or lacking a function)
        ServeurAbsent,    // nothing listens where the server should be
        ServeurMuet,      // the server took the connection but does not answer
        AucuneImprimante, // the server has no queue
        SansDefaut,       // queues, but none is the default
        Refus,            // the queue or the server refused the job
    };

    // The default printer as the server describes it.
    struct File
    {
        QString nom;
        QByteArray media;       // the paper of the job, a PWG name ("iso_a4_210x297mm")
        QSizeF papierMm;        // that paper's size, portrait
        bool accepte = true;    // printer-is-accepting-jobs
        bool arretee = false;   // stopped: jobs wait in the queue
        bool sourceAuto = false; // takes "auto" as paper source
    };

    struct Reponse
    {
        Issue issue = Issue::Ok;
        QString detail; // the server's own words, when it gave any
        File file;
        int travail = 0; // the job's id once it is queued
    };

    // The default printer, or why there is none. The paper is A4 when the printer takes it,
    // else the printer's own default paper.
    static Reponse chercherImprimante(QDeadlineTimer limite, const std::atomic_bool &abandon);

    // Queues one PDF job named `titre` on `file`: one copy, portrait, one-sided, the paper of
    // `file`, automatic paper source where the printer has one, no scaling. The job is created
    // first; `document` is then asked for the page, and may wait for it to be made (nothing: the
    // page will not come, and the job is cancelled).
    static Reponse envoyer(const File &file, const std::function<std::optional<QByteArray>()> &document,
                           const QString &titre, QDeadlineTimer limite, const std::atomic_bool &abandon);
};
