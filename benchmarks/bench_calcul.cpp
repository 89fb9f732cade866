// Prints the time of one calculation and of the seven result texts it yields.
// Run: build/benchmarks/bench_calcul
#include "CalculQT.h"
#include "TextesValeurs.h"

#include <QCoreApplication>
#include <QLocale>

#include <chrono>
#include <cstdio>

namespace {

// Mean wall-clock time of f, loop overhead included; f receives the repetition's index so that it
// can vary its input. The count must not be zero, as it is the divisor.
template<typename F>
double NanosecondesParAppel(int repetitions, F &&f)
{
    const auto debut = std::chrono::steady_clock::now();
    for (int i = 0; i < repetitions; ++i)
        f(i);
    const auto fin = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(fin - debut).count() / repetitions;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // Fixed French settings keep the texts, and so the checksum, independent of the machine's
    // locale.
    DefinirReglagesRegionaux(LireReglagesRegionaux(QLocale(QLocale::French, QLocale::France)));
    constexpr int kRepetitions = 20000;
    // Volatile, so that the compiler cannot drop calculations whose results are otherwise unused.
    volatile double puits = 0;
    qsizetype longueur = 0;

    const double calcul = NanosecondesParAppel(kRepetitions, [&](int i) {
        ResultatsQT r;
        // The first argument runs from 10 to 500 and the second from 50 to 1000 in tens; 491 and
        // 96 share no factor, so no pair repeats within 20000 calls.
        CalculerQTc(r, 10 + i % 491, 50 + 10 * (i % 96));
        puits = puits + r.QTcSagie;
    });
    ResultatsQT r;
    CalculerQTc(r, 65, 400);
    const double textes = NanosecondesParAppel(kRepetitions, [&](int) {
        for (double v : {r.IntervalleRR, r.QTcBazett, r.QTcFridericia, r.QTcHodges, r.QTcKarjalainen,
                         r.QTcRautaharju, r.QTcSagie})
            longueur += TexteValeur(v).size();
    });
    std::printf("CalculerQTc:               %8.0f ns per call\n", calcul);
    std::printf("7 x TexteValeur (65, 400): %8.0f ns per set (%.0f ns per text)\n", textes, textes / 7);
    std::printf("(%d repetitions; checksum %lld)\n", kRepetitions, static_cast<long long>(longueur));
    return 0;
}
