#pragma once

#include "Polices.h"

#include <QColor>
#include <QLabel>
#include <QRect>

// The static texts of the three windows: one row of a window's table per label, one factory.

// A label's text stands at the top of its box unless it is centred both ways.
constexpr Qt::Alignment kAGauche = Qt::AlignLeft | Qt::AlignTop;
constexpr Qt::Alignment kADroite = Qt::AlignRight | Qt::AlignTop;
constexpr Qt::Alignment kCentreEnHaut = Qt::AlignHCenter | Qt::AlignTop;
constexpr Qt::Alignment kAuCentre = Qt::AlignCenter;

template <class Fiche>
struct LigneEtiquette
{
    QLabel *Fiche::*membre;
    const char *nom;
    QRect cadre;
    int hauteur; // character height in pixels; 16 and 19 are 12 pt and 14 pt at 96 dpi
    Gras gras;
    QColor couleur; // invalid: the window's text colour
    Qt::Alignment alignement;
    const char *texte; // UTF-8, blanks as shown; nullptr for a text set in code
};

// A plain-text, unwrapped, transparent label named, placed and coloured as given.
QLabel *CreerEtiquette(QWidget *parent, const char *nom, const QRect &cadre, const QFont &police,
                       const QColor &couleur, Qt::Alignment alignement, const char *texte);

// Creates the row's label on the window and stores it in the row's member.
template <class Fiche>
QLabel *CreerEtiquette(Fiche *fiche, const LigneEtiquette<Fiche> &ligne, Avances avances)
{
    QLabel *label = CreerEtiquette(fiche, ligne.nom, ligne.cadre, PoliceArial(ligne.hauteur, ligne.gras, avances),
                                   ligne.couleur, ligne.alignement, ligne.texte);
    fiche->*(ligne.membre) = label;
    return label;
}
