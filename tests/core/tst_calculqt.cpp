// The QTc calculation and its number texts, without any window system.
#include "CalculQT.h"
#include "Chiffres.h"
#include "Erreurs.h"
#include "Flottant.h"

#include <QTest>

#include <cmath>
#include <cstring>

namespace {

// The extended value with this stored pattern: sign and 15-bit exponent field, then the
// 64-bit mantissa whose top bit is the explicit integer bit.
long double Motif(quint16 signeExposant, quint64 mantisse)
{
    // The buffer is zeroed because the format fills 10 bytes while the type may occupy more. The
    // mantissa goes to bytes 0 to 7 and the sign with the exponent to bytes 8 and 9, the
    // little-endian order of the 80-bit format. For example, 0x3FFF with 0x8000000000000000 is
    // 1.0. Callers need that format, which is why motifsEtendus_data() tests kEtenduNatif before
    // using this.
    unsigned char octets[sizeof(long double)] = {};
    std::memcpy(octets, &mantisse, sizeof mantisse);
    std::memcpy(octets + 8, &signeExposant, sizeof signeExposant);
    long double x = 0;
    std::memcpy(&x, octets, sizeof x);
    return x;
}

// The comma is passed in, so the expected texts do not depend on the system's locale.
QString Texte(Etendu x)
{
    return QString::fromStdString(FormeGenerale(x, ","));
}

} // namespace

// Three groups of tests: the QTc formulas and their classification, the number texts made from the
// results, and the extended-precision arithmetic with its errors. Most are driven by a _data
// function that lists the cases.
class tst_CalculQT : public QObject
{
    Q_OBJECT
private slots:
    void textesDesResultats_data();
    void textesDesResultats();
    void valeursAnnonceesEnStockant_data();
    void valeursAnnonceesEnStockant();
    void fridericiaEstLaRacineCubique_data();
    void fridericiaEstLaRacineCubique();
    void bandesDeKarjalainen_data();
    void bandesDeKarjalainen();
    void soixanteBattementsRendentLeQTMesure();
    void classement_data();
    void classement();
    void intervalleRRNonArrondi_data();
    void intervalleRRNonArrondi();
    void formeGenerale_data();
    void formeGenerale();
    void dixHuitChiffresExacts_data();
    void dixHuitChiffresExacts();
    void formeMarque_data();
    void formeMarque();
    void exposantQuiTient_data();
    void exposantQuiTient();
    void motifsEtendus_data();
    void motifsEtendus();
    void puissance_data();
    void puissance();
    void erreursFlottantes();
};

void tst_CalculQT::textesDesResultats_data()
{
    QTest::addColumn<int>("frequence");
    QTest::addColumn<int>("qt");
    QTest::addColumn<QStringList>("textes"); // RR, Bazett, Fridericia, Hodges, Karjalainen, Rautaharju, Sagie

    // Fridericia by the cube root, each value checked to 15 digits against a
    // 50-digit decimal evaluation of QT / (RR / 1000)^(1/3).
    QTest::newRow("65 bpm, 400 ms: the start-up values") << 65 << 400
        << QStringList{"923,076923076923", "416,333199893227", "410,816009849936", "408,75",
                       "412,631578947368", "412,424242424242", "411,846153846154"};
    QTest::newRow("65 bpm, 390 ms") << 65 << 390
        << QStringList{"923,076923076923", "405,924869895896", "400,545609603688", "398,75",
                       "402,315789473684", "402,424242424242", "401,846153846154"};
    // RR is 60000 / 60 = 1000 ms, exactly one second, where each correction has no effect.
    QTest::newRow("60 bpm, 400 ms: every formula gives the QT") << 60 << 400
        << QStringList{"1000", "400", "400", "400", "400", "400", "400"};
    QTest::newRow("60 bpm, 390 ms: the values after Annuler") << 60 << 390
        << QStringList{"1000", "390", "390", "390", "390", "390", "390"};
    QTest::newRow("59 bpm: first Karjalainen band") << 59 << 400
        << QStringList{"1016,94915254237", "396,65266081716", "397,765316501063", "398,25",
                       "396,9960949234", "397,421383647799", "397,389830508475"};
    // Hodges gives 50 + 1.75 x (10 - 60) = -37.5 and Sagie 50 + 0.154 x (1000 - 6000) = -720. Such
    // results are kept as they are, not cut off at zero.
    QTest::newRow("10 bpm, 50 ms: negative values kept") << 10 << 50
        << QStringList{"6000", "20,4124145231931", "27,5160604074552", "-37,5",
                       "20,1438848920863", "-136,363636363636", "-720"};
    // Values above 999 stay ungrouped here, unlike the texts formeMarque() checks.
    QTest::newRow("500 bpm, 1000 ms: no thousands separator") << 500 << 1000
        << QStringList{"120", "2886,75134594813", "2027,40066519113", "1770",
                       "2701,95754066722", "1300,66666666667", "1135,52"};
}

