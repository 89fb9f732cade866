#pragma once

#include <cfloat>

// The arithmetic type of the calculation and of the value texts: the 80-bit
// extended type (64-bit mantissa) where the compiler offers it, double elsewhere.
#if LDBL_MANT_DIG == 64
using Etendu = long double;
inline constexpr bool kEtenduNatif = true;
#else
using Etendu = double;
inline constexpr bool kEtenduNatif = false;
#endif

static_assert(!kEtenduNatif || sizeof(Etendu) >= 10, "extended type expected to hold 80 bits");
