#pragma once

#include <stdexcept>
#include <string>

// The errors the program raises; an error that leaves an event handler is
// reported to the user with its message. The message is kept whole in UTF-16
// (message()), so that a text quoted in it reaches the user unchanged, NUL
// characters and lone surrogates included; what() gives it in UTF-8, cut at
// the first NUL and with U+FFFD for each lone surrogate.
class ErreurKorvelin : public std::runtime_error
{
public:
    explicit ErreurKorvelin(const std::u16string &message);

    const std::u16string &message() const noexcept { return m_message; }

private:
    std::u16string m_message;
};

// A text that is not a whole number; the text is quoted whole in the message.
class EConvertError : public ErreurKorvelin
{
public:
    explicit EConvertError(const std::u16string &texte);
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