void tst_CalculQT::textesDesResultats()
{
    QFETCH(int, frequence);
    QFETCH(int, qt);
    QFETCH(QStringList, textes);
    ResultatsQT r;
    r.CouleurCorrige = kOlive;
    CalculerQTc(r, frequence, qt);
    // The inputs are kept in the result as well, converted to double.
    QCOMPARE(r.Frequence, double(frequence));
    QCOMPARE(r.QTMesure, double(qt));
    const QStringList obtenus{Texte(r.IntervalleRR), Texte(r.QTcBazett), Texte(r.QTcFridericia),
                              Texte(r.QTcHodges), Texte(r.QTcKarjalainen), Texte(r.QTcRautaharju),
                              Texte(r.QTcSagie)};
    QCOMPARE(obtenus, textes);
    QCOMPARE(r.CouleurCorrige, kOlive); // the calculation leaves the colour to the classification
}

void tst_CalculQT::valeursAnnonceesEnStockant_data()
{
    QTest::addColumn<int>("frequence");
    QTest::addColumn<int>("qt");
    QTest::addColumn<int>("annoncees"); // values announced before the end or the error
    QTest::addColumn<QString>("erreur"); // empty: none

    QTest::newRow("65 bpm, 400 ms: all seven, in order") << 65 << 400 << 7 << QString();
    QTest::newRow("10 bpm, 50 ms: negative values announced too") << 10 << 50 << 7 << QString();
    // RR is 60000 / -60 = -1000, a valid number that is stored and announced. The square root of a
    // negative then fails, so the count stops at 1.
    QTest::newRow("-60 bpm: RR announced, then Bazett's root of a negative raises")
        << -60 << 400 << 1 << QStringLiteral("Opération en virgule flottante incorrecte");
    QTest::newRow("0 bpm: the RR division raises, nothing announced")
        << 0 << 400 << 0 << QStringLiteral("Division par zéro en virgule flottante");
}

// The window writes each field from these announcements: each comes as its value is stored,
// in the order of the fields, equal to the stored value, and an error stops them at once.
void tst_CalculQT::valeursAnnonceesEnStockant()
{
    QFETCH(int, frequence);
    QFETCH(int, qt);
    QFETCH(int, annoncees);
    QFETCH(QString, erreur);
    ResultatsQT r;
    // Listed in the order of ValeurQT, so one counter serves as both the expected enum value and
    // the index of the field to read.
    const double ResultatsQT::*membres[] = {&ResultatsQT::IntervalleRR, &ResultatsQT::QTcBazett,
                                            &ResultatsQT::QTcFridericia, &ResultatsQT::QTcHodges,
                                            &ResultatsQT::QTcKarjalainen, &ResultatsQT::QTcRautaharju,
                                            &ResultatsQT::QTcSagie};
    int vues = 0;
    // Starting at -1 keeps "never asked" apart from "asked before anything was announced", which
    // would be 0.
    int annonceesALaLecture = -1; // -1: the QT was never asked for
    QString obtenue;
    try {
        // Passed in place of a plain number, so the test can see when the calculation reads the
        // QT: it notes how many values had been announced by then.
        const auto lireQT = [&] {
            annonceesALaLecture = vues;
            return qt;
        };
        CalculerQTc(r, frequence, lireQT, [&](ValeurQT quoi, double valeur) {
            // Guards the array access below. A failed comparison returns from the lambda only, so
            // an eighth announcement is recorded as a failure without reading past the table.
            QCOMPARE_LT(vues, 7);
            QCOMPARE(int(quoi), vues);
            // Stored before it is announced: a field never shows a value the window does not hold.
            QCOMPARE(r.*membres[vues], valeur);
            ++vues;
        });
    } catch (const ErreurKorvelin &e) {
        // Kept for comparison after the block, so the counts are checked on the error path too. It
        // stays empty when nothing is thrown.
        obtenue = QString::fromUtf8(e.what());
    }
    QCOMPARE(obtenue, erreur);
    QCOMPARE(vues, annoncees);
    // The QT is asked for once RR is stored and announced, never before, and not after an error in RR.
    QCOMPARE(annonceesALaLecture, annoncees == 0 ? -1 : 1);
}

