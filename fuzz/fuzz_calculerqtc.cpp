// CalculerQTc on any pair of ints: nine finite values, or the program's own error and
// only where the arithmetic has no value (a zero heart rate divides by zero, a negative
// one takes the square root of a negative RR); never an infinity or a NaN.
#include "CalculQT.h"
#include "Erreurs.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

namespace {

[[noreturn]] void Ecart(int frequence, int qt, const char *quoi)
{
    std::fprintf(stderr, "ECART CalculerQTc(%d, %d): %s\n", frequence, qt, quoi);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *octets, std::size_t taille)
{
    if (taille < 2 * sizeof(std::int32_t))
        return 0;
    std::int32_t frequence = 0;
    std::int32_t qt = 0;
    std::memcpy(&frequence, octets, sizeof frequence);
    std::memcpy(&qt, octets + sizeof frequence, sizeof qt);

    ResultatsQT r;
    try {
        CalculerQTc(r, frequence, qt);
    } catch (const EZeroDivide &) {
        if (frequence != 0)
            Ecart(frequence, qt, "EZeroDivide for a heart rate other than 0");
        return 0;
    } catch (const EInvalidOp &) {
        if (frequence >= 0)
            Ecart(frequence, qt, "EInvalidOp for a heart rate that is not negative");
        return 0;
    } catch (const ErreurKorvelin &erreur) {
        std::fprintf(stderr, "%s: %s\n", typeid(erreur).name(), erreur.what());
        Ecart(frequence, qt, "an error where the arithmetic has a value");
    }
    if (frequence <= 0)
        Ecart(frequence, qt, "no error for a heart rate that is not positive");
    const double valeurs[] = {r.Frequence, r.IntervalleRR, r.QTMesure, r.QTcBazett, r.QTcFridericia,
                              r.QTcHodges, r.QTcKarjalainen, r.QTcRautaharju, r.QTcSagie};
    for (const double v : valeurs) {
        if (!std::isfinite(v))
            Ecart(frequence, qt, "a value that is not finite");
    }
    if (r.Frequence != frequence || r.QTMesure != qt)
        Ecart(frequence, qt, "inputs not stored as given");
    if (r.IntervalleRR != static_cast<double>(60000.0L / frequence))
        Ecart(frequence, qt, "RR is not 60000 / heart rate rounded to double");
    // Hodges is exact arithmetic on whole numbers and quarters: (f - 60) x 1.75 + QT.
    if (r.QTcHodges != static_cast<double>((static_cast<long double>(frequence) - 60) * 1.75L + qt))
        Ecart(frequence, qt, "Hodges differs from (f - 60) x 1.75 + QT");
    if (frequence == 60 && (r.QTcBazett != qt || r.QTcFridericia != qt || r.QTcKarjalainen != qt
                            || r.QTcRautaharju != qt || r.QTcSagie != qt))
        Ecart(frequence, qt, "at 60 bpm a formula does not give the measured QT");
    return 0;
}
