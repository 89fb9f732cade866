#pragma once

#include "Etendu.h"

// The floating-point environment of the program: extended arithmetic, rounding
// to nearest, and division by zero, invalid operations and overflow raised as
// errors (EZeroDivide, EInvalidOp, EOverflow) instead of producing infinities
// or NaN. Every operation that can leave the finite range goes through here.

// a / b; EZeroDivide for b = 0 (EInvalidOp for 0 / 0), EOverflow past the range.
Etendu Diviser(Etendu a, Etendu b);

// Square root; EInvalidOp for a negative argument.
Etendu Racine(Etendu x);

// Natural logarithm, correctly rounded (the same bits on every system); EZeroDivide for 0,
// EInvalidOp for a negative argument.
Etendu Ln(Etendu x);

// e^x, correctly rounded (the same bits on every system); EOverflow past the extended range,
// a denormal or 0 below it.
Etendu Exp(Etendu x);

// The result itself: EOverflow for an infinity, EInvalidOp for a NaN.
Etendu Verifier(Etendu x);

// Rounds to double for storing; EOverflow when the value is beyond double's range.
double Stocker(Etendu x);

// Base raised to a power, in extended precision:
// exponent 0 gives 1; base 0 with a positive exponent gives 0; a whole exponent
// of magnitude up to 2147483647 is applied by repeated squaring (a negative one
// as 1 over the positive power); any other exponent as e^(exponent * ln base),
// so a negative base raises EInvalidOp and base 0 with a negative exponent EZeroDivide.
Etendu Puissance(Etendu base, Etendu exposant);
