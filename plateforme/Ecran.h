#pragma once

class QWidget;

// Places a top-level window so that its frame stands at the centre of the available area of
// its screen, as a form positioned at the screen centre. Called before the window is first
// shown, so that its native window is created in place (Qt's idea of its position then stays
// true under a reparenting window manager), with the frame the window manager says it will draw.
// On Wayland, where only the compositor places windows, it makes the window transient for the
// window the user works in instead, so that the compositor opens it over that window.
void CentrerSurEcran(QWidget &fenetre);

// True when the program runs on a Wayland compositor (Qt's wayland platform), where a window
// cannot place itself and the compositor draws no caption bar.
bool SurWayland();
