#include "Gestionnaire.h"

#include <cstdio>
#include <stdexcept>

namespace {

RapportErreur g_rapport = nullptr;

void Rapporter(const std::exception &erreur)
{
    if (g_rapport)
        g_rapport(erreur);
    else
        std::fprintf(stderr, "%s\n", erreur.what());
}

} // namespace

void DefinirRapportErreur(RapportErreur rapport)
{
    g_rapport = rapport;
}

void ExecuterGestionnaire(const std::function<void()> &corps) noexcept
{
    try {
        try {
            corps();
        } catch (const std::exception &erreur) {
            Rapporter(erreur);
        } catch (...) {
            Rapporter(std::runtime_error("Erreur inconnue"));
        }
    } catch (...) {
        // The report itself failed (no memory for the box): nothing more can be shown.
        std::fputs("Erreur inconnue\n", stderr);
    }
}