void tst_CalculQT::fridericiaEstLaRacineCubique_data()
{
    QTest::addColumn<int>("frequence");
    QTest::addColumn<int>("qt");
    for (int f : {10, 45, 59, 65, 100, 101, 120, 167, 250, 500})
        QTest::addRow("%d bpm", f) << f << 400;
}

void tst_CalculQT::fridericiaEstLaRacineCubique()
{
    QFETCH(int, frequence);
    QFETCH(int, qt);
    ResultatsQT r;
    CalculerQTc(r, frequence, qt);
    // Independent derivation: the library cube root of the stored RR in seconds.
    const long double attendu = qt / std::cbrt(static_cast<long double>(r.IntervalleRR) / 1000);
    // The tolerance is relative. For 410.8 it is about 1.6e-13, a little under three steps between
    // neighbouring doubles of that size (5.7e-14 each).
    QVERIFY2(std::fabs(r.QTcFridericia - attendu) <= 4e-16L * attendu,
             qPrintable(QString::number(r.QTcFridericia, 'g', 17)));
}

void tst_CalculQT::bandesDeKarjalainen_data()
{
    QTest::addColumn<int>("frequence");
    QTest::addColumn<double>("karjalainen"); // worked values to three decimals, QT 400
    QTest::newRow("45 bpm: band 1") << 45 << 363.243;
    // 100 is the last rate of the middle band and 101 the first of the next, so these two rows pin
    // down which side the limit belongs to.
    QTest::newRow("100 bpm: still band 2") << 100 << 475.728;
    QTest::newRow("101 bpm: band 3") << 101 << 479.337;
}

void tst_CalculQT::bandesDeKarjalainen()
{
    QFETCH(int, frequence);
    QFETCH(double, karjalainen);
    ResultatsQT r;
    CalculerQTc(r, frequence, 400);
    // Half a unit of the third decimal, the precision to which the expected values are given.
    QVERIFY2(std::fabs(r.QTcKarjalainen - karjalainen) < 0.0005, qPrintable(Texte(r.QTcKarjalainen)));
}

void tst_CalculQT::soixanteBattementsRendentLeQTMesure()
{
    // Compared exactly, at 96 QT values from 50 to 1000. A formula that left even a tiny rounding
    // residue at 60 bpm would fail here.
    for (int qt = 50; qt <= 1000; qt += 10) {
        ResultatsQT r;
        CalculerQTc(r, 60, qt);
        QCOMPARE(r.IntervalleRR, 1000.0);
        for (double v : {r.QTcBazett, r.QTcFridericia, r.QTcHodges, r.QTcKarjalainen,
                         r.QTcRautaharju, r.QTcSagie})
            QCOMPARE(v, double(qt));
    }
}

