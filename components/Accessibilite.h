#pragma once

#include <QString>

#include <functional>

class QAccessibleEvent;
class QKeySequence;
class QLabel;
class QObject;
class QWidget;

// What a screen reader is told about our painted widgets. The interfaces are made by a factory,
// one at a time and only when an assistive technology asks for a widget: without one, nothing
// but the factory's registration is ever spent.

// Before the application object exists: has Qt join the desktop's accessibility bus from the start,
// so that a screen reader started later finds the program there, while the program follows the
// desktop's word itself for what it does only for an assistive technology (names, the spin
// fields in the Tab cycle, announcements). Nothing when QT_LINUX_ACCESSIBILITY_ALWAYS_ON is set.
void PreparerAccessibilite();

// Registers the factory of the painted widgets' accessible interfaces; later calls do nothing.
void InstallerAccessibilite();

// Gives `widget` its accessible name, and its description when one is given, once an assistive
// technology is active: at once when one is, else when one starts. Qt builds a widget's interface
// as its name is set, which nothing needs before then.
void NommerPourAccessibilite(QWidget *widget, const QString &nom, const QString &description = QString());

// The name a window's code gave `widget` (NommerPourAccessibilite), else `propre`, the text the
// widget shows: what a widget's accessible interface gives as its name.
QString NomOuTexte(const QWidget *widget, const QString &propre);
// The unit of a spin field's value, shown by `unite` beside it: its text to a screen reader is
// the value and the unit ("65 bats/min").
void UniteLue(QWidget *champ, QLabel *unite);
// The keys that put the focus on `champ`, told to a screen reader as its shortcut.
void RaccourciLu(QWidget *champ, const QKeySequence &touches);

// True while an assistive technology is active: by the desktop's word when the program follows it
// (PreparerAccessibilite), by Qt's otherwise, or once declared so.
bool TechnologieActive();
// The desktop's word that an assistive technology is active, or no longer: names, the spin
// fields' Tab stops and announcements follow it.
void DeclarerTechnologieActive(bool active);
// True while an assistive technology listens, or a watcher (below) is installed: the widgets
// prepare no announcement otherwise.
bool AnnoncesEcoutees();
// Sends an announcement to the listening assistive technology and to the watcher.
void Annoncer(QAccessibleEvent &evenement);
// Tell that the name, or the description, of `objet` changed; nothing when none listens.
void AnnoncerNom(QObject *objet);
void AnnoncerDescription(QObject *objet);

// Tells a screen reader `message` as a notification of `fenetre`: a child without look, named by
// the message, shown again at each message (Qt has no announcement of its own, and Orca speaks
// neither a name nor a description change that Qt reports). Nothing when none listens.
void AnnoncerMessage(QWidget *fenetre, const QString &message);

// Calls `action` once an assistive technology is active: at once when one is, else when one
// starts, while `contexte` lives.
void QuandAccessibiliteActive(QObject *contexte, std::function<void()> action);

// Receives every announcement the widgets make, whether or not an assistive technology listens
// (tests watch them here, without an accessibility bus); an empty function removes it.
using ObservateurAnnonces = std::function<void(const QAccessibleEvent &)>;
void ObserverAnnonces(ObservateurAnnonces observateur);
