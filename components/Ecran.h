#pragma once

class QWidget;

// Places a top-level window so that its frame stands at the centre of the available area of
// its screen, as a form positioned at the screen centre. Called before the window is first
// shown, so that its native window is created in place (Qt's idea of its position then stays
// true under a reparenting window manager), with the frame the window manager says it will draw.
void CentrerSurEcran(QWidget &fenetre);