// The lower limit is 350 for both sexes, the upper one 440 for men and 460 for women. A value
// equal to a limit is normal, so classification needs strict comparisons on both sides.
void tst_CalculQT::classement_data()
{
    QTest::addColumn<double>("fridericia");
    QTest::addColumn<QString>("sexe");
    QTest::addColumn<int>("classe"); // -1: no class
    const QString homme = QStringLiteral("Masculin");
    const QString femme = QStringLiteral("Féminin");
    // The trailing underscore is needed because long is a keyword.
    const int court = int(ClasseQT::Court), normal = int(ClasseQT::Normal), long_ = int(ClasseQT::Long);
    QTest::newRow("349.99 is short") << 349.99 << homme << court;
    QTest::newRow("350 itself is normal") << 350.0 << homme << normal;
    QTest::newRow("350 itself is normal for a woman") << 350.0 << femme << normal;
    QTest::newRow("440 is normal for a man") << 440.0 << homme << normal;
    QTest::newRow("441 is long for a man") << 441.0 << homme << long_;
    QTest::newRow("441 is normal for a woman") << 441.0 << femme << normal;
    QTest::newRow("460 is normal for a woman") << 460.0 << femme << normal;
    QTest::newRow("460.5 is long for a woman") << 460.5 << femme << long_;
    QTest::newRow("short for a woman") << 300.0 << femme << court;
    // 500 is above both upper limits, so in these three rows the missing class comes from the sex
    // text alone.
    QTest::newRow("empty sex text gives no class") << 500.0 << QString() << -1;
    QTest::newRow("comparison is case-sensitive") << 500.0 << QStringLiteral("masculin") << -1;
    QTest::newRow("unaccented Feminin is unknown") << 500.0 << QStringLiteral("Feminin") << -1;
}

void tst_CalculQT::classement()
{
    QFETCH(double, fridericia);
    QFETCH(QString, sexe);
    QFETCH(int, classe);
    const auto resultat = ClasserQT(fridericia, sexe.toStdString());
    // An absent class becomes -1, so one integer column covers every outcome.
    QCOMPARE(resultat.has_value() ? int(*resultat) : -1, classe);
}

// Shows that formatting RR before or after storing it as a double can change the last digit. 60000
// / 167 is 359.2814371257485029..., barely above the middle between ...748 and ...749. The
// extended value rounds up, but the nearest double falls below the middle and rounds down.
void tst_CalculQT::intervalleRRNonArrondi_data()
{
    QTest::addColumn<int>("frequence");
    QTest::addColumn<QString>("etendu");
    QTest::addColumn<QString>("stocke");
    QTest::newRow("167 bpm") << 167 << "359,281437125749" << "359,281437125748";
    QTest::newRow("267 bpm") << 267 << "224,719101123596" << "224,719101123595";
    QTest::newRow("358 bpm") << 358 << "167,597765363128" << "167,597765363129";
    QTest::newRow("457 bpm") << 457 << "131,291028446389" << "131,29102844639";
    // The digits after the fifteenth are 0769..., far from a half, so the loss of precision does
    // not show.
    QTest::newRow("65 bpm agrees") << 65 << "923,076923076923" << "923,076923076923";
}

void tst_CalculQT::intervalleRRNonArrondi()
{
    QFETCH(int, frequence);
    QFETCH(QString, etendu);
    QFETCH(QString, stocke);
    QCOMPARE(Texte(IntervalleRR(frequence)), etendu);
    QCOMPARE(Texte(Stocker(IntervalleRR(frequence))), stocke);
}

