#include "Flottant.h"

#include "Erreurs.h"

#include <cmath>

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
