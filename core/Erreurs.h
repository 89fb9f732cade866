#pragma once

#include <stdexcept>
#include <string>

// The errors the program raises; an error that leaves an event handler is
// reported to the user with its message (UTF-8).
class ErreurKorvelin : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A text that is not a whole number.
class EConvertError : public ErreurKorvelin
{
public:
    explicit EConvertError(const std::string &texte);
};

// Floating-point division by zero, or the logarithm of zero.
class EZeroDivide : public ErreurKorvelin
{
public:
    EZeroDivide();
};

// An invalid floating-point operation (square root or logarithm of a negative number, 0/0).
class EInvalidOp : public ErreurKorvelin
{
public:
    EInvalidOp();
};

// A result beyond the range of the type it is computed or stored in.
class EOverflow : public ErreurKorvelin
{
public:
    EOverflow();
};