// Numbers get at most 15 significant digits, without grouping or trailing zeros. The rows on
// either side of 0.0001 and of 1e15 fix where the fixed form gives way to the exponent form.
void tst_CalculQT::formeGenerale_data()
{
    QTest::addColumn<long double>("x");
    QTest::addColumn<QString>("texte");
    QTest::newRow("1000 has no separator") << 1000.0L << "1000";
    QTest::newRow("0.5") << 0.5L << "0,5";
    QTest::newRow("0.0001 stays fixed") << 0.0001L << "0,0001";
    QTest::newRow("0.00001 switches to exponent form") << 0.00001L << "1E-5";
    QTest::newRow("fifteen nines stay fixed") << 999999999999999.0L << "999999999999999";
    QTest::newRow("1e15 switches to exponent form") << 1e15L << "1E15";
    // The digits 123456789012345 are followed by 678, so the last one goes up to 6.
    QTest::newRow("18 digits rounded to 15") << 123456789012345678.0L << "1,23456789012346E17";
    QTest::newRow("negative") << -37.5L << "-37,5";
    // There are more nines than 15 digits can hold, so the carry runs through all of them and
    // leaves a single 1.
    QTest::newRow("carry through nines") << 0.9999999999999999L << "1";
    QTest::newRow("negative zero") << -0.0L << "0";
    // Denormals of the extended type print as zero. The smallest double in the next row is far
    // inside the extended range, so once widened it is a normal number and keeps its digits.
    QTest::newRow("extended denormal") << std::numeric_limits<long double>::denorm_min() << "0";
    QTest::newRow("double denormal widened is normal")
        << static_cast<long double>(std::numeric_limits<double>::denorm_min()) << "4,94065645841247E-324";
    QTest::newRow("infinity") << std::numeric_limits<long double>::infinity() << "INF";
    QTest::newRow("minus infinity") << -std::numeric_limits<long double>::infinity() << "-INF";
    QTest::newRow("NaN has no sign") << -std::numeric_limits<long double>::quiet_NaN() << "NAN";
    QTest::newRow("largest extended") << std::numeric_limits<long double>::max() << "1,18973149535723E4932";
    // Rounding first to 18 digits turns 123456789012345499|6 into 123456789012345500; rounding
    // that to 15 meets an exact half and goes up to ...346. A single rounding to 15 digits would
    // give ...345, so the two stages must not be merged.
    QTest::newRow("rounded twice, not once") << 1234567890123454996.0L << "1,23456789012346E18";
}

void tst_CalculQT::formeGenerale()
{
    QFETCH(long double, x);
    QFETCH(QString, texte);
    QCOMPARE(Texte(x), texte);
}

// The digits are read as a fraction: the value is 0.chiffres times ten to the exposant. So 1000
// has exponent 4 and 0.1 has exponent 0. The string keeps its trailing zeros, always 18 digits in
// these rows.
void tst_CalculQT::dixHuitChiffresExacts_data()
{
    QTest::addColumn<long double>("x");
    QTest::addColumn<QString>("chiffres");
    QTest::addColumn<int>("exposant");
    // 19-digit integers are exact in the extended type, so the 19th digit is a true tie.
    QTest::newRow("tie below an even digit stays") << 1234567890123456785.0L << "123456789012345678" << 19;
    // The 18th digit is 7 with a lone 5 after it, so it goes up to the even 8. In the row above it
    // is already 8 and stays, and both inputs give the same digits.
    QTest::newRow("tie below an odd digit goes up") << 1234567890123456775.0L << "123456789012345678" << 19;
    QTest::newRow("above a tie goes up") << 1234567890123456786.0L << "123456789012345679" << 19;
    QTest::newRow("one tenth is not exact") << 0.1L << "100000000000000000" << 0;
    QTest::newRow("stored double of 0.1 shows its error") << static_cast<long double>(0.1) << "100000000000000006" << 0; // 0.1000000000000000055511...
    QTest::newRow("exact power of ten") << 1000.0L << "100000000000000000" << 4;
}

void tst_CalculQT::dixHuitChiffresExacts()
{
    QFETCH(long double, x);
    QFETCH(QString, chiffres);
    QFETCH(int, exposant);
    const Decimal d = DixHuitChiffres(x);
    QCOMPARE(QString::fromStdString(d.chiffres), chiffres);
    QCOMPARE(d.exposant, exposant);
}

