#pragma once

#include <QMargins>

#include <optional>

class QWidget;
class QWindow;

// What a top-level window tells the X11 window manager about its frame, and what it asks it.
// On another platform (offscreen, Wayland) the window system decides alone: nothing is done.
namespace CadreFenetre {

// True for flags that take the caption bar off a frame but keep the frame itself
// (Qt::CustomizeWindowHint without Qt::WindowTitleHint, not frameless).
bool SansTitreAvecBordure(Qt::WindowFlags flags);

// Asks the window manager for its border alone, without caption bar. Qt's own hints for such
// flags clear every decoration, the border too; this replaces them. The native window must
// exist and be unmapped: the window manager reads the hints when it maps the window.
void DemanderBordureSansTitre(QWindow &fenetre);

// The frame the window manager will draw around `fenetre` once it is shown, asked before the
// window exists (_NET_REQUEST_FRAME_EXTENTS on a stand-in window with the same flags and size
// hints). nullopt when there is no X11 window manager that answers such requests, or when it
// does not answer in time. An answer is kept for later windows of the same kind.
std::optional<QMargins> MargesPrevues(const QWidget &fenetre);

// True when an X11 window manager runs that announces the frames it draws (_NET_FRAME_EXTENTS).
bool CadreAnnonce();

// The frame the window manager drew around `fenetre`, once it is shown and framed; nullopt before.
std::optional<QMargins> MargesActuelles(const QWidget &fenetre);

} // namespace CadreFenetre
