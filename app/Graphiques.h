#pragma once

#include "CalculQT.h"

#include <QString>

class TBarSeries;
class TChart;

// The program's bar-chart operations, and the settings of the main window's two charts.

// Removes every bar; the next one added stands leftmost.
void ClearBars(TBarSeries &series);

// Appends a bar after those present; returns its index.
int AddBar(TBarSeries &series, double valeur, const QString &libelle, Couleur couleur);

// Replaces the first line of the chart's title.
void SetTitleLine(TChart &chart, const QString &texte);

// The six-bar set "BAZETT" ... "SAGIE", Fridericia in orange and the others in
// olive, with the values of `resultats`, or zeros when it is null.
void RemplirSixBarres(TBarSeries &series, const ResultatsQT *resultats);

enum class GenreGraphique {
    Principal, // the visible two-bar chart, titled with the classification
    Cache,     // the hidden six-bar chart that the printed report copies
};
void ConfigurerGraphique(TChart &chart, GenreGraphique genre);

// Bar marks are written with TexteMarque in the regional settings.
void InstallerTexteDesMarques();