// At most two decimals, with trailing zeros dropped and whole digits grouped by three.
void tst_CalculQT::formeMarque_data()
{
    QTest::addColumn<long double>("x");
    QTest::addColumn<QString>("texte");
    QTest::newRow("whole") << 400.0L << "400";
    QTest::newRow("rounded to two decimals") << 410.706415051747L << "410,71";
    QTest::newRow("two decimals kept") << 408.75L << "408,75";
    QTest::newRow("rounded up") << 411.846153846154L << "411,85";
    QTest::newRow("grouped by three") << 2886.75134594813L << "2 886,75";
    QTest::newRow("negative") << -37.5L << "-37,5";
    // The sign is decided after rounding: -0.004 becomes 0 and loses it, while -0.006 becomes
    // -0.01 and keeps it.
    QTest::newRow("small negative is zero without sign") << -0.004L << "0";
    QTest::newRow("small negative rounds to a cent") << -0.006L << "-0,01";
    // Rounding comes before grouping. 999.996 becomes 1000.00, which then needs a separator its
    // original digits did not.
    QTest::newRow("carry into a new group") << 999.996L << "1 000";
    QTest::newRow("zero") << 0.0L << "0";
    QTest::newRow("far below a cent") << 0.0004L << "0";
    QTest::newRow("millions") << -1234567.891L << "-1 234 567,89";
    QTest::newRow("1e18 and above take the general form") << 1e18L << "1E18";
}

void tst_CalculQT::formeMarque()
{
    QFETCH(long double, x);
    QFETCH(QString, texte);
    QCOMPARE(QString::fromStdString(FormeMarque(x, ",", " ")), texte);
}

// A text in exponent form that is too wide loses mantissa digits, by rounding, until it fits; its
// exponent is not cut. Any other text comes back unchanged.
void tst_CalculQT::exposantQuiTient_data()
{
    QTest::addColumn<QString>("texte");
    QTest::addColumn<int>("place"); // characters that fit in the box
    QTest::addColumn<QString>("montre");

    // Sagie's texts that are wider than the result fields (35 bpm / QT 110, 10 bpm / QT 770).
    QTest::newRow("mantissa rounded up to what fits") << "1,00058850094342E-14" << 15 << "1,000588501E-14";
    // E-17 takes 4 of the 10 places, leaving 6 for the mantissa: one digit, the comma and four
    // decimals. The next digit is 1, so 5,5511 is kept.
    QTest::newRow("mantissa rounded down") << "5,55111512312578E-17" << 10 << "5,5511E-17";
    QTest::newRow("text that fits is unchanged") << "1,00058850094342E-14" << 20 << "1,00058850094342E-14";
    // The sign uses one of the 10 places, so one decimal fewer remains than in the positive case.
    QTest::newRow("negative: the sign stays") << "-5,55111512312578E-17" << 10 << "-5,551E-17";
    QTest::newRow("positive exponent") << "1,23456789012346E17" << 9 << "1,2346E17";
    QTest::newRow("a half rounds away from zero") << "1,25E-20" << 7 << "1,3E-20";
    QTest::newRow("a negative half rounds away from zero") << "-1,25E-20" << 8 << "-1,3E-20";
    QTest::newRow("below a half rounds down") << "1,24999999999999E-20" << 7 << "1,2E-20";
    QTest::newRow("carry through some nines") << "1,23999999999999E-20" << 8 << "1,24E-20";
    // Rounding gives 10E-15, which has to be rewritten with one digit before the comma, so the
    // exponent goes from -15 to -14.
    QTest::newRow("carry out of the first digit raises the exponent")
        << "9,99999999999999E-15" << 10 << "1E-14";
    QTest::newRow("carry that shortens the exponent") << "-9,99999999999999E-10" << 10 << "-1E-9";
    QTest::newRow("carry up to exponent zero") << "9,96E-1" << 6 << "1E0";
    // The exponent grows from two digits to three, so the width has to be judged on the text after
    // the carry.
    QTest::newRow("carry that lengthens the exponent") << "9,99999999999999E99" << 8 << "1E100";
    QTest::newRow("trailing zeros after rounding dropped") << "1,2000000000004E-20" << 10 << "1,2E-20";
    QTest::newRow("down to one digit") << "5,5E-17" << 5 << "6E-17";
    QTest::newRow("a one-digit mantissa cannot be shortened") << "5E-17" << 3 << "5E-17";
    // Even the one-digit form needs 6 characters where 4 fit. It is returned all the same, so the
    // caller can receive a text wider than its box.
    QTest::newRow("nothing fits: the shortest form") << "-5,55111512312578E-17" << 4 << "-6E-17";
    // The separator is one character but two bytes in UTF-8. Cutting the mantissa by bytes could
    // split it or drop one digit too many.
    QTest::newRow("a separator of two bytes") << QString::fromUtf8("1\u066B00058850094342E-14") << 15
                                               << QString::fromUtf8("1\u066B000588501E-14");
    QTest::newRow("any one-character separator") << "1.00058850094342E-14" << 15 << "1.000588501E-14";
    QTest::newRow("plain number: left to the box") << "-0,990990990990991" << 5 << "-0,990990990990991";
    QTest::newRow("plain integer") << "5454" << 2 << "5454";
    // Each of these breaks the expected form in some way, such as two digits or a zero before the
    // comma, a lower-case e, a plus sign or a trailing space. With room for one character none of
    // the non-empty texts fits, so coming back unchanged shows they were not recognised.
    for (const char *autre : {"", "INF", "-INF", "NAN", "E-17", "1E", "1E-", "1,E-17", "12,5E-17", "0,5E-17",
                              "1,5e-17", "1,5E+17", "1,5E-17 ", "-1,5E--17", "1,5E-1234567", "1-5E-17", "MARTIN"})
        QTest::addRow("not an exponent form: \"%s\"", autre) << autre << 1 << autre;
}

