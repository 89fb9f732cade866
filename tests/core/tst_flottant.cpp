// Ln and Exp against MPFR's correctly rounded values in the extended format, on the arguments
// whose rounding is hardest to get right, on the Fridericia bases of every heart rate, and on
// pseudo-random arguments over the whole range; and the errors they raise.
#include "CalculQT.h"
#include "Erreurs.h"
#include "Flottant.h"

#include <QTest>

#include <mpfr.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

namespace {

using FonctionMpfr = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

// f(x) rounded to nearest in the extended format, denormals included: MPFR with 64-bit
// mantissas and the format's exponents (MPFR writes 0.1b... x 2^e: from the smallest denormal,
// 2^-16445, to 2^16384 excluded).
long double Reference(FonctionMpfr f, long double x)
{
    mpfr_set_emin(LDBL_MIN_EXP - LDBL_MANT_DIG + 1);
    mpfr_set_emax(LDBL_MAX_EXP);
    mpfr_t a, r;
    mpfr_inits2(LDBL_MANT_DIG, a, r, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_ld(a, x, MPFR_RNDN);
    const int sens = f(r, a, MPFR_RNDN);
    mpfr_subnormalize(r, sens, MPFR_RNDN);
    const long double resultat = mpfr_get_ld(r, MPFR_RNDN);
    mpfr_clears(a, r, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
    return resultat;
}

// The extended value nearest to ln((a + b) x 2^e), a + b taken exactly. With a + b halfway
// between two extended values near 1, e^x lies within about 2^-64 of a unit of that halfway
// point, closer than quad arithmetic can tell.
long double LnDe(long double a, long double b, long e = 0)
{
    mpfr_t s, t, r;
    mpfr_inits2(256, s, t, static_cast<mpfr_ptr>(nullptr));
    mpfr_init2(r, LDBL_MANT_DIG);
    mpfr_set_ld(s, a, MPFR_RNDN);
    mpfr_set_ld(t, b, MPFR_RNDN);
    mpfr_add(s, s, t, MPFR_RNDN);
    mpfr_mul_2si(s, s, e, MPFR_RNDN);
    mpfr_log(r, s, MPFR_RNDN);
    const long double x = mpfr_get_ld(r, MPFR_RNDN);
    mpfr_clears(s, t, r, static_cast<mpfr_ptr>(nullptr));
    return x;
}

// The 80 bits compared, not the values: +0 and -0 differ, and so do two NaNs.
bool MemesBits(long double a, long double b)
{
    return std::memcmp(&a, &b, 10) == 0;
}

QByteArray Hexa(long double x)
{
    char texte[64];
    std::snprintf(texte, sizeof texte, "%La", x);
    return texte;
}

QByteArray Ecart(const char *fonction, long double x, long double obtenu, long double attendu)
{
    return QByteArray(fonction) + '(' + Hexa(x) + ") = " + Hexa(obtenu) + ", correctly rounded " + Hexa(attendu);
}

} // namespace

class tst_Flottant : public QObject
{
    Q_OBJECT
private slots:
    void ln_data();
    void ln();
    void exp_data();
    void exp();
    void basesDeFridericia();
    void argumentsAuHasard();
    void limitesDeExp();
    void erreurs();
};

void tst_Flottant::ln_data()
{
    QTest::addColumn<long double>("x");
    QTest::newRow("1 gives 0") << 1.0L;
    QTest::newRow("next above 1") << 1 + 0x1p-63L;
    QTest::newRow("next below 1") << 1 - 0x1p-64L;
    // ln(1 - t) = -t - t^2/2 - ...: for these t the first two terms end exactly on a halfway
    // point, and the rest decides, some 2^-64 of a unit away.
    QTest::newRow("1 - 2^-63, a hair past a halfway point") << 1 - 0x1p-63L;
    QTest::newRow("1 - 3 x 2^-62, a hair from a halfway point") << 1 - 0x3p-62L;
    QTest::newRow("1 + 3 x 2^-62, a hair from a halfway point") << 1 + 0x3p-62L;
    QTest::newRow("1 - 33 x 2^-58, a hair from a halfway point") << 1 - 0x21p-58L;
    QTest::newRow("1 + 35 x 2^-58, a hair from a halfway point") << 1 + 0x23p-58L;
    QTest::newRow("1 + 2^-32") << 1 + 0x1p-32L;
    QTest::newRow("1 - 3 x 2^-40") << 1 - 0x3p-40L;
    // The reduction's edges: sqrt(1/2), where the exponent changes, and 129/128, halfway
    // between two table points (the largest reduced argument).
    QTest::newRow("sqrt(1/2)") << 0.70710678118654752440L;
    QTest::newRow("below sqrt(1/2)") << std::nextafter(0.70710678118654752440L, 0.0L);
    QTest::newRow("sqrt(2)") << 1.41421356237309504880L;
    QTest::newRow("129/128") << 129.0L / 128;
    QTest::newRow("127/128") << 127.0L / 128;
    QTest::newRow("2") << 2.0L;
    QTest::newRow("1/2") << 0.5L;
    QTest::newRow("e") << 2.71828182845904523536L;
    QTest::newRow("10") << 10.0L;
    QTest::newRow("2^100") << 0x1p100L;
    QTest::newRow("3 x 2^-100") << 0x3p-100L;
    QTest::newRow("largest value") << std::numeric_limits<long double>::max();
    QTest::newRow("smallest normal value") << std::numeric_limits<long double>::min();
    QTest::newRow("smallest denormal") << std::numeric_limits<long double>::denorm_min();
    QTest::newRow("a denormal") << 3 * std::numeric_limits<long double>::denorm_min();
}

void tst_Flottant::ln()
{
    QFETCH(long double, x);
    const long double attendu = Reference(mpfr_log, x);
    const long double obtenu = Ln(x);
    QVERIFY2(MemesBits(obtenu, attendu), Ecart("Ln", x, obtenu, attendu).constData());
}

void tst_Flottant::exp_data()
{
    QTest::addColumn<long double>("x");
    QTest::newRow("0 gives 1") << 0.0L;
    QTest::newRow("2^-64") << 0x1p-64L;
    QTest::newRow("-2^-64") << -0x1p-64L;
    QTest::newRow("2^-33") << 0x1p-33L;
    QTest::newRow("1") << 1.0L;
    QTest::newRow("-1") << -1.0L;
    QTest::newRow("ln 2") << 0.69314718055994530942L;
    QTest::newRow("ln 2 / 64, the largest reduced argument") << 0.01083042469624914546L;
    QTest::newRow("1000") << 1000.0L;
    QTest::newRow("-1000.5") << -1000.5L;
    // e^x a hair from a halfway point between two extended values: ln of that point.
    QTest::newRow("ln(1 + 3 x 2^-64)") << LnDe(1, 0x3p-64L);
    QTest::newRow("ln(1 + 201 x 2^-64)") << LnDe(1, 0xC9p-64L);
    QTest::newRow("ln(1 - 3 x 2^-65)") << LnDe(1, -0x3p-65L);
    QTest::newRow("ln(1 - 201 x 2^-65)") << LnDe(1, -0xC9p-65L);
    // Denormal results, whose last place is coarser: at the edge of the normal range, between
    // two denormals, and around half the smallest, below which the result is 0.
    QTest::newRow("ln of the smallest normal value") << LnDe(0x1p-16382L, 0);
    QTest::newRow("ln(1.5 x the smallest denormal)") << LnDe(3, 0, -16446);
    QTest::newRow("ln(2.5 x the smallest denormal)") << LnDe(5, 0, -16446);
    QTest::newRow("-11380") << -11380.0L;
    QTest::newRow("ln(half the smallest denormal)") << LnDe(1, 0, -16446);
    QTest::newRow("above ln(half the smallest denormal)") << std::nextafter(LnDe(1, 0, -16446), 0.0L);
    QTest::newRow("below ln(half the smallest denormal)") << std::nextafter(LnDe(1, 0, -16446), -20000.0L);
    QTest::newRow("-11399.9") << -11399.9L;
    QTest::newRow("11356, near the largest value") << 11356.0L;
}

void tst_Flottant::exp()
{
    QFETCH(long double, x);
    const long double attendu = Reference(mpfr_exp, x);
    const long double obtenu = Exp(x);
    QVERIFY2(MemesBits(obtenu, attendu), Ecart("Exp", x, obtenu, attendu).constData());
}

// The bases RR / 1000 of every heart rate the program takes, as the Fridericia formula makes
// them, and the power of a third that it takes of them: e^(1/3 x ln base), each step rounded.
void tst_Flottant::basesDeFridericia()
{
    constexpr long double kTiers = 1.0L / 3;
    for (int frequence = 10; frequence <= 500; ++frequence) {
        const long double base = Diviser(Stocker(IntervalleRR(frequence)), 1000);
        const long double ln = Reference(mpfr_log, base);
        QVERIFY2(MemesBits(Ln(base), ln), Ecart("Ln", base, Ln(base), ln).constData());
        const long double x = kTiers * ln;
        QVERIFY2(MemesBits(Exp(x), Reference(mpfr_exp, x)), Ecart("Exp", x, Exp(x), Reference(mpfr_exp, x)).constData());
        QVERIFY2(MemesBits(Puissance(base, kTiers), Reference(mpfr_exp, x)), QByteArray::number(frequence).constData());
    }
}

// Random mantissas over every binade for Ln, random arguments from -11400 to 11357 for Exp
// (denormal results and overflows included), and arguments near 1 and near 0 with 64 random bits.
void tst_Flottant::argumentsAuHasard()
{
    std::mt19937_64 hasard(20240521);
    constexpr int kTirages = 20000;
    for (int i = 0; i < kTirages; ++i) {
        const auto mantisse = static_cast<long double>(hasard() | (quint64(1) << 63U));
        const auto decalage = static_cast<int>(hasard() % 64);
        const long double x = i % 2 == 0 ? std::ldexp(mantisse, static_cast<int>(hasard() % 32765) - 16445 - 63)
                                         : 1 + std::ldexp(mantisse, -64 - decalage) * (i % 4 == 1 ? 1 : -1);
        const long double ln = Reference(mpfr_log, x);
        QVERIFY2(MemesBits(Ln(x), ln), Ecart("Ln", x, Ln(x), ln).constData());
        const long double y = i % 2 == 0 ? -11400 + 22757 * std::ldexp(static_cast<long double>(hasard()), -64)
                                         : std::ldexp(mantisse, -64 - decalage) * (i % 4 == 1 ? 1 : -1);
        const long double exp = Reference(mpfr_exp, y);
        if (std::isinf(exp))
            QVERIFY_THROWS_EXCEPTION(EOverflow, Exp(y));
        else
            QVERIFY2(MemesBits(Exp(y), exp), Ecart("Exp", y, Exp(y), exp).constData());
    }
}

// Around ln of the largest value, the last arguments that give a value and the first that
// overflow; far below, 0 without an error, as the C library gave.
void tst_Flottant::limitesDeExp()
{
    long double x = std::nextafter(std::nextafter(LnDe(std::numeric_limits<long double>::max(), 0), 0.0L), 0.0L);
    int finis = 0;
    int debordements = 0;
    for (int i = 0; i < 5; ++i, x = std::nextafter(x, 20000.0L)) {
        const long double attendu = Reference(mpfr_exp, x);
        if (std::isinf(attendu)) {
            QVERIFY_THROWS_EXCEPTION(EOverflow, Exp(x));
            ++debordements;
        } else {
            QVERIFY2(MemesBits(Exp(x), attendu), Ecart("Exp", x, Exp(x), attendu).constData());
            ++finis;
        }
    }
    QVERIFY(finis > 0 && debordements > 0);
    QVERIFY_THROWS_EXCEPTION(EOverflow, Exp(11357.0L));
    for (long double bas : {-11400.5L, -1e4000L, -std::numeric_limits<long double>::max()})
        QVERIFY(MemesBits(Exp(bas), 0.0L));
    QVERIFY(MemesBits(Puissance(10.0L, -5000.5L), 0.0L));
}

void tst_Flottant::erreurs()
{
    const long double infini = std::numeric_limits<long double>::infinity();
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    QVERIFY_THROWS_EXCEPTION(EZeroDivide, Ln(0.0L));
    QVERIFY_THROWS_EXCEPTION(EZeroDivide, Ln(-0.0L));
    QVERIFY_THROWS_EXCEPTION(EInvalidOp, Ln(-1.0L));
    QVERIFY_THROWS_EXCEPTION(EInvalidOp, Ln(-std::numeric_limits<long double>::denorm_min()));
    QVERIFY_THROWS_EXCEPTION(EInvalidOp, Ln(-infini));
    QVERIFY_THROWS_EXCEPTION(EInvalidOp, Ln(nan));
    QVERIFY_THROWS_EXCEPTION(EOverflow, Ln(infini));
    QVERIFY_THROWS_EXCEPTION(EInvalidOp, Exp(nan));
    QVERIFY_THROWS_EXCEPTION(EOverflow, Exp(infini));
    QVERIFY_THROWS_EXCEPTION(EOverflow, Exp(-infini));
}

QTEST_APPLESS_MAIN(tst_Flottant)
#include "tst_flottant.moc"
