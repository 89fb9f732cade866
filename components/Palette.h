#pragma once

#include <QColor>

// The program's colours, named once for the three windows, their components and the report.
// The comment beside a colour gives the value the form stores for it (0x00BBGGRR as a number).
namespace Palette {

constexpr QColor Blanc{255, 255, 255};
constexpr QColor Noir{0, 0, 0};
constexpr QColor Bordeaux{128, 0, 0};
constexpr QColor Marine{0, 0, 128};

// The gradient panels: banners run from the light yellow of their edges to the dark olive of
// their middle; the main window's side panel from white to that olive, its strip from white to blue.
constexpr QColor JauneClair{255, 255, 128}; // stored 8454143
constexpr QColor OliveFonce{108, 108, 0};   // stored 27756
constexpr QColor Bleu{0, 128, 192};         // stored 12615680

// The wave strip runs from the panels' olive to this yellow.
constexpr QColor JauneVague{232, 232, 0};

// Buttons: the face under the pointer, and the faces pressed.
constexpr QColor JauneSurvol{225, 225, 0};
constexpr QColor RoseEnfonce{182, 99, 105}; // stored 6906806: Valider, Imprimer, Formules
constexpr QColor RougeEnfonce{148, 39, 48}; // Annuler, A propos, Quitter

// Texts and fields of the main window.
constexpr QColor JaunePale{255, 248, 179};       // stored 11794687: the fields the user works with
constexpr QColor RougeSombre{148, 39, 48};       // stored 3155860: the calculation's heading
constexpr QColor OliveSombre{70, 70, 0};         // stored 17990: the rights notice
constexpr QColor JauneTresClair{255, 255, 232};  // stored 15269887: the hidden link at rest

// The Karjalainen rows of the formulas window.
constexpr QColor OliveFormules{81, 81, 0};

} // namespace Palette