void tst_CalculQT::exposantQuiTient()
{
    QFETCH(QString, texte);
    QFETCH(int, place);
    QFETCH(QString, montre);
    // The function only asks whether a candidate fits, so the measure belongs to the caller. Here
    // it is a count of characters; converting to QString first keeps a two-byte separator from
    // counting twice.
    const auto tient = [place](const std::string &s) { return QString::fromStdString(s).size() <= place; };
    QCOMPARE(QString::fromStdString(ExposantQuiTient(texte.toStdString(), tient)), montre);
}

void tst_CalculQT::motifsEtendus_data()
{
    QTest::addColumn<long double>("x");
    QTest::addColumn<QString>("generale");
    QTest::addColumn<QString>("marque");
    // Leaves before the first call of Motif(), whose byte layout exists only with the 80-bit type.
    if constexpr (!kEtenduNatif)
        QSKIP("no 80-bit extended type on this machine");
    // Exponent field 0 is zero whatever the integer bit says: the C library calls these normal.
    QTest::newRow("pseudo-denormal, integer bit alone") << Motif(0x0000, 0x8000000000000000ULL) << "0" << "0";
    QTest::newRow("pseudo-denormal, all bits") << Motif(0x0000, 0xFFFFFFFFFFFFFFFFULL) << "0" << "0";
    QTest::newRow("negative pseudo-denormal") << Motif(0x8000, 0x8000000000000001ULL) << "0" << "0";
    QTest::newRow("largest true denormal") << Motif(0x0000, 0x7FFFFFFFFFFFFFFFULL) << "0" << "0";
    // The smallest normal pattern next to them keeps its digits.
    QTest::newRow("smallest normal") << Motif(0x0001, 0x8000000000000000ULL) << "3,36210314311209E-4932" << "0";
    // An unnormal (integer bit clear above exponent 0) is an invalid operand: no number.
    QTest::newRow("unnormal") << Motif(0x3FFF, 0x4000000000000000ULL) << "NAN" << "NAN";
    // A true infinity has the integer bit set. Here the whole mantissa is zero, so the pattern
    // counts as invalid and gives NAN instead of INF.
    QTest::newRow("pseudo-infinity") << Motif(0x7FFF, 0) << "NAN" << "NAN";
}

void tst_CalculQT::motifsEtendus()
{
    QFETCH(long double, x);
    QFETCH(QString, generale);
    QFETCH(QString, marque);
    QCOMPARE(Texte(x), generale);
    // Both forms read the same pattern, so they have to agree on what is zero and what is no
    // number.
    QCOMPARE(QString::fromStdString(FormeMarque(x, ",", " ")), marque);
}

