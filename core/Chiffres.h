#pragma once

#include "Etendu.h"

#include <string>

// Decimal digits of an extended value, and the two number forms the program
// writes: the general form with 15 significant digits, and the bar-mark form
// "#,##0.##". Separators are passed in as UTF-8 texts.

// |x| = 0.d1 d2 d3 ... x 10^exposant; `chiffres` holds d1 d2 ... as ASCII digits.
struct Decimal
{
    std::string chiffres;
    int exposant = 0;
    bool negatif = false;
};

// The 18 most significant digits of |x|: the exact value of |x| x 10^(18 - E)
// rounded to an integer, halves to even. x must be finite and normal.
Decimal DixHuitChiffres(Etendu x);

// The 18 digits rounded a second time, to 15 digits, trailing zeros dropped.
Decimal QuinzeChiffres(Etendu x);

// General form: 15 significant digits, fixed form for -3 <= E <= 15, else
// exponent form ("1E-5", "1,23456789012346E17"); never a thousands separator.
std::string FormeGenerale(Etendu x, const std::string &separateurDecimal);

// Bar-mark form "#,##0.##": at most two decimals, the integer part grouped by
// three; values of 10^18 and more, infinities and NaN take the general form.
std::string FormeMarque(Etendu x, const std::string &separateurDecimal,
                        const std::string &separateurMilliers);
