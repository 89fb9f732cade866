// Prints the time of the Fridericia power, Puissance(RR / 1000, 1/3), over the bases of every heart
// rate (10 to 500 bpm): Ln and Exp as computed now (correctly rounded, in quads) against the same
// power by the C library's logl and expl, the baseline, measured in the same run; and the time of
// the first call, which fills the tables.
// Run: build/benchmarks/bench_puissance
#include "CalculQT.h"
#include "Flottant.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using Horloge = std::chrono::steady_clock;

double Nanosecondes(Horloge::time_point debut, Horloge::time_point fin)
{
    return std::chrono::duration<double, std::nano>(fin - debut).count();
}

// The power as it was computed before: the C library's functions, with the same checks.
Etendu PuissanceBibliotheque(Etendu base, Etendu exposant)
{
    return Verifier(std::exp(Verifier(exposant * Verifier(std::log(base)))));
}

template<typename F>
double NanosecondesParAppel(const std::vector<Etendu> &bases, int tours, F &&puissance)
{
    constexpr Etendu kTiers = 1.0L / 3;
    volatile Etendu puits = 0;
    const auto debut = Horloge::now();
    for (int t = 0; t < tours; ++t)
        for (Etendu base : bases)
            puits = puits + puissance(base, kTiers);
    return Nanosecondes(debut, Horloge::now()) / (double(tours) * double(bases.size()));
}

} // namespace

int main()
{
    std::vector<Etendu> bases;
    for (int frequence = 10; frequence <= 500; ++frequence)
        bases.push_back(Diviser(Stocker(IntervalleRR(frequence)), 1000));

    const auto debut = Horloge::now();
    volatile Etendu premier = Puissance(bases[0], 1.0L / 3);
    const double premierAppel = Nanosecondes(debut, Horloge::now());
    (void)premier;

    // The two in turn, five times, each keeping its fastest: the least disturbed by other work.
    constexpr int kTours = 40;
    double bibliotheque = 1e300;
    double quad = 1e300;
    for (int essai = 0; essai < 5; ++essai) {
        bibliotheque = std::min(bibliotheque, NanosecondesParAppel(bases, kTours, PuissanceBibliotheque));
        quad = std::min(quad, NanosecondesParAppel(bases, kTours, Puissance));
    }
    std::printf("Puissance, Ln and Exp in quads:    %8.0f ns per call\n", quad);
    std::printf("the same by the C library (before): %8.0f ns per call\n", bibliotheque);
    std::printf("ratio:                              %8.1f\n", quad / bibliotheque);
    std::printf("first call, tables filled:          %8.0f us\n", premierAppel / 1000);
    std::printf("(%zu bases x %d rounds, fastest of 5)\n", bases.size(), kTours);
    return 0;
}
