#pragma once

#include <QColor>
#include <QPalette>

// The palette the windows are drawn with under the desktop's colour scheme. The fields keep their
// white and pale-yellow backgrounds and several labels their fixed colours (navy, maroon, olive),
// so a scheme whose texts are light (a dark scheme) or whose window face is dark would leave light
// grey on white and navy on black. Such a scheme gives way to a fixed light palette; a scheme
// under which every text of the windows keeps 4.5:1 against its background is kept as it is.

// The contrast ratio of two colours (WCAG 2: (L1 + 0.05) / (L2 + 0.05) of their relative luminances).
double Contraste(const QColor &a, const QColor &b);

// `schema` itself when the windows stay readable under it, else the fixed light palette.
QPalette PaletteLisible(const QPalette &schema);

// The fixed light palette: black texts on the classic light grey face, white fields.
QPalette PaletteClaire();
