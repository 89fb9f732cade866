#pragma once

#include <QKeySequence>
#include <functional>

class QWidget;

namespace Support {

// Runs `action` on the next modal widget that appears (a dialog opened by the
// code under test), polling from the event loop so the test never blocks.
// Gives up after `delaiMs` so a missed dialog fails the test instead of hanging it.
void SurProchainModal(std::function<void(QWidget *)> action, int delaiMs = 5000);

// Presses one key in the next modal widget.
void TaperDansProchainModal(int touche);

} // namespace Support
