#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// A private X desktop for one test: a virtual X server (Xvfb) with a real reparenting window
// manager (openbox), so that placement, frames, titles, popups and timing are seen as on a
// physician's desktop, which the offscreen platform cannot show.
//
// It is started before the application object, with plain processes (no Qt event loop is
// needed), and it points this process at the new display. Usage: KORVELIN_BUREAU_MAIN below.
class BureauX
{
public:
    BureauX() = default;
    ~BureauX();
    BureauX(const BureauX &) = delete;
    BureauX &operator=(const BureauX &) = delete;

    // Starts Xvfb on a free display (it picks the number itself), then openbox when `avecGestionnaire`,
    // and waits until the window manager has taken the screen. Sets DISPLAY and QT_QPA_PLATFORM=xcb
    // for this process and its children. False, with the reason on standard error, on failure.
    bool demarrer(bool avecGestionnaire = true, int largeur = 1280, int hauteur = 1024);
    // Stops the window manager and the server. Safe to repeat.
    void arreter();

    // The desktop this process was pointed at by the last demarrer(), or nullptr once stopped.
    static BureauX *actif();

    // Stops the window manager (SIGSTOP) and lets it run again (SIGCONT): the window manager of
    // a loaded machine, that answers placement, framing and frame-extent requests late.
    bool suspendreGestionnaire();
    bool reprendreGestionnaire();

    QString affichage() const { return m_affichage; } // ":N"
    int largeur() const { return m_largeur; }
    int hauteur() const { return m_hauteur; }

    // Runs a command on this display and returns what it printed on standard output
    // (xprop, xwininfo, xdotool...); `ok` tells whether it ran and exited with 0.
    static QString executer(const QString &programme, const QStringList &arguments, bool *ok = nullptr,
                            int delaiMs = 10000);

    // The visible top-level windows whose title is exactly `titre`.
    static QList<unsigned long> fenetres(const QString &titre);
    // The window manager's frame extents of the top-level window `identifiant` (left, right,
    // top, bottom), read from _NET_FRAME_EXTENTS; empty when the manager set none.
    static QList<int> margesDuCadre(unsigned long identifiant);
    // One property of a window as xprop prints it after "NAME(TYPE) = ", or empty.
    static QString propriete(unsigned long identifiant, const QString &nom);
    // Where the window's client area stands on the screen, as the X server sees it
    // (xwininfo's absolute position), or (-1, -1).
    static QPair<int, int> positionAbsolue(unsigned long identifiant);
    // The window's client area on the screen as the X server sees it (xwininfo), or an empty rect.
    static QRect cadreAbsolu(unsigned long identifiant);
    // The window's frame on the screen: its client area grown by the window manager's frame
    // extents, or an empty rect while the window manager has announced none.
    static QRect cadreExterieur(unsigned long identifiant);
    // Why `cadre` does not stand at the centre of the primary screen's work area (a pixel of
    // rounding allowed), or an empty text when it does.
    static QString ecartAuCentre(const QRect &cadre);
    // Real input through the X server (XTEST), as a user's: press and release arrive together.
    static bool cliquer(const QPoint &global, int bouton = 1);
    static bool taper(const QString &touche);

private:
    pid_t m_xvfb = -1;
    pid_t m_openbox = -1;
    QString m_affichage;
    QString m_dossierConfiguration;
    int m_largeur = 0;
    int m_hauteur = 0;
};

// A test's main() on a private X desktop: starts the desktop, then the application object
// `Application` (TApplication for tests of the program's windows), then runs the test class.
// A test that cannot get its desktop fails (exit 1), it is not skipped: the tier is required.
#define KORVELIN_BUREAU_MAIN(Application, Classe)                                                  \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        BureauX bureau;                                                                            \
        if (!bureau.demarrer())                                                                    \
            return 1;                                                                              \
        int resultat = 0;                                                                          \
        {                                                                                          \
            Application application(argc, argv);                                                  \
            Classe test;                                                                           \
            resultat = QTest::qExec(&test, argc, argv);                                            \
        }                                                                                          \
        bureau.arreter();                                                                          \
        return resultat;                                                                           \
    }
