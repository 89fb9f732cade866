#pragma once

#include <cups/cups.h>
#include <cups/pwg.h>

#include <QString>

// The functions of libcups that the print path calls, found once in the library loaded at the
// first print rather than linked: libcups brings some twenty libraries of its own (Kerberos,
// Avahi, GnuTLS...) that each start-up would otherwise load and relocate for a page printed
// later or never. Its headers give only the types and constants.
class BibliothequeCups
{
public:
#define KORVELIN_FONCTIONS_CUPS(F)                                                                                   \
    F(cupsAddIntegerOption) F(cupsAddOption) F(cupsCancelJob2) F(cupsDoRequest) F(cupsEncodeOptions2)               \
    F(cupsEncryption) F(cupsFreeDests) F(cupsFreeOptions) F(cupsGetNamedDest) F(cupsGetResponse) F(cupsServer)      \
    F(cupsStartDocument) F(cupsUser) F(cupsWriteRequestData) F(httpAssembleURIf) F(httpClose) F(httpConnect2)        \
    F(httpGetStatus) F(httpSetTimeout) F(httpWrite2) F(ippAddString) F(ippAddStrings) F(ippContainsString)          \
    F(ippDelete) F(ippFindAttribute) F(ippGetBoolean) F(ippGetCount) F(ippGetInteger) F(ippGetStatusCode)            \
    F(ippGetString) F(ippNewRequest) F(ippPort) F(pwgMediaForPWG)
#define KORVELIN_POINTEUR_CUPS(nom) decltype(&::nom) nom = nullptr;
    KORVELIN_FONCTIONS_CUPS(KORVELIN_POINTEUR_CUPS)
#undef KORVELIN_POINTEUR_CUPS

    // The library, loaded and its functions found at the first call of the process (the
    // calls may come from any thread), or null when it could not be: `erreur()` then says why.
    static const BibliothequeCups *charger();
    static QString erreur();

    // The file the loader asks for instead of "libcups.so.2", for a test of a system without
    // it; only before the first `charger()` of the process.
    static void nommerPourEssai(const char *fichier);
};
