/*
 * Turns a heart rate and a measured QT into an RR interval and six corrected QT values, and sorts
 * a Fridericia value into a class with its title and colour. CalculerQTc stores the rate, RR and
 * QT first, because the formulas take their inputs from the ResultatsQT record and not from
 * arguments. The arithmetic runs in Etendu, and Stocker narrows each result to double. Classifying
 * is a separate call that the calculation does not make.
 */
#include "CalculQT.h"

#include "Flottant.h"

namespace {

constexpr Etendu kMillisecondesParMinute = 60000;
constexpr Etendu kReferenceRR = 1000;               // RR of 60 bpm; RR in seconds = RR / 1000
constexpr Etendu kExposantFridericia = 1.0L / 3;    // cube root, the extended value nearest to 1/3
constexpr Etendu kHodgesFrequence = 60;
constexpr Etendu kHodgesPente = 1.75L;
constexpr Etendu kKarjalainenNumerateur = 392;
// Without the L suffix this literal would first be rounded to double and carry that error into the
// extended product.
constexpr Etendu kKarjalainenPente1 = 0.116L;       // below 60 bpm
constexpr Etendu kKarjalainenOrigine1 = 277;
constexpr Etendu kKarjalainenPente2 = 0.156L;       // 60 to 100 bpm
constexpr Etendu kKarjalainenOrigine2 = 236;
constexpr Etendu kKarjalainenPente3 = 0.384L;       // above 100 bpm
constexpr Etendu kKarjalainenOrigine3 = 99;
constexpr Etendu kRautaharjuBase = 410;
constexpr Etendu kRautaharjuNumerateur = 656;
constexpr Etendu kRautaharjuDiviseur = 100;
constexpr Etendu kSagieReference = 1000;
constexpr Etendu kSagiePente = 0.154L;

constexpr double kLimiteCourt = 350;
constexpr double kLimiteLongHomme = 440;
constexpr double kLimiteLongFemme = 460;

} // namespace

const char *TitreClasse(ClasseQT classe)
{
    switch (classe) {
    case ClasseQT::Court:
        return "QT court";
    case ClasseQT::Normal:
        return "QT normal";
    case ClasseQT::Long:
        return "QT long";
    }
    return "";
}

Couleur CouleurClasse(ClasseQT classe)
{
    return classe == ClasseQT::Normal ? kOrange : kRouge;
}

Etendu IntervalleRR(Etendu frequence)
{
    return Diviser(kMillisecondesParMinute, frequence);
}

double FormuleBazett(const ResultatsQT &r)
{
    const Etendu rr = r.IntervalleRR;
    return Stocker(Diviser(r.QTMesure, Racine(Diviser(rr, kReferenceRR))));
}

double FormuleFridericia(const ResultatsQT &r)
{
    const Etendu rr = r.IntervalleRR;
    return Stocker(Diviser(r.QTMesure, Puissance(Diviser(rr, kReferenceRR), kExposantFridericia)));
}

// Linear correction, zero at 60 bpm: 120 bpm adds 60 x 1.75 = 105 ms, and a slower rate than 60
// subtracts.
double FormuleHodges(const ResultatsQT &r)
{
    const Etendu f = r.Frequence;
    return Stocker(Verifier((f - kHodgesFrequence) * kHodgesPente + r.QTMesure));
}

double FormuleKarjalainen(const ResultatsQT &r)
{
    const Etendu f = r.Frequence;
    const Etendu rr = r.IntervalleRR;
    const Etendu numerateur = Verifier(kKarjalainenNumerateur * r.QTMesure);
    // Three tests in turn, a later true test overwriting an earlier one: band 1
    // up to 59 bpm, band 2 from 60 to 100 bpm inclusive, band 3 above 100 bpm.
    double valeur = 0;
    if (f < 60)
        valeur = Stocker(Diviser(numerateur, kKarjalainenPente1 * rr + kKarjalainenOrigine1));
    // At 120 bpm RR is 500, so this test stores 392 x QT / 314 and the next replaces it with 392 x
    // QT / 291; the order of the tests must stay.
    if (f > 59)
        valeur = Stocker(Diviser(numerateur, kKarjalainenPente2 * rr + kKarjalainenOrigine2));
    if (f > 100)
        valeur = Stocker(Diviser(numerateur, kKarjalainenPente3 * rr + kKarjalainenOrigine3));
    return valeur;
}

double FormuleRautaharju(const ResultatsQT &r)
{
    const Etendu f = r.Frequence;
    // At 60 bpm this is 1.6 and 656 / 1.6 = 410, so the correction vanishes; at 120 bpm it is 2.2
    // and about 112 ms are added.
    const Etendu denominateur = Diviser(f, kRautaharjuDiviseur) + 1;
    return Stocker(Verifier((kRautaharjuBase - Diviser(kRautaharjuNumerateur, denominateur)) + r.QTMesure));
}

double FormuleSagie(const ResultatsQT &r)
{
    const Etendu rr = r.IntervalleRR;
    return Stocker(Verifier((kSagieReference - rr) * kSagiePente + r.QTMesure));
}

void CalculerQTc(ResultatsQT &r, int frequence, int qtMesure)
{
    CalculerQTc(r, frequence, [qtMesure] { return qtMesure; }, {});
}

void CalculerQTc(ResultatsQT &r, int frequence, const std::function<int()> &qtMesure, const ValeurStockee &stockee)
{
    const auto stocker = [&stockee](double &champ, double valeur, ValeurQT quoi) {
        // The field is written before the callback runs, so a callback that reads the record or
        // throws finds the value in place. The int overload passes an empty callback, which is
        // skipped.
        champ = valeur;
        if (stockee)
            stockee(quoi, valeur);
    };
    // Set before the division: a rate of 0 throws with Frequence already 0 and the other fields
    // still holding their former values.
    r.Frequence = frequence;
    stocker(r.IntervalleRR, Stocker(IntervalleRR(r.Frequence)), ValeurQT::IntervalleRR);
    r.QTMesure = qtMesure();
    stocker(r.QTcBazett, FormuleBazett(r), ValeurQT::Bazett);
    stocker(r.QTcFridericia, FormuleFridericia(r), ValeurQT::Fridericia);
    stocker(r.QTcHodges, FormuleHodges(r), ValeurQT::Hodges);
    stocker(r.QTcKarjalainen, FormuleKarjalainen(r), ValeurQT::Karjalainen);
    stocker(r.QTcRautaharju, FormuleRautaharju(r), ValeurQT::Rautaharju);
    stocker(r.QTcSagie, FormuleSagie(r), ValeurQT::Sagie);
}

std::optional<ClasseQT> ClasserQT(double qtcFridericia, const std::string &sexe)
{
    double limiteLong = 0;
    if (sexe == "Masculin")
        limiteLong = kLimiteLongHomme;
    else if (sexe == "F\u00e9minin")
        limiteLong = kLimiteLongFemme;
    else
        return std::nullopt;

    // 350 itself is not short ("court lorsqu'il est < 350 ms") and so is normal.
    ClasseQT classe = ClasseQT::Normal;
    // Both limits are strict and the value is not rounded first: with the limit of 440, 440 is
    // normal and 440.2 is long.
    if (qtcFridericia < kLimiteCourt)
        classe = ClasseQT::Court;
    if (qtcFridericia > limiteLong)
        classe = ClasseQT::Long;
    return classe;
}
