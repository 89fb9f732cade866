#pragma once

#include "Etendu.h"

#include <functional>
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

// A text in the exponent form that FormeGenerale writes ("-1,00058850094342E-14"), shown
// in a box too narrow for it: the mantissa loses digits, rounded (halves away from zero,
// carrying leftwards through nines: "9,99999999999999E-15" becomes "1E-14"), trailing
// zeros dropped, until `tient` accepts the text; the sign and the exponent always stay.
// The most digits that fit are kept, at least one ("-6E-17"), even if `tient` refuses
// that too. Any other text, or one that fits, is returned unchanged: a plain number is
// cut at the right by the box, which keeps its sign and integer digits. The decimal
// separator is whatever single character follows the first digit. Texts are UTF-8.
std::string ExposantQuiTient(const std::string &texte, const std::function<bool(const std::string &)> &tient);
