#include "Korvelin.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace {

// A Windows program of the GUI subsystem starts without a console: started from cmd.exe or
// PowerShell, its messages would go nowhere. It writes to the console of the shell that started
// it, where there is one, through each stream that was not handed to it already (a pipe or a
// file, when a script reads or redirects them).
void EcrireDansLaConsoleParente()
{
    const auto sansFlux = [](DWORD flux) {
        const HANDLE h = GetStdHandle(flux);
        return h == nullptr || h == INVALID_HANDLE_VALUE;
    };
    const bool sortie = sansFlux(STD_OUTPUT_HANDLE);
    const bool erreurs = sansFlux(STD_ERROR_HANDLE);
    if ((!sortie && !erreurs) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (sortie)
        std::freopen("CONOUT$", "w", stdout);
    if (erreurs)
        std::freopen("CONOUT$", "w", stderr);
}

// The messages are written as they are on Linux, lines ended by LF alone, whatever reads them: the
// C runtime's text mode would add a CR before each.
void EcrireSansConversion()
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

} // namespace
#endif

int main(int argc, char *argv[])
{
#ifdef _WIN32
    EcrireDansLaConsoleParente();
    EcrireSansConversion();
#endif
    return Korvelin(argc, argv);
}
