// The value texts: a check and a benchmark.
//
// Check: the 18 digits of DixHuitChiffres (the C library's exact conversion) against the former
// implementation kept here as reference (exact fractions on a big integer, a 62-step bisection),
// over millions of values: random bit patterns over the whole exponent range, values next to
// powers of ten and to halves, whole numbers, and the program's own results. Any difference is
// printed and makes the exit code 1.
//
// Benchmark: TexteValeur and TexteMarque per text against snprintf("%.15g") of the same values,
// in rounds run in turn; min / median / max of the per-round ratios.
//
// Usage: bench_textes [values in millions, default 4] [rounds, default 15]
#include "CalculQT.h"
#include "Chiffres.h"
#include "TextesValeurs.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <random>
#include <thread>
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

Decimal DixHuitChiffresParBisection(Etendu x)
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


// A finite normal extended value from random bits: any mantissa with its integer bit set, any
// exponent short of the infinities, either sign.
Etendu Hasard(std::mt19937_64 &g)
{
    if constexpr (kEtenduNatif) {
        const std::uint64_t mantisse = g() | (std::uint64_t{1} << 63U);
        const auto exposant = static_cast<std::uint16_t>(1 + g() % 0x7FFEU) | static_cast<std::uint16_t>((g() & 1U) << 15U);
        Etendu x = 0;
        unsigned char octets[sizeof(Etendu)] = {};
        std::memcpy(octets, &mantisse, 8);
        std::memcpy(octets + 8, &exposant, 2);
        std::memcpy(&x, octets, sizeof x);
        return x;
    } else {
        std::uint64_t bits = (g() & ~(std::uint64_t{0x7FF} << 52U)) | ((1 + g() % 0x7FEU) << 52U);
        Etendu x = 0;
        std::memcpy(&x, &bits, sizeof x);
        return x;
    }
}

std::vector<Etendu> ValeursDuProgramme()
{
    std::vector<Etendu> v;
    for (int frequence = 10; frequence <= 500; ++frequence) {
        v.push_back(Etendu(60000) / frequence); // the unrounded quotient of the heart-rate change
        for (int qt = 50; qt <= 1000; qt += 10) {
            ResultatsQT r;
            CalculerQTc(r, frequence, qt);
            for (double d : {r.IntervalleRR, r.QTcBazett, r.QTcFridericia, r.QTcHodges, r.QTcKarjalainen,
                             r.QTcRautaharju, r.QTcSagie})
                v.push_back(d);
        }
    }
    return v;
}

int Verifier(long long combien)
{
    std::atomic<long long> vus = 0, ecarts = 0;
    std::mutex sortie;
    const auto comparer = [&](Etendu x) {
        if (!std::isfinite(x) || std::fpclassify(x) != FP_NORMAL)
            return;
        ++vus;
        const Decimal a = DixHuitChiffres(x);
        const Decimal b = DixHuitChiffresParBisection(x);
        if (a.chiffres != b.chiffres || a.exposant != b.exposant || a.negatif != b.negatif) {
            const std::lock_guard<std::mutex> verrou(sortie);
            if (++ecarts <= 20)
                std::printf("  DIFFERENCE for %.21Lg: %s E%d against %s E%d\n", static_cast<long double>(x),
                            a.chiffres.c_str(), a.exposant, b.chiffres.c_str(), b.exposant);
        }
    };
    for (Etendu x : ValeursDuProgramme())
        comparer(x);
    // Around each power of ten and around the halves of 18-digit numbers, a few ulps either side.
    for (int p = -4931; p <= 4931; p += (p > -40 && p < 40) ? 1 : 7) {
        const Etendu dix = std::pow(Etendu(10), Etendu(p));
        for (Etendu base : {dix, dix * Etendu(1.5), dix * Etendu(9.999999999999999995L)}) {
            Etendu y = base;
            for (int k = 0; k < 8; ++k)
                y = std::nextafter(y, Etendu(0));
            for (int k = 0; k < 16; ++k, y = std::nextafter(y, std::numeric_limits<Etendu>::infinity()))
                comparer(y);
        }
    }
    for (std::uint64_t n = 1; n < 2000000; n = n * 3 + 1) // whole numbers, exact in both forms
        for (std::uint64_t k = n; k < n + 20; ++k)
            comparer(Etendu(k) * Etendu(5) / Etendu(10)); // and their halves
    // Random values, on every core: one in five over the whole exponent range (slow for the
    // reference), the others within the program's range of 1e-6 to 1e7.
    const unsigned fils = std::max(1U, std::thread::hardware_concurrency());
    const long long parFil = std::max(0LL, combien - vus.load()) / fils + 1;
    std::vector<std::thread> travail;
    for (unsigned f = 0; f < fils; ++f)
        travail.emplace_back([&, f] {
            std::mt19937_64 g(20261221 + f);
            std::uniform_real_distribution<double> log10Programme(-6, 7);
            for (long long i = 0; i < parFil; ++i)
                comparer(i % 5 == 0 ? Hasard(g) : std::pow(Etendu(10), Etendu(log10Programme(g))));
        });
    for (std::thread &t : travail)
        t.join();
    std::printf("check: %lld values, %lld differences between the C library's digits and the bisection\n",
                vus.load(), ecarts.load());
    return ecarts == 0 ? 0 : 1;
}

