#pragma once

#include "Etendu.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Colours are 32-bit values 0x00BBGGRR: red + 256 x green + 65536 x blue.
using Couleur = std::uint32_t;

constexpr Couleur RGB(unsigned rouge, unsigned vert, unsigned bleu)
{
    return rouge | (vert << 8U) | (bleu << 16U);
}

inline constexpr Couleur kOlive = RGB(128, 128, 0);
inline constexpr Couleur kOrange = RGB(255, 128, 0);
inline constexpr Couleur kRouge = RGB(240, 0, 0);

// The values the main window keeps from one action to the next.
struct ResultatsQT
{
    double Frequence = 0;      // heart rate, bpm
    double IntervalleRR = 0;   // RR interval, ms
    double QTMesure = 0;       // measured QT, ms
    double QTcBazett = 0;      // corrected QT by each formula, ms
    double QTcFridericia = 0;  // the value classified and drawn as the corrected bar
    double QTcHodges = 0;
    double QTcKarjalainen = 0;
    double QTcRautaharju = 0;
    double QTcSagie = 0;
    Couleur CouleurCorrige = 0; // colour of the corrected bar, set by the classification
};

// The classification of the Fridericia value.
enum class ClasseQT { Court, Normal, Long };

// Title text (UTF-8) and bar colour of a class.
const char *TitreClasse(ClasseQT classe);
Couleur CouleurClasse(ClasseQT classe);

// 60000 / heart rate in extended precision, not rounded. EZeroDivide for 0.
Etendu IntervalleRR(Etendu frequence);

// Each formula from the stored values of `r` (Frequence, IntervalleRR, QTMesure).
double FormuleBazett(const ResultatsQT &r);
double FormuleFridericia(const ResultatsQT &r);
double FormuleHodges(const ResultatsQT &r);
double FormuleKarjalainen(const ResultatsQT &r);
double FormuleRautaharju(const ResultatsQT &r);
double FormuleSagie(const ResultatsQT &r);

// The values of the calculation that are shown, in the order they are stored.
enum class ValeurQT { IntervalleRR, Bazett, Fridericia, Hodges, Karjalainen, Rautaharju, Sagie };

// Called with each shown value as soon as it is stored, so that a window can write each field
// before the next formula runs (and a formula's error leaves the fields before it written).
using ValeurStockee = std::function<void(ValeurQT quoi, double valeur)>;

// Fills Frequence, IntervalleRR, QTMesure and the six QTc values, in that
// order, each formula reading the doubles stored before it.
void CalculerQTc(ResultatsQT &r, int frequence, int qtMesure);

// The same, the measured QT asked for once RR is stored and announced (the window reads its
// field then, so that a QT that cannot be read leaves RR written), each value announced to
// `stockee` as soon as it is stored.
void CalculerQTc(ResultatsQT &r, int frequence, const std::function<int()> &qtMesure, const ValeurStockee &stockee);

// The class of a Fridericia value for a sex text ("Masculin" or "F\u00e9minin",
// UTF-8, compared exactly); no class for any other text.
std::optional<ClasseQT> ClasserQT(double qtcFridericia, const std::string &sexe);
