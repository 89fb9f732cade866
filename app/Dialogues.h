#pragma once

#include <QString>

#include <exception>

class QWidget;

// Results of the confirmation dialog.
enum class ReponseConfirmation : int { Oui = 6, Non = 7, Fermee = 2 };

// Asks a Yes/No question: caption "Confirmation", "&Oui" the default button,
// "&Non" the cancel button. Fermee when the dialog is closed another way.
ReponseConfirmation PoserQuestion(const QString &message);

// True only when the user answered "&Oui".
bool DemanderConfirmation(const QString &message);

// After a failure, asks whether to do something else instead: the same "&Oui" and "&Non"
// as DemanderConfirmation, with the application title as caption and the warning icon.
bool ProposerApresEchec(const QString &message);

// A word for the user that needs no answer: application title, information icon, OK.
void AfficherInformation(const QString &message);

// The message as the error report shows it: a period is appended when the
// last character sorts after "." ("... correcte" gives "... correcte.").
QString MessageErreur(const QString &message);

// The application's report of an error that left an event handler: a modal
// message box with the application title as caption, the stop icon and OK.
void AfficherErreur(const QString &message);
void AfficherErreur(const std::exception &erreur);
// The message of an error as the error report shows it, before the period is appended.
QString TexteErreur(const std::exception &erreur);

// The application title, caption of the error report.
inline const QString kTitreApplication = QStringLiteral("KORVELIN 1.0");
