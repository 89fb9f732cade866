#pragma once

#include <stdexcept>
#include <string>

// A print that cannot start on this system's printers; the message (UTF-8) says why.
class EPrinter : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
