#pragma once

#include "ServiceImpression.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>

// How one print ended, in the words the window shows.
struct FinImpression
{
    enum class Genre {
        Remise,      // the print system has the page; `message` is a remark, or empty
        Echec,       // the page did not reach a queue: say why and offer it as a PDF file
        SortInconnu, // the page was sent whole but its fate is unknown: say so, offer the PDF
        SansDefaut,  // no default printer: the user's own setting to make, nothing to offer
        Memoire,     // the program ran out of memory: nothing to offer that would need more
        Abandon,     // the report gave no page: nothing to say
    };
    Genre genre = Genre::Remise;
    QString message;
};
Q_DECLARE_METATYPE(FinImpression)

// One print's exchange with the print system, on a thread of its own so that the interface
// thread never waits for it: the printer is looked up, then its job opened while the interface
// makes the page, then the page sent and the job's fate read back. Each step ends in a signal
// on the interface thread. The print server has kDelaiServeurMs to answer each request; the
// time the interface takes to make the page, or the user spends in another window, is not the
// server's. A job left without its page is cancelled; a page sent whole is never cancelled,
// since it may already be printing.
class EchangeImpression : public QObject
{
    Q_OBJECT
public:
    // The longest the print server may take to answer one request: a multiple of the half
    // second in which the CUPS back end looks at its deadline, so that a silent server is said
    // within 2 seconds.
    static constexpr int kDelaiServeurMs = 1500;
    // The longest the end of the program waits for a job without its page to be cancelled.
    static constexpr int kDelaiFermetureMs = 150;

    explicit EchangeImpression(const QString &titre, int delaiServeurMs = kDelaiServeurMs, QObject *parent = nullptr);
    // Gives up a print still under way, without waiting: a job without its page is cancelled.
    ~EchangeImpression() override;

    void demarrer();
    // How many exchanges' threads are still running, those given up included (a server that
    // does not answer holds its thread until its request's deadline).
    static int FilsEnCours();
    // The page, once imprimanteTrouvee() has said on what paper, and in which form, to make it.
    void donnerPage(const ServiceImpression::Page &page);
    // No page will come: the job is cancelled and nothing more is signalled.
    void renoncer();
    // The same when the program ends, waiting kDelaiFermetureMs at the most for the
    // cancellation, so that a server that does not answer never holds the program's end.
    void fermer();

signals:
    void imprimanteTrouvee(const ServiceImpression::Imprimante &imprimante);
    void termine(const FinImpression &fin);

private:
    struct Partage;
    const QString m_titre;
    std::shared_ptr<Partage> m_partage;
};
