// Prints what the calculation gives for every input pair, so that two builds (before and after a
// change, Linux and Windows) can be compared with diff:
//
//   korvelin_textes_domaine [--fenetre]     one line per pair: heart rate, QT, the seven value
//                                           texts (French settings), the Fridericia bar mark, then
//                                           the bits of the power (80-bit) and of the stored value
//   korvelin_textes_domaine --hasard N      the bits of Ln and Exp of N pseudo-random arguments
//
// The domain is every heart rate from 10 to 500 and every QT from 50 to 1000, or with --fenetre
// the QTs the window's spin field offers (steps of 10). Needs core/ only, so that it can be
// cross-built for Windows as it stands.
#include "CalculQT.h"
#include "Chiffres.h"
#include "Erreurs.h"
#include "Flottant.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

template<typename T>
std::string Bits(T x)
{
    constexpr std::size_t kOctets = sizeof(T) == sizeof(double) ? 8 : 10; // no padding bytes
    unsigned char octets[sizeof(T)];
    std::memcpy(octets, &x, sizeof x);
    std::string texte;
    char chiffres[3];
    for (std::size_t i = kOctets; i-- > 0;) {
        std::snprintf(chiffres, sizeof chiffres, "%02x", octets[i]);
        texte += chiffres;
    }
    return texte;
}

void Domaine(int pasQT)
{
    const std::string virgule = ",";
    for (int frequence = 10; frequence <= 500; ++frequence) {
        for (int qt = 50; qt <= 1000; qt += pasQT) {
            ResultatsQT r;
            CalculerQTc(r, frequence, qt);
            const Etendu puissance = Puissance(Diviser(r.IntervalleRR, 1000), 1.0L / 3);
            std::string ligne = std::to_string(frequence) + ';' + std::to_string(qt);
            for (double v : {r.IntervalleRR, r.QTcBazett, r.QTcFridericia, r.QTcHodges, r.QTcKarjalainen,
                             r.QTcRautaharju, r.QTcSagie})
                ligne += ';' + FormeGenerale(v, virgule);
            ligne += ';' + FormeMarque(r.QTcFridericia, virgule, " ");
            ligne += ';' + Bits(puissance) + ';' + Bits(r.QTcFridericia);
            std::puts(ligne.c_str());
        }
    }
}

// Arguments over the whole range and near 1 for Ln, from -11400 to 11357 (denormal results and
// overflows included) and near 0 for Exp; mt19937_64's sequence is the same with every standard
// library.
void Hasard(long n)
{
    std::mt19937_64 g(20240521);
    for (long i = 0; i < n; ++i) {
        const auto mantisse = static_cast<Etendu>(g() | (std::uint64_t(1) << 63U));
        const int exposant = static_cast<int>(g() % 32765) - 16445;
        const int decalage = static_cast<int>(g() % 64);
        const Etendu x = i % 2 == 0 ? std::ldexp(mantisse, exposant - 63) : 1 + std::ldexp(mantisse, -64 - decalage);
        const Etendu y = i % 2 == 0 ? -11400 + 22757 * std::ldexp(static_cast<Etendu>(g()), -64)
                                    : std::ldexp(mantisse, -64 - decalage);
        std::string exp;
        try {
            exp = Bits(Exp(y));
        } catch (const EOverflow &) {
            exp = "EOverflow";
        }
        std::printf("%s %s %s %s\n", Bits(x).c_str(), Bits(Ln(x)).c_str(), Bits(y).c_str(), exp.c_str());
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--hasard") == 0) {
        Hasard(std::atol(argv[2]));
    } else if (argc == 1 || (argc == 2 && std::strcmp(argv[1], "--fenetre") == 0)) {
        Domaine(argc == 2 ? 10 : 1);
    } else {
        std::fputs("usage: korvelin_textes_domaine [--fenetre | --hasard N]\n", stderr);
        return 2;
    }
    return 0;
}
