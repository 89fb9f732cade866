#pragma once

class QWidget;

// Places a top-level window so that its frame stands at the centre of the
// available area of its screen, as a form positioned at the screen centre.
void CentrerSurEcran(QWidget &fenetre);
