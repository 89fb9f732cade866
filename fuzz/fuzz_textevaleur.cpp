// TexteValeur and TexteMarque on any 80-bit pattern, against the C library's exact
// 18-digit conversion (printf's "%.17Le") followed by this file's own reading of the
// steps that come after it: the second rounding to 15 digits, the cut at two decimals,
// the fixed and exponent forms, the grouping, and the special values.
#include "Ecart.h"

#include "Etendu.h"
#include "TextesValeurs.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

static_assert(kEtenduNatif, "the patterns fuzzed are those of the 80-bit extended type");

namespace {

// Separators a regional setting may give, one of them picked by a byte of the input.
constexpr char16_t kSeparateurs[] = {u',', u'.', u' ', u'\u00a0', u'\u202f', u'\'', u'\u066b', u'\u066c', u'/', u'-'};

struct Chiffres
{
    QString chiffres; // d1 d2 ... as ASCII digits
    int exposant = 0; // |x| = 0.d1 d2 ... x 10^exposant
};

// Whole numbers of any size, least significant 32-bit word first: enough to check a
// decimal rounding exactly.
using Grand = std::vector<std::uint32_t>;

void MultiplierPetit(Grand &n, std::uint32_t k)
{
    std::uint64_t retenue = 0;
    for (std::uint32_t &mot : n) {
        retenue += std::uint64_t(mot) * k;
        mot = std::uint32_t(retenue);
        retenue >>= 32U;
    }
    if (retenue != 0)
        n.push_back(std::uint32_t(retenue));
}

void MultiplierPuissanceDeDix(Grand &n, int p)
{
    for (; p >= 9; p -= 9)
        MultiplierPetit(n, 1000000000U);
    for (; p > 0; --p)
        MultiplierPetit(n, 10U);
}

void MultiplierPuissanceDeDeux(Grand &n, int p)
{
    n.insert(n.begin(), std::size_t(p / 32), 0U);
    for (int i = 0; i < p % 32; ++i)
        MultiplierPetit(n, 2U);
}

int Comparer(Grand a, Grand b)
{
    while (!a.empty() && a.back() == 0)
        a.pop_back();
    while (!b.empty() && b.back() == 0)
        b.pop_back();
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

Grand DepuisEntier(std::uint64_t v)
{
    return {std::uint32_t(v), std::uint32_t(v >> 32U)};
}

// Whether n x 10^(e - 18) is |x| = m x 2^q rounded to 18 significant digits, halves to
// even: (2n - 1) and (2n + 1) times 10^(e - 18) / 2 must frame |x|, on the frame only for
// an even n. Checked on exact whole numbers, apart from any decimal conversion.
bool ArrondiExact(std::uint64_t m, int q, std::uint64_t n, int e)
{
    if (n < 100000000000000000ULL || n > 999999999999999999ULL)
        return false;
    const int p = 18 - e; // n ~ |x| x 10^p
    Grand x = DepuisEntier(m);
    MultiplierPetit(x, 2U);
    Grand bas = DepuisEntier(2 * n - 1);
    Grand haut = DepuisEntier(2 * n + 1);
    for (Grand *g : {&bas, &haut}) {
        if (q < 0)
            MultiplierPuissanceDeDeux(*g, -q);
        if (p < 0)
            MultiplierPuissanceDeDix(*g, -p);
    }
    if (q > 0)
        MultiplierPuissanceDeDeux(x, q);
    if (p > 0)
        MultiplierPuissanceDeDix(x, p);
    const int sousBas = Comparer(bas, x);
    const int sousHaut = Comparer(x, haut);
    const bool pair = n % 2 == 0;
    return (sousBas < 0 || (sousBas == 0 && pair)) && (sousHaut < 0 || (sousHaut == 0 && pair));
}

std::uint16_t SigneExposant(long double x);
std::uint64_t Mantisse(long double x);

// The 18 significant digits as the C library writes them (d1.d2...d18e+XX), each
// conversion checked exactly: the program may take its digits from the same library.
Chiffres DixHuitChiffres(long double x)
{
    char tampon[64];
    std::snprintf(tampon, sizeof tampon, "%.17Le", std::fabs(x));
    const QString texte = QString::fromLatin1(tampon);
    const qsizetype e = texte.indexOf(u'e');
    Chiffres c;
    c.chiffres = texte.left(e).remove(u'.');
    c.exposant = texte.mid(e + 1).toInt() + 1;
    constexpr int kDecalage = 16383 + 63; // exponent bias, and the mantissa read as a whole number
    const int q = int(SigneExposant(x) & 0x7FFFU) - kDecalage;
    if (!ArrondiExact(Mantisse(x), q, c.chiffres.toULongLong(), c.exposant))
        Ecart("%.17Le", texte, QStringLiteral("the exact 18-digit rounding"), texte);
    return c;
}

// Adds one at the last digit; a carry out of the first gives "1" and one more in the exponent.
void AjouterUn(Chiffres &c)
{
    qsizetype i = c.chiffres.size() - 1;
    while (i >= 0 && c.chiffres.at(i) == u'9')
        c.chiffres[i--] = u'0';
    if (i >= 0) {
        c.chiffres[i] = QChar(c.chiffres.at(i).unicode() + 1);
        return;
    }
    c.chiffres = QStringLiteral("1") + c.chiffres;
    c.chiffres.chop(1);
    ++c.exposant;
}

// Keeps `n` digits (n >= 0), rounding up when the first one dropped is 5 or more.
void Garder(Chiffres &c, qsizetype n)
{
    const bool auDessus = n < c.chiffres.size() && c.chiffres.at(n) >= u'5';
    c.chiffres.truncate(n);
    if (auDessus) {
        if (c.chiffres.isEmpty()) {
            c.chiffres = QStringLiteral("1");
            ++c.exposant;
        } else {
            AjouterUn(c);
        }
    }
    while (c.chiffres.endsWith(u'0'))
        c.chiffres.chop(1);
}

std::uint16_t SigneExposant(long double x)
{
    unsigned char octets[sizeof x];
    std::memcpy(octets, &x, sizeof x);
    return std::uint16_t(octets[8] | (octets[9] << 8));
}

std::uint64_t Mantisse(long double x)
{
    std::uint64_t m = 0;
    std::memcpy(&m, &x, sizeof m);
    return m;
}

// Zero, INF, -INF, NAN, or nothing for a number with digits.
std::optional<QString> Special(long double x)
{
    const unsigned exposant = SigneExposant(x) & 0x7FFFU;
    const bool negatif = (SigneExposant(x) & 0x8000U) != 0;
    if (exposant == 0)
        return QStringLiteral("0");
    const bool bitEntier = (Mantisse(x) >> 63U) != 0;
    if (exposant == 0x7FFF && Mantisse(x) == (std::uint64_t{1} << 63U))
        return negatif ? QStringLiteral("-INF") : QStringLiteral("INF");
    // The other patterns of the largest exponent, and those without their integer bit
    // (unnormals), are no numbers for the floating-point unit.
    if (exposant == 0x7FFF || !bitEntier)
        return QStringLiteral("NAN");
    return std::nullopt;
}

QString Generale(long double x, QChar decimal)
{
    if (const auto s = Special(x))
        return *s;
    Chiffres c = DixHuitChiffres(x);
    Garder(c, 15);
    const int e = c.exposant;
    const QString signe = std::signbit(x) ? QStringLiteral("-") : QString();
    if (e >= -3 && e <= 15) {
        if (e <= 0)
            return signe + QStringLiteral("0") + decimal + QString(-e, u'0') + c.chiffres;
        QString entiers = c.chiffres.left(e);
        entiers += QString(e - entiers.size(), u'0');
        const QString decimales = c.chiffres.mid(e);
        return signe + entiers + (decimales.isEmpty() ? QString() : decimal + decimales);
    }
    QString texte = signe + c.chiffres.left(1);
    if (c.chiffres.size() > 1)
        texte += decimal + c.chiffres.mid(1);
    return texte + QStringLiteral("E") + QString::number(e - 1);
}

QString Marque(long double x, QChar decimal, QChar milliers)
{
    if (const auto s = Special(x); s && *s == QStringLiteral("0"))
        return *s;
    if (Special(x) || std::fabs(x) >= 1e18L)
        return Generale(x, decimal);
    Chiffres c = DixHuitChiffres(x);
    const int gardes = std::min(c.exposant + 2, 18);
    if (gardes < 0)
        return QStringLiteral("0");
    Garder(c, gardes);
    if (c.chiffres.isEmpty())
        return QStringLiteral("0");
    // The digits as a whole number of hundredths.
    QString centiemes = c.chiffres + QString(std::max(0, c.exposant + 2 - int(c.chiffres.size())), u'0');
    while (centiemes.size() < 3)
        centiemes.prepend(u'0');
    const QString entiers = centiemes.left(centiemes.size() - 2);
    QString decimales = centiemes.right(2);
    while (decimales.endsWith(u'0'))
        decimales.chop(1);
    QString groupes;
    for (qsizetype i = 0; i < entiers.size(); ++i) {
        if (i > 0 && (entiers.size() - i) % 3 == 0)
            groupes += milliers;
        groupes += entiers.at(i);
    }
    return (std::signbit(x) ? QStringLiteral("-") : QString()) + groupes
        + (decimales.isEmpty() ? QString() : decimal + decimales);
}

QString Motif(const unsigned char *octets)
{
    QString texte;
    for (int i = 9; i >= 0; --i)
        texte += QStringLiteral("%1").arg(octets[i], 2, 16, QLatin1Char('0'));
    return texte;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *octets, std::size_t taille)
{
    constexpr std::size_t kOctetsMotif = 10; // 64-bit mantissa, then sign and 15-bit exponent
    if (taille < kOctetsMotif)
        return 0;
    long double x = 0;
    std::memcpy(&x, octets, kOctetsMotif);
    ReglagesRegionaux reglages;
    if (taille > kOctetsMotif)
        reglages.SeparateurDecimal = kSeparateurs[octets[kOctetsMotif] % std::size(kSeparateurs)];
    if (taille > kOctetsMotif + 1)
        reglages.SeparateurMilliers = kSeparateurs[octets[kOctetsMotif + 1] % std::size(kSeparateurs)];
    DefinirReglagesRegionaux(reglages);

    const QString motif = Motif(octets);
    const QString generale = Generale(x, reglages.SeparateurDecimal);
    const QString obtenue = TexteValeur(x);
    if (obtenue != generale)
        Ecart("TexteValeur", motif, Visible(generale), Visible(obtenue));
    const QString marque = Marque(x, reglages.SeparateurDecimal, reglages.SeparateurMilliers);
    const QString obtenueMarque = TexteMarque(x);
    if (obtenueMarque != marque)
        Ecart("TexteMarque", motif, Visible(marque), Visible(obtenueMarque));
    return 0;
}
