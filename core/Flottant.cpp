#include "Flottant.h"

#include "Erreurs.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

Etendu Verifier(Etendu x)
{
    if (std::isnan(x))
        throw EInvalidOp();
    if (std::isinf(x))
        throw EOverflow();
    return x;
}

Etendu Diviser(Etendu a, Etendu b)
{
    if (b == 0) {
        if (a == 0 || std::isnan(a))
            throw EInvalidOp();
        throw EZeroDivide();
    }
    return Verifier(a / b);
}

Etendu Racine(Etendu x)
{
    if (x < 0)
        throw EInvalidOp();
    return Verifier(std::sqrt(x));
}

#if LDBL_MANT_DIG == 64 && defined(__SIZEOF_FLOAT128__)

// Ln and Exp are computed here rather than by the C library: glibc's logl and expl and MinGW's
// are not correctly rounded, and for some arguments their last bits differ, so that the same
// inputs gave different digits on Linux and on Windows. These are correctly rounded, computed
// in quadruple precision (__float128), whose arithmetic is libgcc's software code, the same
// with both toolchains: the same bits everywhere, and no run-time library to ship.
//
// Each value is first computed in quads, within 2^-104 of its size (the bounds below are under
// 2^-108). When that cannot tell on which side of a halfway point between two extended values
// it lies (Ziv's test: about one argument in 2^39, more among those near 1 with few digits), it
// is computed again with Quad2, to about 2^-215, which decides every argument unless its exact
// value lies that close to a halfway point.

