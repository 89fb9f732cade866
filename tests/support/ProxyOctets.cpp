/*
 * Relays bytes between the program and a server over Unix sockets, delaying the replies and, once
 * a connection has sent a set number of bytes, killing or stopping the server or freezing the
 * relay itself. demarrer() prepares the descriptors and then starts one thread, which runs
 * boucle() and does all the forwarding on non-blocking sockets around a single poll(). The other
 * methods are called from outside that thread: they read the results under m_verrou, or leave a
 * request and wake the loop through the pipe m_reveil. arreter() joins the thread before it closes
 * anything, and demarrer() calls it first, so an object can be started again.
 */
#include "ProxyOctets.h"

#include <QDebug>
#include <QFile>

#include <deque>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
// Some glibc 2.36 builds declare these without C linkage for C++.
extern "C" {
#include <sys/pidfd.h>
}
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The most one recv() takes. A connection reads at most once per side in each turn of the loop, so
// a long transfer does not keep the others waiting.
constexpr qsizetype kTailleLecture = 64 * 1024;
// The program's bytes waiting for the server are not read further past this: a server that
// does not read holds the program back, as a full socket would.
constexpr qsizetype kTamponMaximal = 1024 * 1024;
// Bounds both the wait for a resumption asked from outside and the wait for the server to be seen
// stopped.
constexpr int kDelaiRepriseMs = 2000;

// Fills the address, or returns false for a path that is empty or too long. The structure is
// zeroed first and the length must stay below the size of sun_path, so the path always ends with a
// zero byte.
bool adresseUnix(const QByteArray &chemin, sockaddr_un &adresse)
{
    adresse = {};
    adresse.sun_family = AF_UNIX;
    if (chemin.isEmpty() || size_t(chemin.size()) >= sizeof adresse.sun_path)
        return false;
    std::copy(chemin.begin(), chemin.end(), adresse.sun_path);
    return true;
}

// Resets the variable to -1, so closing twice does nothing and cannot hit a descriptor that has
// since reused the number.
void fermer(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

int millisecondesJusqua(ProxyOctets::Horloge::time_point instant, ProxyOctets::Horloge::time_point maintenant)
{
    if (instant <= maintenant)
        return 0;
    // Rounded up, so that a wake-up never comes just before the instant and spins.
    return int(std::chrono::ceil<std::chrono::milliseconds>(instant - maintenant).count());
}

} // namespace

// One connection taken from the program and the one opened to the server for it.
struct ProxyOctets::Liaison
{
    // Bytes read from the server in one go, held until they may be passed back.
    struct Morceau
    {
        // Not sent before this instant. Due times never decrease along the queue, so looking at
        // the first chunk is enough.
        Horloge::time_point du;
        QByteArray octets;
        bool fin = false; // the server's end of the connection, passed on in its turn
    };

    // Both descriptors belong to this object; its destructor closes them, which is how each side
    // sees the connection end.
    int client = -1;
    int serveur = -1;
    // Stays valid while the relay runs: entries are only appended to m_connexions, and it is
    // cleared only in demarrer(), when no thread is running.
    qsizetype indice = 0; // in m_connexions
    QByteArray versServeur;
    std::deque<Morceau> versClient;
    qsizetype ecritEnTete = 0; // bytes of the first chunk already passed back
    Horloge::time_point dernierDu{};
    // Set once nothing more will be read from that side; bytes already queued can still go out.
    bool clientFini = false;
    bool serveurFini = false;
    bool ecritureServeurFermee = false;
    // Set when the program sends, cleared by the server's next bytes: it marks the first bytes of
    // a reply.
    bool clientAParle = false;
    // Only marks the connection; boucle() deletes it at the end of the turn, once its walk over
    // the list is over.
    bool morte = false;
    qint64 envoyes = 0;
    qint64 recus = 0;

    ~Liaison()
    {
        fermer(client);
        fermer(serveur);
    }
};

ProxyOctets::ProxyOctets() = default;

ProxyOctets::~ProxyOctets()
{
    arreter();
}

