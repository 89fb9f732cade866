#pragma once

#include <QString>

#include <functional>

class QAccessibleEvent;
class QObject;
class QWidget;

// What a screen reader is told about our painted widgets. The interfaces are made by a factory,
// one at a time and only when an assistive technology asks for a widget: without one, nothing
// but the factory's registration is ever spent.

// Registers the factory of the painted widgets' accessible interfaces; later calls do nothing.
void InstallerAccessibilite();

// Gives `widget` its accessible name, and its description when one is given, once an assistive
// technology is active: at once when one is, else when one starts. Qt builds a widget's interface
// as its name is set, which nothing needs before then.
void NommerPourAccessibilite(QWidget *widget, const QString &nom, const QString &description = QString());

// The name a window's code gave `widget` (NommerPourAccessibilite), else `propre`, the text the
// widget shows: what a widget's accessible interface gives as its name.
QString NomOuTexte(const QWidget *widget, const QString &propre);

// True while an assistive technology listens, or a watcher (below) is installed: the widgets
// prepare no announcement otherwise.
bool AnnoncesEcoutees();
// Sends an announcement to the listening assistive technology and to the watcher.
void Annoncer(QAccessibleEvent &evenement);
// Tell that the name, or the description, of `objet` changed; nothing when none listens.
void AnnoncerNom(QObject *objet);
void AnnoncerDescription(QObject *objet);

// Receives every announcement the widgets make, whether or not an assistive technology listens
// (tests watch them here, without an accessibility bus); an empty function removes it.
using ObservateurAnnonces = std::function<void(const QAccessibleEvent &)>;
void ObserverAnnonces(ObservateurAnnonces observateur);
