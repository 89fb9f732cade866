#pragma once

#include <QFont>
#include <QString>

// The program's font policy: which family each text asks for, and what stands in for a
// family that is not installed.

enum class Gras { Non, Oui };

// Glyph advances: free (Qt's default hinting), or whole pixels, as the fixed boxes of the
// formulas and about windows were measured with.
enum class Avances { Libres, PixelsEntiers };

// The family of every label, button, link, chart and printed text. Where it is not installed
// fontconfig serves it by its alias, Liberation Sans, which has its metrics.
QString FamilleArial();

// The family and a height in pixels alone, the way the chart settings give their fonts.
QFont ArialPixels(int pixels);

// A label's, button's or link's font: a height in pixels, bold or not.
QFont PoliceArial(int pixels, Gras gras, Avances avances = Avances::Libres);

// A printed text's font: a size in points, bold or not, a sans-serif wherever Arial is missing.
QFont PoliceArialPoints(int points, Gras gras);

// The main window's font, 8 pt at 96 dpi of a Windows bitmap font; where that font is missing,
// Liberation Sans, asked for by its own name.
QFont PoliceFenetre();

// Makes Liberation Sans stand in for the window's font wherever a font asks for it by name.
void InstallerSubstitutionPolices();