namespace {

using Quad = __float128;

// haut + bas, |bas| at most half a unit in the last place of haut: about 226 bits.
struct Quad2
{
    Quad haut = 0;
    Quad bas = 0;
    Quad2(Quad h = 0, Quad b = 0) : haut(h), bas(b) {}
};

// Exact sums and products of quads (Knuth, Dekker).
Quad2 SommeRapide(Quad a, Quad b) // |a| >= |b|
{
    const Quad s = a + b;
    return {s, b - (s - a)};
}

Quad2 SommeExacte(Quad a, Quad b)
{
    const Quad s = a + b;
    const Quad bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

Quad2 ProduitExact(Quad a, Quad b)
{
    constexpr Quad kScission = 0x1p57L + 1; // halves of 56 bits, whose products are exact
    const auto moities = [](Quad x) {
        const Quad c = kScission * x;
        const Quad h = c - (c - x);
        return Quad2(h, x - h);
    };
    const Quad2 ma = moities(a);
    const Quad2 mb = moities(b);
    const Quad p = a * b;
    return {p, ((ma.haut * mb.haut - p) + ma.haut * mb.bas + ma.bas * mb.haut) + ma.bas * mb.bas};
}

Quad2 operator-(Quad2 a)
{
    return {-a.haut, -a.bas};
}

Quad2 operator+(Quad2 a, Quad2 b)
{
    const Quad2 s = SommeExacte(a.haut, b.haut);
    return SommeRapide(s.haut, s.bas + (a.bas + b.bas));
}

Quad2 operator*(Quad2 a, Quad2 b)
{
    const Quad2 p = ProduitExact(a.haut, b.haut);
    return SommeRapide(p.haut, p.bas + (a.haut * b.bas + a.bas * b.haut));
}

Quad2 operator/(Quad2 a, Quad b)
{
    const Quad q = a.haut / b;
    const Quad2 p = ProduitExact(q, b);
    return SommeRapide(q, ((a.haut - p.haut) - p.bas + a.bas) / b);
}

// ln 2 in three parts: the first of 92 bits, so that its product by a whole number below 2^21
// is exact; the three together good to 2^-269.
constexpr Quad kLn2[3] = {Quad(0xB17217F7D1CF79ABp-64L) + Quad(0xC9E3B39p-92L),
                      Quad(0x803F2F6AF40F3432p-156L) + Quad(0xCE5316C5B141p-205L),
                      Quad(0xA2EB71755F457CF7p-269L)};

// Terms of the series, with the relative size of what they leave out: to r^n for e^r,
// |r| <= 0.0109, and n terms to s^(2n-1) for 2 atanh s, |s| <= 0.0056; the precise ones for
// Quad2, and those that fill the tables, for |r| <= 0.35 and |s| <= 1/89.
constexpr int kTermesExp = 12, kTermesExpPrecis = 22, kTermesExpTable = 39; // 2^-117, 2^-224, 2^-220
constexpr int kTermesLn = 8, kTermesLnPrecis = 15, kTermesLnTable = 17;     // 2^-123, 2^-229, 2^-220
// The quad series sum their smallest terms, from r^7 and s^9 on (below 2^-57 and 2^-66 of the
// sum), in extended precision: a relative error of 2^-63 there stays under 2^-120 of the sum.
constexpr int kQueueExp = 7, kQueueLn = 4;

// e^x = 2^q 2^(j/32) e^r and ln m = ln(j/64) + 2 atanh s: the powers and logarithms for each j,
// and the series' coefficients, computed once to Quad2's precision.
constexpr int kPuissancesMin = -16, kPuissancesMax = 15; // 2^(j/32)
constexpr int kLnMin = 45, kLnMax = 91;                  // ln(j/64), j/64 from sqrt(1/2) to sqrt(2)

struct Tables
{
    Quad2 factorielles[kTermesExpTable + 1]; // 1 / n!
    Quad2 impairs[kTermesLnTable];           // 1 / (2n + 1)
    Etendu factoriellesEtendues[kTermesExp + 1];
    Etendu impairsEtendus[kTermesLn];
    Quad2 puissances[kPuissancesMax - kPuissancesMin + 1];
    Quad2 logarithmes[kLnMax - kLnMin + 1];
};

// e^r: the Taylor series to r^termes, in Horner's form.
Quad2 SerieExp(const Tables &t, Quad2 r, int termes)
{
    Quad2 p = t.factorielles[termes];
    for (int n = termes - 1; n >= 0; --n)
        p = p * r + t.factorielles[n];
    return p;
}

Quad SerieExp(const Tables &t, Quad r)
{
    const auto re = static_cast<Etendu>(r);
    Etendu queue = t.factoriellesEtendues[kTermesExp];
    for (int n = kTermesExp - 1; n >= kQueueExp; --n)
        queue = queue * re + t.factoriellesEtendues[n];
    Quad p = queue;
    for (int n = kQueueExp - 1; n >= 0; --n)
        p = p * r + t.factorielles[n].haut;
    return p;
}

// ln((1 + s) / (1 - s)) = 2 atanh s = 2 (s + s^3/3 + ...), `termes` terms.
Quad2 SerieLn(const Tables &t, Quad2 s, int termes)
{
    const Quad2 s2 = s * s;
    Quad2 p = t.impairs[termes - 1];
    for (int n = termes - 2; n >= 0; --n)
        p = p * s2 + t.impairs[n];
    return Quad2(2) * s * p;
}

Quad SerieLn(const Tables &t, Quad s)
{
    const Quad s2 = s * s;
    const auto s2e = static_cast<Etendu>(s2);
    Etendu queue = t.impairsEtendus[kTermesLn - 1];
    for (int n = kTermesLn - 2; n >= kQueueLn; --n)
        queue = queue * s2e + t.impairsEtendus[n];
    Quad p = queue;
    for (int n = kQueueLn - 1; n >= 0; --n)
        p = p * s2 + t.impairs[n].haut;
    return 2 * s * p;
}

const Tables &LesTables()
{
    static const Tables tables = [] {
        Tables t;
        t.factorielles[0] = Quad(1);
        for (int n = 1; n <= kTermesExpTable; ++n)
            t.factorielles[n] = t.factorielles[n - 1] / Quad(n);
        for (int n = 0; n < kTermesLnTable; ++n)
            t.impairs[n] = Quad2(1) / Quad(2 * n + 1);
        for (int n = 0; n <= kTermesExp; ++n)
            t.factoriellesEtendues[n] = static_cast<Etendu>(t.factorielles[n].haut);
        for (int n = 0; n < kTermesLn; ++n)
            t.impairsEtendus[n] = static_cast<Etendu>(t.impairs[n].haut);
        // 2^(j/32) from 2^(-1/2) by steps of 2^(1/32); ln(j/64) from ln 1 by steps of
        // ln(j / (j - 1)) = 2 atanh(1 / (2j - 1)). Some 30 steps lose under 2^-215.
        const Quad2 ln2 = Quad2(kLn2[0]) + Quad2(kLn2[1], kLn2[2]);
        const Quad2 pas = SerieExp(t, ln2 / 32, kTermesExpTable);
        t.puissances[0] = SerieExp(t, ln2 * Quad2(Quad(kPuissancesMin) / 32), kTermesExpTable);
        for (int j = kPuissancesMin + 1; j <= kPuissancesMax; ++j)
            t.puissances[j - kPuissancesMin] = t.puissances[j - 1 - kPuissancesMin] * pas;
        const auto lnRapport = [&t](int j) { return SerieLn(t, Quad2(1) / Quad(2 * j - 1), kTermesLnTable); };
        for (int j = 65; j <= kLnMax; ++j)
            t.logarithmes[j - kLnMin] = t.logarithmes[j - 1 - kLnMin] + lnRapport(j);
        for (int j = 63; j >= kLnMin; --j)
            t.logarithmes[j - kLnMin] = t.logarithmes[j + 1 - kLnMin] + -lnRapport(j + 1);
        return t;
    }();
    return tables;
}

// The extended value nearest to (v.haut + v.bas) x 2^k, halves to even: 0 for v = 0, an
// infinity past the range, a denormal below it. With `douteux`, v.haut is taken as known only
// within |v.haut| x 2^-104, and *douteux tells whether a halfway point lies that close.
Etendu Arrondir(Quad2 v, int k, bool *douteux = nullptr)
{
    // v.haut = M 2^(e - 112), M of 113 bits, read from its pattern: sign, 15-bit exponent
    // field biased by 16383, the 112 bits after the leading one. No denormal quad occurs here.
    __extension__ typedef unsigned __int128 Entier;
    Entier bits = 0;
    std::memcpy(&bits, &v.haut, sizeof bits);
    const bool negatif = (bits >> 127U) != 0;
    const int champ = static_cast<int>(bits >> 112U) & 0x7FFF;
    if (douteux)
        *douteux = false;
    if (champ == 0)
        return 0;
    const Entier un = 1;
    const Entier m = (bits & ((un << 112U) - 1)) | (un << 112U);
    const int e = champ - 16383;
    // The result's last place: 2^(e + k - 63), at least the denormals' 2^-16445; the bits of M
    // below it are dropped.
    const int unite = std::max(e + k - (LDBL_MANT_DIG - 1), LDBL_MIN_EXP - LDBL_MANT_DIG);
    const int perdus = unite - (e + k - 112);
    if (perdus > 120)
        return negatif ? -Etendu(0) : Etendu(0); // below 2^-8 of the last place
    Entier n = m >> static_cast<unsigned>(perdus);
    const Entier reste = m & ((un << static_cast<unsigned>(perdus)) - 1);
    const Entier moitie = un << static_cast<unsigned>(perdus - 1);
    const Quad bas = negatif ? -v.bas : v.bas; // of |v|
    if (reste > moitie || (reste == moitie && (bas > 0 || (bas == 0 && (n & 1U) != 0))))
        ++n;
    if (douteux) {
        constexpr Entier kMarge = 1U << 9U; // |v.haut| x 2^-104 is at most 2^9 units of M
        *douteux = (reste > moitie ? reste - moitie : moitie - reste) <= kMarge;
    }
    const Etendu resultat = std::ldexp(static_cast<Etendu>(n), unite);
    return negatif ? -resultat : resultat;
}

} // namespace

Etendu Ln(Etendu x)
{
    if (x == 0)
        throw EZeroDivide();
    if (x < 0 || std::isnan(x))
        throw EInvalidOp();
    Verifier(x);
    // x = m 2^e, sqrt(1/2) <= m < sqrt(2); ln x = e ln 2 + ln c + 2 atanh((m - c) / (m + c))
    // with c = j/64 nearest to m, |m - c| <= 1/128.
    int e = 0;
    Etendu m = std::frexp(x, &e);
    if (m < 0.70710678118654752440L) {
        m *= 2;
        --e;
    }
    const int j = static_cast<int>(std::lround(m * 64));
    const Quad c = Quad(j) / 64;
    const Quad num = Quad(m) - c; // both exact
    const Quad den = Quad(m) + c;
    const Tables &t = LesTables();
    const Quad2 &lnC = t.logarithmes[j - kLnMin];
    // Error: s, the 8 terms and ln c (at most twice ln m when e = 0) about 2^-113 each, the
    // sums with e ln 2 (which exceeds ln m when e != 0) one each: under 12 x 2^-113.
    const Quad y = e * kLn2[0] + (e * kLn2[1] + (lnC.haut + SerieLn(t, num / den)));
    bool douteux = false;
    const Etendu resultat = Arrondir(y, 0, &douteux);
    if (!douteux)
        return resultat;
    const Quad2 s = Quad2(num) / den;
    return Arrondir(Quad2(e * kLn2[0]) + (Quad2(e) * Quad2(kLn2[1], kLn2[2]) + (lnC + SerieLn(t, s, kTermesLnPrecis))), 0);
}

Etendu Exp(Etendu x)
{
    Verifier(x);
    constexpr Etendu kDebordement = 11357; // e^x past the extended range (ln max = 11356.52)
    constexpr Etendu kZero = -11400;       // e^x below half the smallest denormal: 0
    if (x > kDebordement)
        throw EOverflow();
    if (x < kZero)
        return 0;
    // x = (k/32) ln 2 + r, |r| <= 0.0109, k = 32 q + j: e^x = 2^q 2^(j/32) e^r. The product of
    // k (below 2^20) by ln2[0] is exact, and so is r0 = x - k ln2[0] / 32, a multiple of 2^-97
    // below 2^-6.
    const int k = static_cast<int>(std::lround(x * 46.166241308446828784L)); // 32 / ln 2
    const int j = ((k - kPuissancesMin) & 31) + kPuissancesMin;
    const int q = (k - j) / 32;
    const Quad r0 = Quad(x) - k * kLn2[0] / 32;
    const Tables &t = LesTables();
    const Quad2 &puissance = t.puissances[j - kPuissancesMin];
    // Error: r about 2^-113 |r| + 2^-180, the 12 terms and 2^(j/32) about 2^-113 each: under
    // 6 x 2^-113.
    const Quad y = puissance.haut * SerieExp(t, r0 - k * kLn2[1] / 32);
    bool douteux = false;
    Etendu resultat = Arrondir(y, q, &douteux);
    if (douteux) {
        const Quad2 r = Quad2(r0) + -(Quad2(k) * Quad2(kLn2[1], kLn2[2]) / 32);
        resultat = Arrondir(puissance * SerieExp(t, r, kTermesExpPrecis), q);
    }
    return Verifier(resultat);
}

#else

// Without a quad type, or where the extended type is double: the C library's functions, whose
// last bit may differ from one system to another.

Etendu Ln(Etendu x)
{
    if (x == 0)
        throw EZeroDivide();
    if (x < 0 || std::isnan(x))
        throw EInvalidOp();
    return Verifier(std::log(x));
}

Etendu Exp(Etendu x)
{
    return Verifier(std::exp(Verifier(x)));
}

#endif

double Stocker(Etendu x)
{
    const double arrondi = static_cast<double>(Verifier(x));
    if (std::isinf(arrondi))
        throw EOverflow();
    return arrondi;
}

namespace {

Etendu PuissanceEntiere(Etendu base, unsigned long long n)
{
    Etendu resultat = 1;
    Etendu facteur = base;
    while (n != 0) {
        if (n & 1U)
            resultat = Verifier(resultat * facteur);
        n >>= 1U;
        if (n != 0)
            facteur = Verifier(facteur * facteur);
    }
    return resultat;
}

} // namespace

Etendu Puissance(Etendu base, Etendu exposant)
{
    Verifier(base);
    Verifier(exposant);
    if (exposant == 0)
        return 1;
    if (base == 0 && exposant > 0)
        return 0;
    constexpr Etendu kPlusGrandEntier = 2147483647; // magnitude limit of the integer path
    if (std::trunc(exposant) == exposant && std::fabs(exposant) <= kPlusGrandEntier) {
        const auto n = static_cast<unsigned long long>(std::fabs(exposant));
        const Etendu positive = PuissanceEntiere(base, n);
        return exposant < 0 ? Diviser(1, positive) : positive;
    }
    return Exp(exposant * Ln(base));
}