double NanosecondesParTexte(const std::vector<Etendu> &valeurs, int (*texte)(Etendu))
{
    long long somme = 0;
    const auto debut = std::chrono::steady_clock::now();
    for (Etendu x : valeurs)
        somme += texte(x);
    const auto fin = std::chrono::steady_clock::now();
    [[maybe_unused]] static volatile long long puits; // keeps the sum, and so the loop, alive
    puits = somme;
    return std::chrono::duration<double, std::nano>(fin - debut).count() / double(valeurs.size());
}

int LongueurPrintf(Etendu x)
{
    char tampon[32];
    return std::snprintf(tampon, sizeof tampon, "%.15g", static_cast<double>(x));
}
int LongueurValeur(Etendu x)
{
    return int(TexteValeur(x).size());
}
int LongueurMarque(Etendu x)
{
    return int(TexteMarque(x).size());
}

void Afficher(const char *quoi, std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    std::printf("  %-40s %8.2f / %8.2f / %8.2f\n", quoi, v.front(), v[v.size() / 2], v.back());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    DefinirReglagesRegionaux(LireReglagesRegionaux(QLocale(QLocale::French, QLocale::France)));
    const long long millions = argc > 1 ? std::atoll(argv[1]) : 4;
    const int tours = argc > 2 ? std::atoi(argv[2]) : 15;
    const int code = Verifier(millions * 1000000);

    // The texts the program writes: its results, as stored doubles.
    std::vector<Etendu> valeurs = ValeursDuProgramme();
    std::vector<double> printfNs, valeurNs, marqueNs, rapportValeur, rapportMarque;
    for (int t = 0; t < tours; ++t) {
        const double p = NanosecondesParTexte(valeurs, LongueurPrintf);
        const double v = NanosecondesParTexte(valeurs, LongueurValeur);
        const double m = NanosecondesParTexte(valeurs, LongueurMarque);
        printfNs.push_back(p);
        valeurNs.push_back(v);
        marqueNs.push_back(m);
        rapportValeur.push_back(v / p);
        rapportMarque.push_back(m / p);
    }
    std::printf("texts of %zu program values, %d rounds (min / median / max):\n", valeurs.size(), tours);
    Afficher("snprintf(\"%.15g\"), ns per text", printfNs);
    Afficher("TexteValeur, ns per text", valeurNs);
    Afficher("TexteMarque, ns per text", marqueNs);
    Afficher("ratio TexteValeur / snprintf", rapportValeur);
    Afficher("ratio TexteMarque / snprintf", rapportMarque);
    return code;
}
