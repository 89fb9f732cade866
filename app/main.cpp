#include "Korvelin.h"

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>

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

// Windows hands a program its command line as UTF-16, and Qt's start-up code gives main() its
// arguments in the ANSI code page, which puts another character or a '?' in place of one it lacks
// and is not the UTF-8 that the command line reads names, dates and paths in. The arguments, split
// as Qt splits them, written in UTF-8 instead; an unpaired surrogate, which is no character, keeps
// its own three bytes, which no UTF-8 reader takes for text: a value holding one is refused, as a
// value that is not UTF-8 is, rather than printed with a replacement character.
std::vector<std::string> ArgumentsUtf8()
{
    std::vector<std::string> arguments;
    int nombre = 0;
    wchar_t **larges = CommandLineToArgvW(GetCommandLineW(), &nombre);
    if (!larges)
        return arguments;
    for (int i = 0; i < nombre; ++i) {
        std::string octets;
        for (const wchar_t *c = larges[i]; *c != L'\0'; ++c) {
            char32_t u = char32_t(*c);
            if (u >= 0xD800 && u <= 0xDBFF && c[1] >= 0xDC00 && c[1] <= 0xDFFF)
                u = 0x10000 + ((u - 0xD800) << 10) + (char32_t(*++c) - 0xDC00);
            if (u < 0x80) {
                octets += char(u);
            } else if (u < 0x800) {
                octets += char(0xC0 | (u >> 6));
                octets += char(0x80 | (u & 0x3F));
            } else if (u < 0x10000) {
                octets += char(0xE0 | (u >> 12));
                octets += char(0x80 | ((u >> 6) & 0x3F));
                octets += char(0x80 | (u & 0x3F));
            } else {
                octets += char(0xF0 | (u >> 18));
                octets += char(0x80 | ((u >> 12) & 0x3F));
                octets += char(0x80 | ((u >> 6) & 0x3F));
                octets += char(0x80 | (u & 0x3F));
            }
        }
        arguments.push_back(std::move(octets));
    }
    LocalFree(larges);
    return arguments;
}

} // namespace
#endif

int main(int argc, char *argv[])
{
#ifdef _WIN32
    EcrireDansLaConsoleParente();
    EcrireSansConversion();
    std::vector<std::string> arguments = ArgumentsUtf8();
    std::vector<char *> argvUtf8;
    for (std::string &argument : arguments)
        argvUtf8.push_back(argument.data());
    argvUtf8.push_back(nullptr);
    if (!arguments.empty()) {
        argc = int(arguments.size());
        argv = argvUtf8.data();
    }
#endif
    return Korvelin(argc, argv);
}
