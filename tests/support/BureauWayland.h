#pragma once

#include "BureauX.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// A private Wayland desktop for one test: Debian's weston compositor with its desktop shell,
// drawing with its CPU renderer so that it can take screenshots, in a runtime folder of its own.
// The test's Qt application connects to it natively (Qt's wayland platform plugin), so that what
// a Wayland session does to the program's windows — which it cannot place itself, and which Qt
// would decorate — is seen from the compositor's side: its protocol log and its screenshots.
//
// weston runs as a window on a private virtual X server (its x11 backend), not on its headless
// backend: the headless backend of weston 10 has no seat, so a client gets no pointer or
// keyboard at all (and Qt 6.4 crashes opening a combo list without one). On the X server,
// xdotool moves and clicks the pointer and types keys; weston turns them into Wayland input
// events for the program, as a physician's session does. The program never sees that server.
//
// It is started before the application object. Usage: KORVELIN_BUREAU_WAYLAND_MAIN below.
class BureauWayland
{
public:
    BureauWayland() = default;
    ~BureauWayland();
    BureauWayland(const BureauWayland &) = delete;
    BureauWayland &operator=(const BureauWayland &) = delete;

    // Starts weston on a socket of its own in a fresh 0700 runtime folder and waits until it
    // listens. Points this process at it (WAYLAND_DISPLAY, XDG_RUNTIME_DIR, QT_QPA_PLATFORM=wayland,
    // no DISPLAY). False, with the reason on standard error, on failure.
    bool demarrer(int largeur = 1280, int hauteur = 1024);
    // Stops the compositor and removes its folder. Safe to repeat.
    void arreter();

    QString prise() const { return m_prise; } // the socket's name
    int largeur() const { return m_largeur; }
    int hauteur() const { return m_hauteur; }

    // The compositor's log of every protocol message so far, one per line
    // ("... client 0x... rq xdg_toplevel@15.set_title(...)").
    QString journal() const;
    // The lines of the log after `depuis` characters (a length journal() had), for the messages
    // of one step of a test.
    QStringList lignesDepuis(qsizetype depuis) const;

    // The whole output as the compositor shows it, taken by weston-screenshooter; null on failure.
    QImage capture() const;

    // Input as a user gives it, on the compositor's output: xdotool on the X server under
    // weston. The pointer goes to a point; a click, held about as long as a finger holds it, is
    // given where the pointer stands (`bouton` 1 is the left button, 3 the right one); `touche`
    // is an X key name ("Return", "Down").
    bool deplacer(int x, int y) const;
    bool cliquer(int bouton = 1) const;
    bool taper(const QString &touche) const;
    // Moves the pointer to the output's bottom-right corner, off the windows, so that its
    // picture is on none of them in a screenshot.
    bool ecarterPointeur() const;

private:
    bool xdotool(const QStringList &arguments) const;

    BureauX m_x;
    pid_t m_weston = -1;
    QString m_dossier;
    QString m_prise;
    QString m_journal;
    int m_largeur = 0;
    int m_hauteur = 0;
};

// A test's main() on a private Wayland desktop: starts the compositor, then the application
// object `Application`, then runs the test class. A test that cannot get its compositor fails.
#define KORVELIN_BUREAU_WAYLAND_MAIN(Application, Classe)                                          \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        BureauWayland bureau;                                                                      \
        if (!bureau.demarrer())                                                                    \
            return 1;                                                                              \
        int resultat = 0;                                                                          \
        {                                                                                          \
            Application application(argc, argv);                                                  \
            Classe test(bureau);                                                                   \
            resultat = QTest::qExec(&test, argc, argv);                                            \
        }                                                                                          \
        bureau.arreter();                                                                          \
        return resultat;                                                                           \
    }