bool ProxyOctets::demarrer(const QString &prise, const QString &serveur, qint64 pidServeur, const Reglages &reglages)
{
    // Ends an earlier run, thread included, so that the fields below can be set again.
    arreter();
    m_prise = prise;
    m_cheminServeur = QFile::encodeName(serveur);
    m_reglages = reglages;
    m_fin = false;
    m_repriseDemandee = false;
    {
        const std::lock_guard garde(m_verrou);
        m_connexions.clear();
        m_instantAction.reset();
        m_instantReprise.reset();
        m_reprisePrevue.reset();
        m_declenche = m_serveurFige = m_relaisFige = false;
    }

    // A descriptor of the process rather than its number: a signal can never reach another
    // process that took the number after the server ended.
    m_pidServeur = pidServeur;
    m_serveurArreteAvantSeuil = false;
    if (pidServeur > 0)
        m_pidfd = ::pidfd_open(pid_t(pidServeur), 0);
    // Only killing or stopping the server needs its process; with no action, or when the relay
    // itself freezes, the relay works without one.
    if (reglages.action != Action::Aucune && reglages.action != Action::FigerRelais && m_pidfd < 0) {
        qWarning().noquote() << "ProxyOctets: cannot reach the server's process" << pidServeur << ":"
                             << qt_error_string(errno);
        arreter();
        return false;
    }

    // The path is unlinked before bind(), which fails when a file already exists there.
    const QByteArray chemin = QFile::encodeName(prise);
    sockaddr_un adresse;
    if (!adresseUnix(chemin, adresse)) {
        qWarning().noquote() << "ProxyOctets: socket path too long:" << prise;
        arreter();
        return false;
    }
    ::unlink(chemin.constData());
    m_ecoute = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // The listening socket is non-blocking because accepter() calls accept4() until it fails.
    // After a failure here, arreter() closes whatever was opened.
    if (m_ecoute < 0 || ::bind(m_ecoute, reinterpret_cast<const sockaddr *>(&adresse), sizeof adresse) != 0
        || ::listen(m_ecoute, 64) != 0 || ::pipe2(m_reveil, O_NONBLOCK | O_CLOEXEC) != 0) {
        qWarning().noquote() << "ProxyOctets: cannot listen on" << prise << ":" << qt_error_string(errno);
        arreter();
        return false;
    }
    // Started last: the thread uses the descriptors and settings prepared above.
    m_fil = std::thread([this] { boucle(); });
    return true;
}

void ProxyOctets::arreter()
{
    // The thread goes first, since it polls the descriptors closed below. It may be sleeping in
    // poll() with no time limit, so it is woken after m_fin is set.
    if (m_fil.joinable()) {
        m_fin = true;
        reveiller();
        m_fil.join();
    }
    {
        const std::lock_guard garde(m_verrou);
        // A server left stopped would stay so after the relay is gone. The signal goes through
        // m_pidfd, which must therefore still be open here.
        if (m_serveurFige) {
            signalerServeur(SIGCONT);
            m_serveurFige = false;
        }
        m_relaisFige = false;
    }
    fermer(m_ecoute);
    fermer(m_reveil[0]);
    fermer(m_reveil[1]);
    fermer(m_pidfd);
    // Empty until the first demarrer(), when there is no socket file to remove.
    if (!m_prise.isEmpty())
        ::unlink(QFile::encodeName(m_prise).constData());
}

void ProxyOctets::pointerLesClients() const
{
    // CUPS clients take a value that starts with a slash as the path of a local socket.
    qputenv("CUPS_SERVER", QFile::encodeName(m_prise));
}

std::optional<ProxyOctets::Horloge::time_point> ProxyOctets::instantAction() const
{
    const std::lock_guard garde(m_verrou);
    return m_instantAction;
}

std::optional<ProxyOctets::Horloge::time_point> ProxyOctets::instantReprise() const
{
    const std::lock_guard garde(m_verrou);
    return m_instantReprise;
}

QList<ProxyOctets::Connexion> ProxyOctets::connexions() const
{
    const std::lock_guard garde(m_verrou);
    return m_connexions;
}

