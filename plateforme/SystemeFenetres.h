#pragma once

#include <QMargins>
#include <Qt>

#include <optional>

class QWidget;
class QWindow;

// What the program asks of the window system it runs on: the frame the window manager draws,
// who places the windows, what takes a caption bar away. One implementation per window system
// (SystemeFenetresXcb.cpp, SystemeFenetresWayland.cpp, SystemeFenetresWindows.cpp), chosen by Qt's platform name; on any
// other platform (offscreen, minimal) the window system decides alone and nothing is asked.
class SystemeFenetres
{
public:
    virtual ~SystemeFenetres() = default;

    // The window system in use, chosen by QGuiApplication::platformName().
    static SystemeFenetres &Courant();

    // Whether a window can place itself (false where only the compositor places windows).
    virtual bool PlaceSesFenetres() const { return true; }

    // Flags added to a form whose caption bar is taken away, where the platform would draw a
    // caption bar of its own on any window with a frame.
    virtual Qt::WindowFlags IndicesSansTitreEnPlus() const { return {}; }

    // Where the program cannot place its windows: makes `fenetre` transient for the window the
    // user works in, so that the window system opens it over that window.
    virtual void RattacherALaFenetreActive(QWidget &) {}

    // Asks the window manager for its border alone, without caption bar. The native window must
    // exist and be unmapped: the window manager reads the hints when it maps the window.
    virtual void DemanderBordureSansTitre(QWindow &) {}

    // The frame the window manager will draw around `fenetre` once it is shown, asked before the
    // window exists. nullopt when there is no window manager that answers such requests, or when
    // it does not answer in time. An answer is kept for later windows of the same kind.
    virtual std::optional<QMargins> MargesPrevues(const QWidget &) { return std::nullopt; }

    // True when a window manager runs that announces the frames it draws.
    virtual bool CadreAnnonce() { return false; }

    // The frame the window manager drew around `fenetre`, once it is shown and framed; nullopt before.
    virtual std::optional<QMargins> MargesActuelles(const QWidget &) { return std::nullopt; }
};

// True for flags that take the caption bar off a frame but keep the frame itself
// (Qt::CustomizeWindowHint without Qt::WindowTitleHint, not frameless).
bool SansTitreAvecBordure(Qt::WindowFlags flags);
