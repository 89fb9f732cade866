/*
 * Runs a private X server as a child process, with a window manager on request, and questions and
 * drives its windows through command-line tools. Starting the desktop rewrites this process's
 * environment, and the tools inherit it, so a query made afterwards reaches the new server without
 * naming it. Every program goes through one spawn helper: the long-lived ones are tied to this
 * process's life, while the short-lived ones have their output collected through a pipe and parsed
 * as text. Stopping undoes a full or a partial start, so the failure paths of the start use it
 * too.
 */
#include "BureauX.h"

#include <QByteArray>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QList>
#include <QPair>
#include <QRegularExpression>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed unchanged to the programs started here, which is how the DISPLAY set by demarrer()
// reaches xprop, xdotool and xwininfo.
extern char **environ;

namespace {

constexpr int kDelaiServeurMs = 15000;      // Xvfb answers in about 100 ms; a loaded machine is slower
constexpr int kDelaiGestionnaireMs = 15000; // openbox takes the screen in about 300 ms
constexpr int kDelaiArretMs = 5000;

using Horloge = std::chrono::steady_clock;

// The desktop whose server started last. arreter() clears it only if it still points at the object
// being stopped, so stopping an older desktop leaves a newer one registered.
BureauX *g_actif = nullptr;

std::vector<std::string> versChaines(const QString &programme, const QStringList &arguments)
{
    std::vector<std::string> v{programme.toStdString()};
    for (const QString &a : arguments)
        v.push_back(a.toStdString());
    return v;
}

// The pointers lead into the strings of `chaines`, which must therefore stay alive and unchanged
// until the spawn has returned. The closing null marks the end of the list for posix_spawnp.
std::vector<char *> versArgv(std::vector<std::string> &chaines)
{
    std::vector<char *> argv;
    for (std::string &c : chaines)
        argv.push_back(c.data());
    argv.push_back(nullptr);
    return argv;
}

// Starts a program with its standard input and error on /dev/null and its standard output on
// `sortie` (or /dev/null when -1), leaving the descriptor `garder` open in the child.
pid_t lancer(const QString &programme, const QStringList &arguments, int sortie = -1, int garder = -1)
{
    auto chaines = versChaines(programme, arguments);
    auto argv = versArgv(chaines);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (sortie >= 0)
        posix_spawn_file_actions_adddup2(&actions, sortie, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    (void)garder; // descriptors without FD_CLOEXEC stay open across the spawn
    pid_t pid = -1;
    // posix_spawnp looks the program up in PATH and returns the error number itself, hence
    // strerror(erreur) rather than errno.
    const int erreur = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (erreur != 0) {
        std::fprintf(stderr, "BureauX: cannot start %s: %s\n", argv[0], std::strerror(erreur));
        return -1;
    }
    return pid;
}

// Starts a program that must not outlive this test, even one that dies without unwinding (an
// abort, a crash): util-linux's setpriv asks the kernel to kill it when its parent dies, then
// becomes it. Otherwise an orphaned server and window manager (a suspended one stopped for ever)
// would be left behind.
pid_t lancerAttache(const QString &programme, const QStringList &arguments, int garder = -1)
{
    // A result of -1 means that setpriv itself could not start. If only `programme` is missing, a
    // pid still comes back and setpriv exits soon after, so callers have to watch the process as
    // well. Since setpriv execs the program, that pid is also the one to signal later.
    return lancer(QStringLiteral("setpriv"),
                  QStringList{QStringLiteral("--pdeathsig"), QStringLiteral("KILL"), QStringLiteral("--"), programme}
                      + arguments,
                  -1, garder);
}

// waitpid gives 0 only while the child runs. The call that finds it ended also reaps it, so its
// exit status can't be read afterwards.
bool enVie(pid_t pid)
{
    return pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0;
}

// Asks with SIGTERM, then forces with SIGKILL after kDelaiArretMs; either way the child is reaped
// and leaves no zombie. The pid is taken by reference and set to -1, which makes a second call do
// nothing.
void terminer(pid_t &pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    const auto fin = Horloge::now() + std::chrono::milliseconds(kDelaiArretMs);
    while (::waitpid(pid, nullptr, WNOHANG) == 0) {
        if (Horloge::now() > fin) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid = -1;
}

} // namespace

BureauX::~BureauX()
{
    arreter();
}

// Has to run before the application object is created, because Qt reads DISPLAY and
// QT_QPA_PLATFORM when it is constructed. A desktop already running in this object is stopped
// first. Without a window manager, it returns as soon as the server has given its display number.
bool BureauX::demarrer(bool avecGestionnaire, int largeur, int hauteur)
{
    arreter();
    m_largeur = largeur;
    m_hauteur = hauteur;

    // Xvfb chooses a free display number itself and writes it on this pipe: no race with
    // other tests starting their own server at the same moment.
    int tube[2];
    // A plain pipe, without O_CLOEXEC: the write end must stay open under the same number through
    // setpriv and into Xvfb, which is told that number by -displayfd.
    if (::pipe(tube) != 0) {
        std::perror("BureauX: pipe");
        return false;
    }
    const QString ecran = QStringLiteral("%1x%2x24").arg(largeur).arg(hauteur);
    m_xvfb = lancerAttache(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QString::number(tube[1]), QStringLiteral("-screen"),
                     QStringLiteral("0"), ecran, QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                     QStringLiteral("-dpi"), QStringLiteral("96"), QStringLiteral("-noreset")},
                    tube[1]);
    ::close(tube[1]);
    if (m_xvfb < 0) {
        ::close(tube[0]);
        return false;
    }
    QByteArray numero;
    const auto fin = Horloge::now() + std::chrono::milliseconds(kDelaiServeurMs);
    // The newline ends the number, so digits without it may be only part of it and reading goes
    // on. Polling in slices of 50 ms lets the loop notice a dead server long before the deadline.
    while (!numero.endsWith('\n') && Horloge::now() < fin) {
        pollfd p{tube[0], POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
            char c[16];
            const ssize_t n = ::read(tube[0], c, sizeof c);
            if (n <= 0)
                break;
            numero.append(c, n);
        }
        if (!enVie(m_xvfb))
            break;
    }
    ::close(tube[0]);
    if (!numero.endsWith('\n')) {
        std::fprintf(stderr, "BureauX: Xvfb did not report a display (is the package xvfb installed?)\n");
        arreter();
        return false;
    }
    // For example, "99\n" on the pipe becomes the display ":99".
    m_affichage = QLatin1Char(':') + QString::fromLatin1(numero.trimmed());
    g_actif = this;
    ::setenv("DISPLAY", m_affichage.toLocal8Bit().constData(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("WAYLAND_DISPLAY");

    if (!avecGestionnaire)
        return true;

    // openbox with its stock configuration only: a private configuration folder keeps any
    // user's own settings out of the test.
    m_dossierConfiguration = QDir::tempPath() + QStringLiteral("/korvelin-bureau-") + QString::number(::getpid());
    QDir().mkpath(m_dossierConfiguration);
    ::setenv("XDG_CONFIG_HOME", m_dossierConfiguration.toLocal8Bit().constData(), 1);
    m_openbox = lancerAttache(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (m_openbox < 0) {
        arreter();
        return false;
    }
    const auto finGestionnaire = Horloge::now() + std::chrono::milliseconds(kDelaiGestionnaireMs);
    while (Horloge::now() < finGestionnaire) {
        // openbox announces itself (_NET_SUPPORTING_WM_CHECK) before it has looked at the
        // screen's windows; a window mapped in between is never framed. The work area is
        // published once that start-up is over and its event loop runs.
        const QString vue = executer(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
        // xprop writes " = " only before a value; for a property not yet set it prints a message
        // without it.
        if (vue.contains(QLatin1String(" = ")))
            return true;
        if (!enVie(m_openbox))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::fprintf(stderr, "BureauX: openbox did not take the screen (is the package openbox installed?)\n");
    arreter();
    return false;
}

void BureauX::arreter()
{
    if (g_actif == this)
        g_actif = nullptr;
    // A manager stopped by suspendreGestionnaire() would otherwise leave SIGTERM pending until
    // terminer() ran out of time.
    if (m_openbox > 0)
        ::kill(m_openbox, SIGCONT); // a stopped process does not act on SIGTERM
    // The window manager goes before the server it is connected to, so that it ends on its own
    // signal and not on a lost connection.
    terminer(m_openbox);
    terminer(m_xvfb);
    if (!m_dossierConfiguration.isEmpty()) {
        QDir(m_dossierConfiguration).removeRecursively();
        m_dossierConfiguration.clear();
    }
    m_affichage.clear();
}

BureauX *BureauX::actif()
{
    return g_actif;
}

bool BureauX::suspendreGestionnaire()
{
    return m_openbox > 0 && ::kill(m_openbox, SIGSTOP) == 0;
}

bool BureauX::reprendreGestionnaire()
{
    return m_openbox > 0 && ::kill(m_openbox, SIGCONT) == 0;
}

QList<unsigned long> BureauX::fenetres(const QString &titre)
{
    // xdotool reads the name as a regular expression: the title is escaped to be taken literally,
    // and anchored so that a longer title containing it does not match.
    const QString sortie = executer(
        QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
         QLatin1Char('^') + QRegularExpression::escape(titre) + QLatin1Char('$')});
    QList<unsigned long> fenetres;
    for (const QString &ligne : sortie.split(u'\n', Qt::SkipEmptyParts))
        fenetres << ligne.trimmed().toULong();
    return fenetres;
}

// Returns what the program wrote on standard output, even when it failed or was killed, so only
// `ok` tells success: it is true for a normal exit with status 0. Standard error is discarded.
QString BureauX::executer(const QString &programme, const QStringList &arguments, bool *ok, int delaiMs)
{
    if (ok)
        *ok = false;
    int tube[2];
    // The child gets its output through dup2, whose copy does not carry O_CLOEXEC, while both
    // original ends close at exec. With the parent's write end closed too, read() returns 0 once
    // the child's output is closed.
    if (::pipe2(tube, O_CLOEXEC) != 0)
        return {};
    const pid_t pid = lancer(programme, arguments, tube[1]);
    ::close(tube[1]);
    if (pid < 0) {
        ::close(tube[0]);
        return {};
    }
    QByteArray sortie;
    const auto fin = Horloge::now() + std::chrono::milliseconds(delaiMs);
    while (Horloge::now() < fin) {
        pollfd p{tube[0], POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        char tampon[4096];
        const ssize_t n = ::read(tube[0], tampon, sizeof tampon);
        if (n <= 0)
            break;
        sortie.append(tampon, n);
    }
    ::close(tube[0]);
    int etat = 0;
    // End of output can come slightly before the exit, hence a second look after 50 ms. A program
    // still running then, or one past its deadline, is killed and `ok` stays false.
    if (::waitpid(pid, &etat, WNOHANG) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (::waitpid(pid, &etat, WNOHANG) == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &etat, 0);
            return QString::fromLocal8Bit(sortie);
        }
    }
    if (ok)
        *ok = WIFEXITED(etat) && WEXITSTATUS(etat) == 0;
    return QString::fromLocal8Bit(sortie);
}

// Keeps what follows " = ": "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 20, 5" gives "1, 1, 20, 5".
// Empty when the property is not set.
QString BureauX::propriete(unsigned long identifiant, const QString &nom)
{
    const QString sortie = executer(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(identifiant), nom});
    const qsizetype egal = sortie.indexOf(QLatin1String(" = "));
    if (egal < 0)
        return {};
    return sortie.mid(egal + 3).trimmed();
}

QList<int> BureauX::margesDuCadre(unsigned long identifiant)
{
    QList<int> marges;
    // The comma expression converts and appends first, then tests `ok`. An unset property splits
    // into one empty piece, which fails to convert and gives an empty list.
    for (const QString &morceau : propriete(identifiant, QStringLiteral("_NET_FRAME_EXTENTS")).split(QLatin1Char(',')))
        if (bool ok = false; marges.append(morceau.trimmed().toInt(&ok)), !ok)
            return {};
    return marges.size() == 4 ? marges : QList<int>{};
}

QPair<int, int> BureauX::positionAbsolue(unsigned long identifiant)
{
    const QString sortie = executer(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(identifiant)});
    static const QRegularExpression x(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)"));
    static const QRegularExpression y(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)"));
    const auto mx = x.match(sortie);
    const auto my = y.match(sortie);
    if (!mx.hasMatch() || !my.hasMatch())
        return {-1, -1};
    return {mx.captured(1).toInt(), my.captured(1).toInt()};
}

QRect BureauX::cadreAbsolu(unsigned long identifiant)
{
    const QString sortie = executer(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(identifiant)});
    // The four values stand on separate lines of xwininfo's output, so the dot must match newlines
    // too. The result is the client area, without the manager's frame.
    static const QRegularExpression motif(QStringLiteral(
        "Absolute upper-left X:\\s+(-?\\d+).*Absolute upper-left Y:\\s+(-?\\d+).*Width:\\s+(\\d+).*Height:\\s+(\\d+)"),
                                          QRegularExpression::DotMatchesEverythingOption);
    const auto m = motif.match(sortie);
    if (!m.hasMatch())
        return {};
    return QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
}

// `global` is in pixels of the X screen. Moving and clicking in one xdotool run keeps the two
// steps in order; true means that xdotool exited with 0, not that a window reacted.
bool BureauX::cliquer(const QPoint &global, int bouton)
{
    bool ok = false;
    executer(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(global.x()),
                                         QString::number(global.y()), QStringLiteral("click"),
                                         QString::number(bouton)},
             &ok);
    return ok;
}

bool BureauX::taper(const QString &touche)
{
    bool ok = false;
    executer(QStringLiteral("xdotool"), {QStringLiteral("key"), touche}, &ok);
    return ok;
}

QRect BureauX::cadreExterieur(unsigned long identifiant)
{
    const QRect client = cadreAbsolu(identifiant);
    const QList<int> marges = margesDuCadre(identifiant); // left, right, top, bottom
    if (client.isEmpty() || marges.isEmpty())
        return {};
    // A client at 100,120 of 400x300 with margins 1, 1, 20, 5 gives a frame at 99,100 of 402x325.
    return client.adjusted(-marges[0], -marges[2], marges[1], marges[3]);
}

// An empty text means centred; otherwise it describes the gaps for a test's failure message. It
// needs the application object, whose primary screen gives the available area.
QString BureauX::ecartAuCentre(const QRect &cadre)
{
    const QRect ecran = QGuiApplication::primaryScreen()->availableGeometry();
    const int gauche = cadre.left() - ecran.left(), droite = ecran.right() - cadre.right();
    const int haut = cadre.top() - ecran.top(), bas = ecran.bottom() - cadre.bottom();
    // One pixel of difference is allowed because an odd remainder can't be shared equally: 325
    // pixels high in 1024 leaves 699, so 349 above and 350 below.
    if (qAbs(gauche - droite) <= 1 && qAbs(haut - bas) <= 1)
        return {};
    return QStringLiteral("frame %1,%2 %3x%4: %5 px left, %6 right, %7 above, %8 below")
        .arg(cadre.x()).arg(cadre.y()).arg(cadre.width()).arg(cadre.height())
        .arg(gauche).arg(droite).arg(haut).arg(bas);
}
