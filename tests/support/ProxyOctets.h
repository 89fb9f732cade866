#pragma once

#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

// A byte relay between the program and a private print server, to make the faults that come in
// the middle of an exchange on demand: every answer late, the server killed or frozen once a
// given number of bytes of a request has reached it, or the relay itself frozen.
//
// It listens on a Unix socket of its own and opens one connection to the server for each
// connection it takes, forwarding both ways. It runs on a thread of its own, so it keeps
// forwarding, delaying and firing while the test's interface thread is busy or waits in a modal
// loop. The program reaches it through CUPS_SERVER (pointerLesClients()): libcups reads that
// variable once per thread, and the print exchange runs on a thread started for each print.
class ProxyOctets
{
public:
    using Horloge = std::chrono::steady_clock;

    enum class Action {
        Aucune,
        TuerServeur,  // SIGKILL; the relay's socket then refuses connections, as the dead server's would
        FigerServeur, // SIGSTOP: the server keeps its connections and answers nothing
        FigerRelais,  // the relay stops moving bytes both ways; the server itself goes on
    };

    struct Reglages
    {
        // Each chunk read from the server is passed back this long after it arrived or after the
        // previous chunk was passed, whichever is later: a relay that sleeps before each chunk.
        int retardMs = 0;
        // The first chunk of each answer (the server's first bytes after the program sent some)
        // is passed back this much later again: every answer late by this, whatever its chunks.
        int retardReponseMs = 0;
        // The action runs once, as soon as one connection has forwarded at least this many bytes
        // sent by the program (counted per connection, from its first byte; what the relay holds
        // of the program's bytes when the threshold is crossed is forwarded whole first).
        // Negative: never. For the server's actions the server is stopped before those bytes
        // are forwarded, so that they lie in its socket unread: killed or frozen, it has not
        // begun to answer them.
        qint64 seuilOctets = -1;
        Action action = Action::Aucune;
        // A frozen server or relay goes on by itself this long after the action; negative: only
        // when reprendre() is called.
        int repriseApresMs = -1;
    };

    // What passed on one connection, open or closed.
    struct Connexion
    {
        qint64 envoyes = 0; // bytes from the program, forwarded to the server
        qint64 recus = 0;   // bytes from the server, passed back to the program
        // `envoyes` each time the server began to answer after the program had sent something:
        // where each answered request (or part of one, such as the headers of a request that waits
        // for "100 Continue") ended in the program's byte stream.
        QList<qint64> envoyesAvantReponse;
    };

    ProxyOctets();
    ~ProxyOctets();
    ProxyOctets(const ProxyOctets &) = delete;
    ProxyOctets &operator=(const ProxyOctets &) = delete;

    // Listens on `prise` (removed first if it exists) and relays to the server's socket `serveur`,
    // whose daemon is the process `pidServeur` (the one the actions signal). False, with a warning
    // saying why, on failure.
    bool demarrer(const QString &prise, const QString &serveur, qint64 pidServeur, const Reglages &reglages);
    // Stops the thread, closes every connection, lets a server it froze go on and removes its
    // socket. Safe to repeat.
    void arreter();

    // Points this process's CUPS clients (the print exchange's threads started from now on) at
    // the relay: CUPS_SERVER is set to its socket. The server fixture restores the variable.
    void pointerLesClients() const;

    QString prise() const { return m_prise; }
    // When the action ran, once it has.
    std::optional<Horloge::time_point> instantAction() const;
    // When a frozen server or relay went on again, once it has.
    std::optional<Horloge::time_point> instantReprise() const;
    // Lets a frozen server or relay go on now; false when nothing is frozen.
    bool reprendre();
    // Every connection taken so far, in the order they were opened.
    QList<Connexion> connexions() const;
    // Where the longest request seen so far ended, in its connection's bytes from the program
    // (the `envoyes` at which the server began to answer it); 0 when nothing was answered. A
    // print's page is by far its longest request: a threshold just under this lands at the end
    // of its upload.
    qint64 finDeLaPlusLongueRequete() const;

private:
    struct Liaison;

    void boucle();
    void arreterServeurAvantSeuil();
    void declencher(Horloge::time_point maintenant);
    void reprendreMaintenant(Horloge::time_point maintenant);
    bool signalerServeur(int signal);
    void reveiller() const;
    void accepter(QList<Liaison *> &liaisons);

    QString m_prise;
    QByteArray m_cheminServeur;
    Reglages m_reglages;
    int m_ecoute = -1;
    int m_reveil[2] = {-1, -1};
    int m_pidfd = -1;
    qint64 m_pidServeur = 0;
    bool m_serveurArreteAvantSeuil = false; // relay thread only
    std::thread m_fil;
    std::atomic_bool m_fin{false};
    std::atomic_bool m_repriseDemandee{false};

    mutable std::mutex m_verrou; // guards what the test thread reads below
    QList<Connexion> m_connexions;
    std::optional<Horloge::time_point> m_instantAction;
    std::optional<Horloge::time_point> m_instantReprise;
    std::optional<Horloge::time_point> m_reprisePrevue;
    bool m_declenche = false;
    bool m_serveurFige = false;
    bool m_relaisFige = false;
};
