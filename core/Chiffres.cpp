#include "Chiffres.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

// On Windows the C runtime's own printf (msvcrt, ucrt) knows only the 64-bit long double of
// Microsoft's compiler and writes an 80-bit value as garbage. MinGW's printf, which the posix
// threads toolchain's libstdc++ turns on (__USE_MINGW_ANSI_STDIO), writes its exact digits.
#if defined(_WIN32) && LDBL_MANT_DIG == 64 && !(defined(__USE_MINGW_ANSI_STDIO) && __USE_MINGW_ANSI_STDIO)
#error "this C library's printf cannot write an 80-bit long double: build with MinGW's printf (__USE_MINGW_ANSI_STDIO=1)"
#endif

namespace {

// Adds one to the last digit, carrying leftwards; returns false on a carry out of the first.
// The callers then make the digits a lone 1 with assign(1, '1'), not = "1": assigning a
// one-character literal to a std::string makes GCC 12 at -O3 warn of an overlapping memcpy of
// absurd size (-Wrestrict, a false positive: GCC bug 105329).
bool Incrementer(std::string &chiffres)
{
    for (std::size_t i = chiffres.size(); i-- > 0;) {
        if (chiffres[i] != '9') {
            ++chiffres[i];
            return true;
        }
        chiffres[i] = '0';
    }
    return false;
}

void RetirerZerosFinaux(std::string &chiffres)
{
    while (!chiffres.empty() && chiffres.back() == '0')
        chiffres.pop_back();
}

enum class Genre { Nul, Normal, PlusInfini, MoinsInfini, PasUnNombre };

// The biased exponent field of x's stored pattern. Read from the bits because the
// classification of the C library calls a pseudo-denormal (exponent field 0 with the
// explicit integer bit set) a normal number, and its digits would then be written.
unsigned ChampExposant(Etendu x)
{
    if constexpr (kEtenduNatif) {
        constexpr std::size_t kOctetSigneExposant = 8; // after the 64-bit mantissa, little-endian
        std::uint16_t signeExposant = 0;
        unsigned char octets[sizeof(Etendu)];
        std::memcpy(octets, &x, sizeof x);
        std::memcpy(&signeExposant, octets + kOctetSigneExposant, sizeof signeExposant);
        return signeExposant & 0x7FFFU;
    } else {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &x, sizeof bits);
        return static_cast<unsigned>(bits >> 52U) & 0x7FFU;
    }
}

Genre GenreDe(Etendu x)
{
    if (ChampExposant(x) == 0)
        return Genre::Nul; // zero of either sign, denormals and pseudo-denormals
    switch (std::fpclassify(x)) {
    case FP_ZERO:
    case FP_SUBNORMAL:
        return Genre::Nul;
    case FP_INFINITE:
        return x > 0 ? Genre::PlusInfini : Genre::MoinsInfini;
    case FP_NAN:
        return Genre::PasUnNombre;
    default:
        return Genre::Normal;
    }
}

std::string TexteSpecial(Genre genre)
{
    switch (genre) {
    case Genre::PlusInfini:
        return "INF";
    case Genre::MoinsInfini:
        return "-INF";
    case Genre::PasUnNombre:
        return "NAN";
    default:
        return "0";
    }
}

} // namespace

Decimal DixHuitChiffres(Etendu x)
{
    // The C library writes the exact binary value in decimal and rounds it once, in the current
    // rounding mode (to nearest, halves to even): "d.ddddddddddddddddde[+-]XX" holds the 18 digits.
    // The point is the C locale's decimal point, one or more bytes of any kind: it is skipped.
    constexpr int kChiffres = 18;
    char tampon[64];
    if constexpr (kEtenduNatif)
        std::snprintf(tampon, sizeof tampon, "%.*Le", kChiffres - 1, static_cast<long double>(std::fabs(x)));
    else
        std::snprintf(tampon, sizeof tampon, "%.*e", kChiffres - 1, static_cast<double>(std::fabs(x)));
    Decimal d;
    d.negatif = x < 0;
    d.chiffres.reserve(kChiffres);
    const char *c = tampon;
    d.chiffres.push_back(*c++);
    while (*c != '\0' && (*c < '0' || *c > '9'))
        ++c;
    while (*c >= '0' && *c <= '9')
        d.chiffres.push_back(*c++);
    // |x| = d1.d2... x 10^e = 0.d1 d2... x 10^(e + 1)
    d.exposant = (*c == 'e' ? std::atoi(c + 1) : 0) + 1;
    return d;
}

Decimal QuinzeChiffres(Etendu x)
{
    constexpr std::size_t kGardes = 15;
    Decimal d = DixHuitChiffres(x);
    const bool arrondirAuDessus = d.chiffres[kGardes] >= '5';
    d.chiffres.resize(kGardes);
    if (arrondirAuDessus && !Incrementer(d.chiffres)) {
        d.chiffres.assign(1, '1');
        ++d.exposant;
    }
    RetirerZerosFinaux(d.chiffres);
    return d;
}

std::string FormeGenerale(Etendu x, const std::string &separateurDecimal)
{
    const Genre genre = GenreDe(x);
    if (genre != Genre::Normal)
        return TexteSpecial(genre);
    const Decimal d = QuinzeChiffres(x);
    const int e = d.exposant;
    std::string texte = d.negatif ? "-" : "";
    if (e >= -3 && e <= 15) {
        if (e >= 1) {
            const auto entiers = static_cast<std::size_t>(e);
            if (d.chiffres.size() <= entiers) {
                texte += d.chiffres + std::string(entiers - d.chiffres.size(), '0');
            } else {
                texte += d.chiffres.substr(0, entiers) + separateurDecimal + d.chiffres.substr(entiers);
            }
        } else {
            texte += "0" + separateurDecimal + std::string(static_cast<std::size_t>(-e), '0') + d.chiffres;
        }
        return texte;
    }
    texte += d.chiffres.substr(0, 1);
    if (d.chiffres.size() > 1)
        texte += separateurDecimal + d.chiffres.substr(1);
    texte += "E";
    if (e - 1 < 0)
        texte += "-";
    texte += std::to_string(std::abs(e - 1));
    return texte;
}

