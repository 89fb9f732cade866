#pragma once

#include <QKeySequence>
#include <QPoint>
#include <functional>

class QDialog;
class QWidget;

namespace Support {

// Runs `action` on the next modal widget that appears (a dialog opened by the
// code under test), polling from the event loop so the test never blocks.
// Gives up after `delaiMs` so a missed dialog fails the test instead of hanging it.
void SurProchainModal(std::function<void(QWidget *)> action, int delaiMs = 5000);

// Presses one key in the next modal widget.
void TaperDansProchainModal(int touche);

// Sends a right-click context-menu request to the middle of `cible`.
void ClicDroit(QWidget *cible);

// exec()'s result when the test itself had to close a window its action left open.
inline constexpr int kLaisseeOuverte = 42;

struct Ouverture
{
    int resultat = -1;
    QWidget *modal = nullptr; // the modal widget seen while the window was open
    QPoint position;          // where the window stood while open
};

// Opens the dialog with exec(), runs `action` inside its modal loop and reports how the loop ended.
Ouverture OuvrirModal(QDialog &fenetre, const std::function<void()> &action);

} // namespace Support
