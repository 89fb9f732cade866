#include "Chiffres.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Unsigned integer of any size, just enough to compare and scale exact values.
class Naturel
{
public:
    explicit Naturel(std::uint64_t v = 0)
    {
        while (v != 0) {
            m_mots.push_back(static_cast<std::uint32_t>(v));
            v >>= 32U;
        }
    }

    Naturel &multiplierPar(std::uint64_t k)
    {
        // Two 32-bit halves keep every partial product within 64 bits.
        const auto bas = static_cast<std::uint32_t>(k);
        const auto haut = static_cast<std::uint32_t>(k >> 32U);
        Naturel partieHaute = *this;
        multiplierParMot(bas);
        if (haut != 0) {
            partieHaute.multiplierParMot(haut);
            partieHaute.decalerAGauche(32);
            ajouter(partieHaute);
        }
        return *this;
    }

    Naturel &multiplierParPuissanceDeDix(int n)
    {
        constexpr std::uint32_t kMilliard = 1000000000U; // 10^9, the largest power of ten in a word
        for (; n >= 9; n -= 9)
            multiplierParMot(kMilliard);
        std::uint32_t reste = 1;
        for (; n > 0; --n)
            reste *= 10U;
        return multiplierParMot(reste);
    }

    Naturel &decalerAGauche(int bits)
    {
        if (m_mots.empty() || bits == 0)
            return *this;
        const int mots = bits / 32;
        const int decalage = bits % 32;
        if (decalage != 0) {
            std::uint32_t retenue = 0;
            for (auto &mot : m_mots) {
                const std::uint32_t suivant = mot >> (32 - decalage);
                mot = (mot << decalage) | retenue;
                retenue = suivant;
            }
            if (retenue != 0)
                m_mots.push_back(retenue);
        }
        m_mots.insert(m_mots.begin(), static_cast<std::size_t>(mots), 0U);
        return *this;
    }

    friend int comparer(const Naturel &a, const Naturel &b)
    {
        if (a.m_mots.size() != b.m_mots.size())
            return a.m_mots.size() < b.m_mots.size() ? -1 : 1;
        for (std::size_t i = a.m_mots.size(); i-- > 0;) {
            if (a.m_mots[i] != b.m_mots[i])
                return a.m_mots[i] < b.m_mots[i] ? -1 : 1;
        }
        return 0;
    }

private:
    Naturel &multiplierParMot(std::uint32_t k)
    {
        std::uint64_t retenue = 0;
        for (auto &mot : m_mots) {
            const std::uint64_t produit = static_cast<std::uint64_t>(mot) * k + retenue;
            mot = static_cast<std::uint32_t>(produit);
            retenue = produit >> 32U;
        }
        if (retenue != 0)
            m_mots.push_back(static_cast<std::uint32_t>(retenue));
        normaliser();
        return *this;
    }

    void ajouter(const Naturel &autre)
    {
        if (m_mots.size() < autre.m_mots.size())
            m_mots.resize(autre.m_mots.size(), 0U);
        std::uint64_t retenue = 0;
        for (std::size_t i = 0; i < m_mots.size(); ++i) {
            const std::uint64_t somme = static_cast<std::uint64_t>(m_mots[i])
                + (i < autre.m_mots.size() ? autre.m_mots[i] : 0U) + retenue;
            m_mots[i] = static_cast<std::uint32_t>(somme);
            retenue = somme >> 32U;
        }
        if (retenue != 0)
            m_mots.push_back(static_cast<std::uint32_t>(retenue));
    }

    void normaliser()
    {
        while (!m_mots.empty() && m_mots.back() == 0)
            m_mots.pop_back();
    }

    std::vector<std::uint32_t> m_mots; // least significant word first
};

// |x| as mantisse x 2^exposant2, exactly.
struct Binaire
{
    std::uint64_t mantisse = 0;
    int exposant2 = 0;
};

Binaire Decomposer(Etendu x)
{
    constexpr int kBits = std::numeric_limits<Etendu>::digits; // 64 for the extended type
    int e = 0;
    const Etendu fraction = std::frexp(std::fabs(x), &e); // in [0.5, 1)
    return {static_cast<std::uint64_t>(std::ldexp(fraction, kBits)), e - kBits};
}

// The exact quotient (m x 2^e2 x 10^p) as a fraction numerateur / denominateur.
void Fraction(const Binaire &b, int p, Naturel &numerateur, Naturel &denominateur)
{
    numerateur = Naturel(b.mantisse);
    denominateur = Naturel(1);
    if (b.exposant2 >= 0)
        numerateur.decalerAGauche(b.exposant2);
    else
        denominateur.decalerAGauche(-b.exposant2);
    if (p >= 0)
        numerateur.multiplierParPuissanceDeDix(p);
    else
        denominateur.multiplierParPuissanceDeDix(-p);
}

// Sign of |x| - 10^j, exactly.
int ComparerAPuissanceDeDix(const Binaire &b, int j)
{
    Naturel gauche;
    Naturel droite;
    Fraction(b, -j, gauche, droite);
    return comparer(gauche, droite);
}

// |x| x 10^p rounded to an integer, halves to even; the result must be below 2^62.
std::uint64_t ArrondirProduit(const Binaire &b, int p)
{
    Naturel numerateur;
    Naturel denominateur;
    Fraction(b, p, numerateur, denominateur);
    // Largest q with q x denominateur <= numerateur, by bisection.
    std::uint64_t bas = 0;
    std::uint64_t haut = std::uint64_t{1} << 62U;
    while (haut - bas > 1) {
        const std::uint64_t milieu = bas + (haut - bas) / 2;
        if (comparer(Naturel(denominateur).multiplierPar(milieu), numerateur) <= 0)
            bas = milieu;
        else
            haut = milieu;
    }
    // Compare 2 x numerateur with (2q + 1) x denominateur to round.
    Naturel double_numerateur = numerateur;
    double_numerateur.multiplierPar(2);
    const int ecart = comparer(double_numerateur, Naturel(denominateur).multiplierPar(2 * bas + 1));
    if (ecart > 0 || (ecart == 0 && (bas & 1U) != 0))
        ++bas;
    return bas;
}

// Adds one to the last digit, carrying leftwards; returns false on a carry out of the first.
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
    constexpr int kChiffres = 18;
    constexpr std::uint64_t kDixPuissance18 = 1000000000000000000ULL;
    const Binaire b = Decomposer(x);
    // E with 10^(E-1) <= |x| < 10^E: estimate, then settle exactly.
    int e = static_cast<int>(std::floor(std::log10(std::fabs(x)))) + 1;
    while (ComparerAPuissanceDeDix(b, e - 1) < 0)
        --e;
    while (ComparerAPuissanceDeDix(b, e) >= 0)
        ++e;
    std::uint64_t n = ArrondirProduit(b, kChiffres - e);
    if (n >= kDixPuissance18) {
        n /= 10;
        ++e;
    }
    return {std::to_string(n), e, x < 0};
}

Decimal QuinzeChiffres(Etendu x)
{
    constexpr std::size_t kGardes = 15;
    Decimal d = DixHuitChiffres(x);
    const bool arrondirAuDessus = d.chiffres[kGardes] >= '5';
    d.chiffres.resize(kGardes);
    if (arrondirAuDessus && !Incrementer(d.chiffres)) {
        d.chiffres = "1";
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
        d.chiffres = "1";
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
