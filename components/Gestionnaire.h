#pragma once

#include <exception>
#include <functional>

// The edge of every event handler of the program. An error a handler raises is stopped
// here and reported at once, so that it never unwinds through Qt's event and signal
// dispatch: Qt leaves that undefined, and its frames, built without exception support,
// are skipped without running their clean-up. The handler stops where the error was
// raised; whatever it wrote before stays; the event loop goes on.

// How a stopped error is reported; the program installs its error box here. Until then
// the message goes to standard error.
using RapportErreur = void (*)(const std::exception &erreur);
void DefinirRapportErreur(RapportErreur rapport);

// Runs `corps` and reports whatever it throws; never throws itself.
void ExecuterGestionnaire(const std::function<void()> &corps) noexcept;

// A slot for connect() that runs `methode` of `objet` through ExecuterGestionnaire,
// passing on the signal's arguments:
//     connect(bouton, &TXiButton::clicked, this, Gestionnaire(this, &TForm1::XiButton5Click));
template <typename Objet, typename... Arguments>
auto Gestionnaire(Objet *objet, void (Objet::*methode)(Arguments...))
{
    return [objet, methode](Arguments... arguments) {
        ExecuterGestionnaire([&] { (objet->*methode)(arguments...); });
    };
}

// The same for a function or a lambda taking the signal's arguments.
template <typename Fonction>
auto Gestionnaire(Fonction fonction)
{
    return [fonction = std::move(fonction)](const auto &...arguments) {
        ExecuterGestionnaire([&] { fonction(arguments...); });
    };
}