// Whole exponents accept a negative base, as in (-3)^3 = -27. Fractional ones do not;
// erreursFlottantes() covers that side.
void tst_CalculQT::puissance_data()
{
    QTest::addColumn<long double>("base");
    QTest::addColumn<long double>("exposant");
    QTest::addColumn<long double>("resultat");
    QTest::newRow("base 1 with a fraction is exactly 1") << 1.0L << 0.33L << 1.0L;
    QTest::newRow("base 1 with a third is exactly 1") << 1.0L << 1.0L / 3 << 1.0L;
    QTest::newRow("base 0, positive exponent") << 0.0L << 0.33L << 0.0L;
    QTest::newRow("exponent 0 on zero") << 0.0L << 0.0L << 1.0L;
    QTest::newRow("exponent 0 on a negative base") << -5.0L << 0.0L << 1.0L;
    QTest::newRow("whole exponent by squaring") << 2.0L << 10.0L << 1024.0L;
    QTest::newRow("negative whole exponent") << 2.0L << -2.0L << 0.25L;
    QTest::newRow("negative base, whole exponent") << -3.0L << 3.0L << -27.0L;
    QTest::newRow("square root through the logarithm") << 4.0L << 0.5L << 2.0L;
}

void tst_CalculQT::puissance()
{
    QFETCH(long double, base);
    QFETCH(long double, exposant);
    QFETCH(long double, resultat);
    const long double obtenu = Puissance(base, exposant);
    // The margin scales with the expected result, two extended epsilons of it, because the path
    // through the logarithm may be off in the last bits.
    QVERIFY2(std::fabs(obtenu - resultat) <= 2 * std::numeric_limits<long double>::epsilon() * std::fabs(resultat),
             qPrintable(Texte(obtenu)));
    // These cases have exact answers that need no logarithm, so no rounding error is tolerated for
    // them.
    if (base == 1 || resultat == 0 || exposant == 0)
        QCOMPARE(obtenu, resultat);
}

void tst_CalculQT::erreursFlottantes()
{
    // -8 has a real cube root, but 1/3 is not a whole exponent, so the power is an invalid
    // operation and not -2.
    QVERIFY_THROWS_EXCEPTION(EInvalidOp, Puissance(-8.0L, 1.0L / 3));
    QVERIFY_THROWS_EXCEPTION(EZeroDivide, Puissance(0.0L, -1.0L));
    QVERIFY_THROWS_EXCEPTION(EZeroDivide, Puissance(0.0L, -0.5L));
    // The largest extended value is about 1.19E4932. The whole and the fractional exponent are
    // both tried, so each way of computing a power has to report the overflow.
    QVERIFY_THROWS_EXCEPTION(EOverflow, Puissance(10.0L, 5000.0L));
    QVERIFY_THROWS_EXCEPTION(EOverflow, Puissance(10.0L, 5000.5L));
    // 1e400 fits the 80-bit type but not a double, whose largest value is about 1.8e308, so the
    // error arises when storing and not when calculating.
    QVERIFY_THROWS_EXCEPTION(EOverflow, Stocker(1e400L));
    QVERIFY_THROWS_EXCEPTION(EInvalidOp, Racine(-1.0L));
    // Zero divided by zero is an invalid operation, a different error from dividing another number
    // by zero.
    QVERIFY_THROWS_EXCEPTION(EInvalidOp, Diviser(0.0L, 0.0L));
    try {
        IntervalleRR(0);
        // Reached only if no exception was thrown; without it a silent return would pass the test.
        QFAIL("a zero heart rate must raise");
    } catch (const EZeroDivide &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Division par zéro en virgule flottante"));
    }
    QCOMPARE(QString::fromUtf8(EInvalidOp().what()), QStringLiteral("Opération en virgule flottante incorrecte"));
    QCOMPARE(QString::fromUtf8(EOverflow().what()), QStringLiteral("Débordement en virgule flottante"));
    // The rejected text is quoted inside the message.
    QCOMPARE(QString::fromUtf8(EConvertError(u"6,5").what()), QStringLiteral("'6,5' n'est pas une valeur entière correcte"));
}

// Creates no application object, so the code tested here has to work without one.
QTEST_APPLESS_MAIN(tst_CalculQT)
#include "tst_calculqt.moc"