std::string FormeMarque(Etendu x, const std::string &separateurDecimal,
                        const std::string &separateurMilliers)
{
    constexpr Etendu kLimite = 1e18L; // from here on the general form is written
    const Genre genre = GenreDe(x);
    if (genre == Genre::Nul)
        return "0";
    if (genre != Genre::Normal || std::fabs(x) >= kLimite)
        return FormeGenerale(x, separateurDecimal);

    Decimal d = DixHuitChiffres(x);
    const int gardes = std::min(d.exposant + 2, 18);
    if (gardes < 0)
        return "0";
    const bool arrondirAuDessus = gardes < 18 && d.chiffres[static_cast<std::size_t>(gardes)] >= '5';
    d.chiffres.resize(static_cast<std::size_t>(gardes));
    if (arrondirAuDessus && !Incrementer(d.chiffres)) {
        d.chiffres.assign(1, '1');
        ++d.exposant;
    }
    RetirerZerosFinaux(d.chiffres);
    if (d.chiffres.empty())
        return "0";

    std::string entiers;
    std::string decimales;
    if (d.exposant >= 1) {
        const auto n = static_cast<std::size_t>(d.exposant);
        entiers = d.chiffres.substr(0, std::min(n, d.chiffres.size()));
        entiers.append(n > d.chiffres.size() ? n - d.chiffres.size() : 0, '0');
        decimales = d.chiffres.size() > n ? d.chiffres.substr(n) : std::string();
    } else {
        entiers = "0";
        decimales = std::string(static_cast<std::size_t>(-d.exposant), '0') + d.chiffres;
    }

    std::string texte = d.negatif ? "-" : "";
    for (std::size_t i = 0; i < entiers.size(); ++i) {
        if (i != 0 && (entiers.size() - i) % 3 == 0)
            texte += separateurMilliers;
        texte += entiers[i];
    }
    if (!decimales.empty())
        texte += separateurDecimal + decimales;
    return texte;
}

namespace {

bool EstChiffre(char c)
{
    return c >= '0' && c <= '9';
}

// The parts of an exponent-form text: [-] d [separator ddd] E [-] ddd, nothing else.
struct FormeExposant
{
    std::string signe;
    std::string chiffres; // d1 d2 ... of the mantissa
    std::string separateur;
    int exposant = 0; // of d1.d2... x 10^exposant
};

bool LireFormeExposant(const std::string &texte, FormeExposant &f)
{
    std::size_t i = 0;
    if (i < texte.size() && texte[i] == '-')
        f.signe = texte.substr(i++, 1);
    if (i >= texte.size() || !EstChiffre(texte[i]) || texte[i] == '0')
        return false; // the mantissa starts with its first significant digit
    f.chiffres.assign(1, texte[i++]);
    if (i < texte.size() && texte[i] != 'E') {
        // One character, however many bytes it takes in UTF-8.
        const std::size_t debut = i++;
        while (i < texte.size() && (static_cast<unsigned char>(texte[i]) & 0xC0U) == 0x80U)
            ++i;
        f.separateur = texte.substr(debut, i - debut);
        if (f.separateur == "-" || f.separateur == "+" || EstChiffre(f.separateur[0]))
            return false;
        const std::size_t decimales = i;
        while (i < texte.size() && EstChiffre(texte[i]))
            f.chiffres.push_back(texte[i++]);
        if (i == decimales)
            return false;
    }
    if (i >= texte.size() || texte[i] != 'E')
        return false;
    ++i;
    const bool exposantNegatif = i < texte.size() && texte[i] == '-';
    if (exposantNegatif)
        ++i;
    const std::size_t debutExposant = i;
    constexpr std::size_t kChiffresExposantMax = 6; // far beyond the extended range's 4932
    while (i < texte.size() && EstChiffre(texte[i]))
        ++i;
    if (i == debutExposant || i != texte.size() || i - debutExposant > kChiffresExposantMax)
        return false;
    const int e = std::atoi(texte.c_str() + debutExposant);
    f.exposant = exposantNegatif ? -e : e;
    return true;
}

std::string EcrireFormeExposant(const FormeExposant &f, const std::string &chiffres, int exposant)
{
    std::string texte = f.signe + chiffres.substr(0, 1);
    if (chiffres.size() > 1)
        texte += f.separateur + chiffres.substr(1);
    return texte + "E" + std::to_string(exposant);
}

} // namespace

std::string ExposantQuiTient(const std::string &texte, const std::function<bool(const std::string &)> &tient)
{
    FormeExposant f;
    if (!LireFormeExposant(texte, f) || tient(texte))
        return texte;
    std::string plusCourt = texte;
    for (std::size_t gardes = f.chiffres.size() - 1; gardes >= 1; --gardes) {
        std::string chiffres = f.chiffres.substr(0, gardes);
        int exposant = f.exposant;
        if (f.chiffres[gardes] >= '5' && !Incrementer(chiffres)) {
            chiffres.assign(1, '1');
            ++exposant;
        }
        RetirerZerosFinaux(chiffres);
        plusCourt = EcrireFormeExposant(f, chiffres, exposant);
        if (tient(plusCourt))
            break;
    }
    return plusCourt;
}
