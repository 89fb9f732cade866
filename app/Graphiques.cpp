/*
 * Drives the chart component for the rest of the program: bars go in through ClearBars and AddBar,
 * and titles and settings are changed on a local copy that is then handed back to the chart.
 * RemplirSixBarres builds its set from those two bar functions, clearing first, so calling it
 * again replaces the six bars instead of adding to them.
 */
#include "Graphiques.h"

#include "TextesValeurs.h"

#include "TBarSeries.h"
#include "TChart.h"

void ClearBars(TBarSeries &series)
{
    series.Clear();
}

int AddBar(TBarSeries &series, double valeur, const QString &libelle, Couleur couleur)
{
    return series.AddBar(valeur, libelle, couleur);
}

void SetTitleLine(TChart &chart, const QString &texte)
{
    TChartTitle titre = chart.Title();
    // An empty title gains its first line; otherwise just line one changes and the lines below it
    // stay.
    if (titre.Text.isEmpty())
        titre.Text.append(texte);
    else
        titre.Text.first() = texte;
    chart.setTitle(titre);
}

void RemplirSixBarres(TBarSeries &series, const ResultatsQT *r)
{
    // The member pointer picks the field, so one null test serves the six bars.
    const auto valeur = [r](double ResultatsQT::*champ) { return r ? r->*champ : 0.0; };
    ClearBars(series);
    AddBar(series, valeur(&ResultatsQT::QTcBazett), QStringLiteral("BAZETT"), kOlive);
    AddBar(series, valeur(&ResultatsQT::QTcFridericia), QStringLiteral("FRIDERICIA"), kOrange);
    AddBar(series, valeur(&ResultatsQT::QTcHodges), QStringLiteral("HODGES"), kOlive);
    AddBar(series, valeur(&ResultatsQT::QTcKarjalainen), QStringLiteral("KARJALAINEN"), kOlive);
    AddBar(series, valeur(&ResultatsQT::QTcRautaharju), QStringLiteral("RAUTAHARJU"), kOlive);
    AddBar(series, valeur(&ResultatsQT::QTcSagie), QStringLiteral("SAGIE"), kOlive);
}

void ConfigurerGraphique(TChart &chart, GenreGraphique genre)
{
    // The settings common to the program's charts are the component's defaults.
    TChartSettings reglages = chart.Settings();
    // Null when the chart has no series; then just the background colour and the title's
    // visibility are set.
    TBarSeries *series = chart.Series().value(0);
    switch (genre) {
    case GenreGraphique::Principal:
        reglages.Color = chart.palette().color(QPalette::Button); // button face
        reglages.Title.Visible = true;
        if (series) {
            series->setBarWidthPercent(90);
            series->setTitle(QStringLiteral("KORVELIN1"));
        }
        break;
    case GenreGraphique::Cache:
        reglages.Color = Qt::white;
        reglages.Title.Visible = false;
        if (series) {
            series->setBarWidthPercent(65);
            series->setTitle(QStringLiteral("KORVELIN2"));
        }
        break;
    }
    chart.setSettings(reglages);
}

void InstallerTexteDesMarques()
{
    TChart::setMarkFormatter([](double valeur, const QString &) { return TexteMarque(valeur); });
}