// The bounds are running totals of bytes sent on one connection, each noted when a reply began, so
// a request's length is the difference between two of them. Bounds 200, 1700 and 1900 give lengths
// 200, 1500 and 200, and the result is 1700, a position in that connection and not a length. The
// first of equal lengths wins; without any reply the result is 0.
qint64 ProxyOctets::finDeLaPlusLongueRequete() const
{
    qint64 fin = 0, longueur = 0;
    for (const Connexion &c : connexions()) {
        qint64 debut = 0;
        for (const qint64 borne : c.envoyesAvantReponse) {
            if (borne - debut > longueur) {
                longueur = borne - debut;
                fin = borne;
            }
            debut = borne;
        }
    }
    return fin;
}

// False at once when nothing is frozen, and also when the relay's thread has not resumed within
// the time limit.
bool ProxyOctets::reprendre()
{
    {
        const std::lock_guard garde(m_verrou);
        if (!m_serveurFige && !m_relaisFige)
            return false;
    }
    // Set before the wake-up, so that the loop finds the request when it leaves poll().
    m_repriseDemandee = true;
    reveiller();
    // Done by the relay's thread; returns once it is, so that the caller can count on it.
    const auto limite = Horloge::now() + std::chrono::milliseconds(kDelaiRepriseMs);
    while (Horloge::now() < limite) {
        {
            const std::lock_guard garde(m_verrou);
            if (!m_serveurFige && !m_relaisFige)
                return true;
        }
        // Sleeps with the lock released, because reprendreMaintenant() needs it to clear the
        // flags.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void ProxyOctets::reveiller() const
{
    // The byte's value does not matter. The pipe is non-blocking: if it is full the write fails,
    // but the bytes already in it wake the loop just as well.
    if (m_reveil[1] >= 0) {
        const char octet = 0;
        [[maybe_unused]] const ssize_t n = ::write(m_reveil[1], &octet, 1);
    }
}

bool ProxyOctets::signalerServeur(int signal)
{
    if (m_pidfd < 0 || ::pidfd_send_signal(m_pidfd, signal, nullptr, 0) != 0) {
        qWarning().noquote() << "ProxyOctets: cannot signal the server:" << qt_error_string(errno);
        return false;
    }
    return true;
}

// Before the bytes that cross the threshold are forwarded: the server is stopped, and this
// returns once the kernel says it is, so that it cannot read them first.
void ProxyOctets::arreterServeurAvantSeuil()
{
    // Runs once per start, whichever connection comes near the threshold first; the other actions
    // leave the server running.
    if (m_serveurArreteAvantSeuil || (m_reglages.action != Action::TuerServeur && m_reglages.action != Action::FigerServeur))
        return;
    m_serveurArreteAvantSeuil = true;
    {
        // The lock covers the signal and the flag only, so outside callers are not held up during
        // the wait below.
        const std::lock_guard garde(m_verrou);
        m_serveurFige = signalerServeur(SIGSTOP);
    }
    // A signal is sent without waiting for its effect, so the state is read until the kernel
    // reports it. The file is reopened each time to get a fresh state.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(m_pidServeur));
    const auto limite = Horloge::now() + std::chrono::milliseconds(kDelaiRepriseMs);
    while (Horloge::now() < limite) {
        stat.close();
        if (!stat.open(QIODevice::ReadOnly))
            return;
        const QByteArray texte = stat.readAll();
        // The line reads like "123 (name) S 1 ...", and the name may itself contain blanks or
        // parentheses. The state letter is thus found two characters after the last closing
        // parenthesis; "T" means stopped.
        const qsizetype fin = texte.lastIndexOf(')');
        if (fin < 0 || texte.mid(fin + 2, 1) == "T")
            return;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// Runs the action, on the relay's thread, once what crossed the threshold has been forwarded.
void ProxyOctets::declencher(Horloge::time_point maintenant)
{
    // m_declenche is shared by all connections: the first one past the threshold runs the action,
    // and later calls return.
    const std::lock_guard garde(m_verrou);
    if (m_declenche)
        return;
    m_declenche = true;
    switch (m_reglages.action) {
    case Action::Aucune:
        return;
    case Action::TuerServeur:
        // SIGKILL also ends a stopped process. The flag is cleared next so that nobody tries to
        // resume a dead server.
        signalerServeur(SIGKILL);
        m_serveurFige = false;
        // Nothing listens where the server was: a new connection is refused, not taken and dropped.
        fermer(m_ecoute);
        break;
    case Action::FigerServeur:
        break; // stopped already, before the bytes went
    case Action::FigerRelais:
        m_relaisFige = true;
        break;
    }
    m_instantAction = maintenant;
    // A negative delay schedules nothing, and neither does a killed server, since no flag is then
    // set.
    if (m_reglages.repriseApresMs >= 0 && (m_serveurFige || m_relaisFige))
        m_reprisePrevue = maintenant + std::chrono::milliseconds(m_reglages.repriseApresMs);
}

// Runs on the relay's thread, for a request from reprendre() or when the planned instant comes.
void ProxyOctets::reprendreMaintenant(Horloge::time_point maintenant)
{
    const std::lock_guard garde(m_verrou);
    m_reprisePrevue.reset();
    if (!m_serveurFige && !m_relaisFige)
        return;
    // The signal goes out before the flags are cleared, under one lock, so when reprendre() sees
    // them cleared the server has already been signalled.
    if (m_serveurFige)
        signalerServeur(SIGCONT);
    m_serveurFige = m_relaisFige = false;
    m_instantReprise = maintenant;
}

// Takes every waiting connection, until the non-blocking accept4() has none left, and opens one to
// the server for each.
void ProxyOctets::accepter(QList<Liaison *> &liaisons)
{
    for (;;) {
        const int client = ::accept4(m_ecoute, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0)
            return;
        auto *liaison = new Liaison;
        liaison->client = client;
        sockaddr_un adresse;
        adresseUnix(m_cheminServeur, adresse);
        liaison->serveur = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (liaison->serveur < 0
            || ::connect(liaison->serveur, reinterpret_cast<const sockaddr *>(&adresse), sizeof adresse) != 0) {
            // The server is gone: the program sees its connection end at once.
            delete liaison;
            continue;
        }
        {
            // The index is the size before the append, so both are done under one lock.
            const std::lock_guard garde(m_verrou);
            liaison->indice = m_connexions.size();
            m_connexions.append(Connexion());
        }
        liaisons.append(liaison);
    }
}

// Each turn handles a due resumption, lists what to wait for, sleeps in poll(), then moves bytes
// both ways for each connection. Only this thread touches the connections, so m_verrou is taken
// just for the fields read from outside.
void ProxyOctets::boucle()
{
    QList<Liaison *> liaisons;
    std::vector<pollfd> attentes;
    QByteArray lecture(kTailleLecture, Qt::Uninitialized);
    const auto retard = std::chrono::milliseconds(m_reglages.retardMs);
    const auto retardReponse = std::chrono::milliseconds(m_reglages.retardReponseMs);

    while (!m_fin) {
        Horloge::time_point maintenant = Horloge::now();
        bool relaisFige;
        // Horloge::time_point::max() when no resumption is due.
        Horloge::time_point reprisePrevue;
        {
            const std::lock_guard garde(m_verrou);
            reprisePrevue = m_reprisePrevue.value_or(Horloge::time_point::max());
        }
        // exchange() reads and clears the request in one step, so one that arrives afterwards is
        // kept for the next turn.
        if (m_repriseDemandee.exchange(false) || maintenant >= reprisePrevue) {
            reprendreMaintenant(maintenant);
            reprisePrevue = Horloge::time_point::max();
        }
        {
            // Read after the resumption, so that a relay just released forwards again in this same
            // turn.
            const std::lock_guard garde(m_verrou);
            relaisFige = m_relaisFige;
        }

        attentes.clear();
        attentes.push_back({m_reveil[0], POLLIN, 0});
        // Kept for the whole turn because m_ecoute can be closed during it, while the positions in
        // `attentes` depend on its value now.
        const bool ecoute = m_ecoute >= 0;
        if (ecoute)
            attentes.push_back({m_ecoute, POLLIN, 0});
        // No time limit unless a chunk or a resumption is due later; the nearest of those instants
        // then sets the delay.
        int delai = -1;
        for (Liaison *l : std::as_const(liaisons)) {
            short cote = 0, serveur = 0;
            // While the relay is frozen nothing is asked for, so the bytes stay in the sockets and
            // their senders block once these are full.
            if (!relaisFige) {
                if (!l->clientFini && l->versServeur.size() < kTamponMaximal)
                    cote |= POLLIN;
                if (!l->versClient.empty()) {
                    // Room to write is watched only for a chunk already due; for a later one it
                    // would wake the loop at once, again and again, so its delay is used instead.
                    if (l->versClient.front().du <= maintenant)
                        cote |= POLLOUT;
                    else {
                        const int ms = millisecondesJusqua(l->versClient.front().du, maintenant);
                        delai = delai < 0 ? ms : std::min(delai, ms);
                    }
                }
                if (!l->serveurFini)
                    serveur |= POLLIN;
                if (!l->versServeur.isEmpty())
                    serveur |= POLLOUT;
            }
            // A side with nothing to wait for is left out (-1): an end already seen would wake
            // the loop again and again.
            attentes.push_back({relaisFige || (l->clientFini && !(cote & POLLOUT)) ? -1 : l->client, cote, 0});
            // poll() ignores a negative descriptor and reports no event for it, so each connection
            // keeps its two entries and the positions stay in step with `liaisons`.
            attentes.push_back({relaisFige || (l->serveurFini && !(serveur & POLLOUT)) ? -1 : l->serveur, serveur, 0});
        }
        if (reprisePrevue != Horloge::time_point::max()) {
            const int ms = millisecondesJusqua(reprisePrevue, maintenant);
            delai = delai < 0 ? ms : std::min(delai, ms);
        }
        if (::poll(attentes.data(), nfds_t(attentes.size()), delai) < 0 && errno != EINTR)
            break;
        if (attentes[0].revents & POLLIN) {
            char vide[64];
            // Emptied completely, otherwise the next poll() would return at once for wake-ups
            // already handled.
            while (::read(m_reveil[0], vide, sizeof vide) > 0) {
            }
        }
        if (ecoute && (attentes[1].revents & POLLIN))
            accepter(liaisons);
        // New connections are still taken while the relay is frozen, but none of their bytes move.
        if (relaisFige)
            continue;

        // poll() may have slept for long, and the due times below count from the arrival of the
        // bytes.
        maintenant = Horloge::now();
        const size_t premiere = ecoute ? 2 : 1;
        // The bound leaves out connections accepted in this turn, which have no entries yet. With
        // a listening socket and one polled connection there are 4 entries: i = 0 needs index 3
        // and passes, i = 1 would need 5 and stops.
        for (qsizetype i = 0; i < liaisons.size() && premiere + 2 * size_t(i) + 1 < attentes.size(); ++i) {
            Liaison &l = *liaisons[i];
            const short cote = attentes[premiere + 2 * size_t(i)].revents;
            const short serveur = attentes[premiere + 2 * size_t(i) + 1].revents;

            // The program's bytes, on to the server.
            if (cote & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(l.client, lecture.data(), size_t(lecture.size()), 0);
                if (n > 0) {
                    l.versServeur.append(lecture.constData(), n);
                    l.clientAParle = true;
                } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                    l.clientFini = true;
                }
            }
            const bool seuil = m_reglages.seuilOctets >= 0;
            while (!l.versServeur.isEmpty()) {
                // Tested with what is about to go. For a threshold of 1000 with 900 bytes sent and
                // 300 waiting, 1200 reaches it, so the server is stopped before this send.
                if (seuil && l.envoyes + l.versServeur.size() >= m_reglages.seuilOctets)
                    arreterServeurAvantSeuil();
                // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE, which
                // by default ends the whole test process.
                const ssize_t n = ::send(l.serveur, l.versServeur.constData(), size_t(l.versServeur.size()),
                                         MSG_NOSIGNAL);
                if (n <= 0) {
                    if (n < 0 && errno != EAGAIN && errno != EINTR) {
                        l.versServeur.clear(); // the server is gone; its end comes through its side
                        l.clientFini = true;
                    } else if (seuil && l.envoyes >= m_reglages.seuilOctets) {
                        declencher(Horloge::now()); // the server's socket is full: what fits is there
                    }
                    break;
                }
                l.versServeur.remove(0, n);
                l.envoyes += n;
                {
                    const std::lock_guard garde(m_verrou);
                    m_connexions[l.indice].envoyes = l.envoyes;
                }
                // Waits until the queue is empty, so that everything received so far is forwarded
                // before the action runs.
                if (seuil && l.envoyes >= m_reglages.seuilOctets && l.versServeur.isEmpty())
                    declencher(Horloge::now());
            }
            // Passes on the end of the program's stream once its last bytes are out. Only the
            // writing half is closed, so the server can still reply.
            if (l.clientFini && l.versServeur.isEmpty() && !l.ecritureServeurFermee) {
                ::shutdown(l.serveur, SHUT_WR);
                l.ecritureServeurFermee = true;
            }

            // The server's bytes, queued with their delay.
            if (serveur & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(l.serveur, lecture.data(), size_t(lecture.size()), 0);
                // Counted from the previous chunk's due time when that is later, which keeps the
                // order and adds the delays up. With 20 ms per chunk and 100 ms per reply, first
                // bytes arriving at 0 are due at 120, and a chunk arriving at 5 is due at 140.
                const auto du = std::max(maintenant, l.dernierDu) + retard
                    + (n > 0 && l.clientAParle ? retardReponse : Horloge::duration::zero());
                if (n > 0) {
                    if (l.clientAParle) {
                        l.clientAParle = false;
                        const std::lock_guard garde(m_verrou);
                        // The total sent when the reply begins, which marks where the request
                        // ended; finDeLaPlusLongueRequete() works from these.
                        m_connexions[l.indice].envoyesAvantReponse.append(l.envoyes);
                    }
                    l.versClient.push_back({du, QByteArray(lecture.constData(), n), false});
                    l.dernierDu = du;
                } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                    l.serveurFini = true;
                    // The end is queued like a chunk, so the program sees it after the delayed
                    // bytes and not before.
                    l.versClient.push_back({du, {}, true});
                    l.dernierDu = du;
                }
            }
            // Then back to the program, each chunk once it is due.
            while (!l.versClient.empty() && l.versClient.front().du <= Horloge::now()) {
                Liaison::Morceau &tete = l.versClient.front();
                if (tete.fin) {
                    l.morte = true;
                    break;
                }
                // Resumes where the last partial send stopped. When the socket is full the rest
                // stays in the queue, and POLLOUT is asked for in the next turn.
                const ssize_t n = ::send(l.client, tete.octets.constData() + l.ecritEnTete,
                                         size_t(tete.octets.size() - l.ecritEnTete), MSG_NOSIGNAL);
                if (n <= 0) {
                    if (n < 0 && errno != EAGAIN && errno != EINTR)
                        l.morte = true;
                    break;
                }
                l.ecritEnTete += n;
                l.recus += n;
                {
                    const std::lock_guard garde(m_verrou);
                    m_connexions[l.indice].recus = l.recus;
                }
                if (l.ecritEnTete == tete.octets.size()) {
                    l.versClient.pop_front();
                    l.ecritEnTete = 0;
                }
            }
            // Both ends done and nothing left to pass: the connection ends.
            if (l.clientFini && l.serveurFini && l.versClient.empty())
                l.morte = true;
        }
        // Goes backwards, so that removing one does not shift those still to be examined. Deleting
        // a connection closes both its sockets.
        for (qsizetype i = liaisons.size() - 1; i >= 0; --i)
            if (liaisons[i]->morte)
                delete liaisons.takeAt(i);
    }
    // Connections still open when the loop ends are closed here, and bytes still queued for them
    // are dropped.
    qDeleteAll(liaisons);
}
