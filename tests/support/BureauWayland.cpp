#include "BureauWayland.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int kDelaiDemarrageMs = 20000; // weston listens after about 200 ms; a loaded machine is slower
constexpr int kDelaiArretMs = 5000;
constexpr int kDelaiCaptureMs = 20000;
constexpr int kMargeX = 32; // pixels of the X screen right of and below weston's window
constexpr int kPauseDuClicMs = 60; // a click held about as long as a finger holds it

using Horloge = std::chrono::steady_clock;

bool enVie(pid_t pid)
{
    return pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0;
}

// Runs a Wayland client of this desktop in `dossier` to its end, killed after `delaiMs`; true
// when it exited with 0. Plain processes: it also runs before the application object exists.
bool clientReussi(const char *programme, const QString &dossier, int delaiMs)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const QByteArray ici = dossier.toLocal8Bit();
    posix_spawn_file_actions_addchdir_np(&actions, ici.constData());
    char *argv[] = {const_cast<char *>(programme), nullptr};
    pid_t pid = -1;
    const int erreur = posix_spawnp(&pid, programme, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (erreur != 0)
        return false;
    const auto fin = Horloge::now() + std::chrono::milliseconds(delaiMs);
    int etat = 0;
    while (::waitpid(pid, &etat, WNOHANG) == 0) {
        if (Horloge::now() > fin) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return false;
        }
        // The program keeps answering the compositor meanwhile: weston may wait on it (a popup
        // grab holds the screenshot back until the client has answered).
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(etat) && WEXITSTATUS(etat) == 0;
}

} // namespace

BureauWayland::~BureauWayland()
{
    arreter();
}

