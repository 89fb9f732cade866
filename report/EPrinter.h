#pragma once

#include <stdexcept>
#include <string>

// A print that cannot start on this system's printers; the message (UTF-8) says why.
class EPrinter : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Printers are installed but none is the system's default: the user's own setting is missing,
// reported as the error it is, with no offer of a PDF in place of a page that might print.
class EAucuneImprimanteParDefaut : public EPrinter
{
public:
    using EPrinter::EPrinter;
};