bool BureauWayland::demarrer(int largeur, int hauteur)
{
    arreter();
    m_largeur = largeur;
    m_hauteur = hauteur;

    // A runtime folder of the test's own, 0700 as libwayland requires: the socket's name is
    // unique there, so tests running side by side never meet.
    QByteArray modele = (QDir::tempPath() + QStringLiteral("/korvelin-wayland-XXXXXX")).toLocal8Bit();
    if (!::mkdtemp(modele.data())) {
        std::perror("BureauWayland: mkdtemp");
        return false;
    }
    m_dossier = QString::fromLocal8Bit(modele);
    ::chmod(modele.constData(), 0700);
    m_prise = QStringLiteral("korvelin-%1").arg(::getpid());
    m_journal = m_dossier + QStringLiteral("/weston.log");

    ::setenv("XDG_RUNTIME_DIR", modele.constData(), 1);
    ::unsetenv("WAYLAND_SOCKET");

    // The CPU renderer and the debug extension let weston-screenshooter read the output; the
    // protocol scope logs every request the program makes and every event it gets. No idle
    // timeout: the screen never fades or locks during a test.
    // The X server under weston; the program itself is pointed at weston only (below).
    // A margin around weston's window lets the pointer leave it and come back (below).
    if (!m_x.demarrer(false, largeur + kMargeX, hauteur + kMargeX)) {
        arreter();
        return false;
    }
    const std::string backend = "--backend=x11-backend.so";
    const std::string prise = "--socket=" + m_prise.toStdString();
    const std::string l = "--width=" + std::to_string(largeur);
    const std::string h = "--height=" + std::to_string(hauteur);
    const std::string journal = "--log=" + m_journal.toStdString();
    // A configuration of its own: no panel (its launchers would start programs under a stray
    // click) and no on-screen keyboard; nothing of the user's weston.ini.
    const QString configuration = m_dossier + QStringLiteral("/weston.ini");
    {
        QFile f(configuration);
        if (!f.open(QIODevice::WriteOnly)
            || f.write("[core]\nidle-time=0\n\n[shell]\npanel-position=none\nlocking=false\n\n[input-method]\npath=\n") < 0) {
            std::fprintf(stderr, "BureauWayland: cannot write %s\n", qPrintable(configuration));
            arreter();
            return false;
        }
    }
    const std::string config = "--config=" + configuration.toStdString();
    std::vector<std::string> arguments{"weston", backend, prise, l, h, config, "--use-pixman", "--debug",
                                       "--idle-time=0", "--logger-scopes=log,proto", journal};
    std::vector<char *> argv;
    for (std::string &a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int erreur = posix_spawnp(&m_weston, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (erreur != 0) {
        std::fprintf(stderr, "BureauWayland: cannot start weston: %s (is the package weston installed?)\n",
                     std::strerror(erreur));
        m_weston = -1;
        arreter();
        return false;
    }

    ::setenv("WAYLAND_DISPLAY", m_prise.toLocal8Bit().constData(), 1);
    ::setenv("QT_QPA_PLATFORM", "wayland", 1);
    ::unsetenv("DISPLAY"); // the program may not fall back to the X server under weston

    // Ready when a client gets through a round trip: the socket exists and the event loop runs.
    const QString socket = m_dossier + QLatin1Char('/') + m_prise;
    const auto fin = Horloge::now() + std::chrono::milliseconds(kDelaiDemarrageMs);
    while (Horloge::now() < fin && enVie(m_weston)) {
        if (QFileInfo::exists(socket) && clientReussi("weston-info", m_dossier, 5000)) {
            // The X pointer starts at the screen's centre, inside weston's window since it was
            // mapped: weston then never saw it enter and ignores its moves. Out and back in.
            xdotool({QStringLiteral("mousemove"), QString::number(largeur + kMargeX / 2), QString::number(hauteur + kMargeX / 2)});
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ecarterPointeur();
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::fprintf(stderr, "BureauWayland: weston did not start listening (packages weston and qt6-wayland)\n");
    QFile f(m_journal);
    if (f.open(QIODevice::ReadOnly))
        std::fprintf(stderr, "%s\n", f.readAll().right(2000).constData());
    arreter();
    return false;
}

void BureauWayland::arreter()
{
    if (m_weston > 0) {
        ::kill(m_weston, SIGTERM);
        const auto fin = Horloge::now() + std::chrono::milliseconds(kDelaiArretMs);
        while (::waitpid(m_weston, nullptr, WNOHANG) == 0) {
            if (Horloge::now() > fin) {
                ::kill(m_weston, SIGKILL);
                ::waitpid(m_weston, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        m_weston = -1;
    }
    m_x.arreter();
    if (!m_dossier.isEmpty()) {
        QDir(m_dossier).removeRecursively();
        m_dossier.clear();
    }
}

bool BureauWayland::xdotool(const QStringList &arguments) const
{
    bool ok = false;
    BureauX::executer(QStringLiteral("env"),
                      QStringList{QStringLiteral("DISPLAY=") + m_x.affichage(), QStringLiteral("xdotool")} + arguments, &ok);
    return ok;
}

bool BureauWayland::deplacer(int x, int y) const
{
    return xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
}

bool BureauWayland::cliquer(int bouton) const
{
    if (!xdotool({QStringLiteral("mousedown"), QString::number(bouton)}))
        return false;
    QTest::qWait(kPauseDuClicMs);
    return xdotool({QStringLiteral("mouseup"), QString::number(bouton)});
}

bool BureauWayland::taper(const QString &touche) const
{
    return xdotool({QStringLiteral("key"), touche});
}

QString BureauWayland::journal() const
{
    QFile f(m_journal);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QStringList BureauWayland::lignesDepuis(qsizetype depuis) const
{
    return journal().mid(depuis).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QImage BureauWayland::capture() const
{
    // weston-screenshooter writes wayland-screenshot-DATE.png into its working folder.
    QTemporaryDir dossier(m_dossier + QStringLiteral("/capture-XXXXXX"));
    if (!dossier.isValid() || !clientReussi("weston-screenshooter", dossier.path(), kDelaiCaptureMs))
        return {};
    const QStringList images = QDir(dossier.path()).entryList({QStringLiteral("wayland-screenshot-*.png")});
    if (images.size() != 1)
        return {};
    return QImage(dossier.filePath(images.first())).convertToFormat(QImage::Format_RGB32);
}

bool BureauWayland::ecarterPointeur() const
{
    return xdotool({QStringLiteral("mousemove"), QString::number(m_largeur - 1), QString::number(m_hauteur - 1)});
}
