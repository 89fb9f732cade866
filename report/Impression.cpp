/*
 * Builds a one-page A4 report of a corrected QT calculation from a table of texts, pictures and
 * one chart. The constructor turns each table row into a print item, stores it in the report
 * member the row names, and adds it to a single detail band in print order. The texts of the
 * result fields are left empty here and must be set before a print. The chart is filled later,
 * when the report asks for data, from the chart that m_sourceChart points to. Freezing the source
 * first makes the report print a private copy instead of the caller's live chart.
 */
#include "Impression.h"

#include "Polices.h"
#include "Ressources.h"
#include "TBarSeries.h"
#include "TChart.h"
#include "TQRBand.h"
#include "TQRChart.h"
#include "TQRImage.h"
#include "TQRLabel.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <variant>

namespace {

// Tenths of a millimetre from the sheet's corner: the band starts at the 10 mm margins and
// is taller than the 277 mm between them.
constexpr double kBandeGauche = 100.0;
constexpr double kBandeHaut = 100.0;
constexpr double kBandeLargeur = 1899.7;
// From a top of 100.0 this ends at 2962.8, just inside the 2970 of an A4 sheet but past the lower
// margin at 2870.
constexpr double kBandeHauteur = 2862.8;

// The number is the size in points; PoliceArial() turns each value into a font.
enum class Police { Normale12, Grasse12, Normale18 };

// A label's row. `membre` is a pointer to a member of the report, so the constructor can fill the
// right field without a line of code for each label.
struct Texte
{
    TQRLabel *TQuickReportImage::*membre;
    const char *nom;
    const char *texte; // empty for the fields, which receive their texts before each print
    Police police;
    TAlignment alignement;
};
struct Image
{
    TQRImage *TQuickReportImage::*membre;
    const char *nom;
    const char *ressource;
};
// The chart's row holds no content: its series arrive in QuickRepNeedData().
struct Graphique
{
    TQRChart *TQuickReportImage::*membre;
    const char *nom;
};

// One row of the page. The table's size is written out, so a row beyond the 44th does not compile,
// while a missing one leaves a zeroed element whose null `membre` the constructor would use:
// change the count with the rows.
struct Element
{
    // Each number from 1 to 44 occurs once. The banner (25) is thus drawn after the title (23),
    // whose box, starting at 372.5, meets the banner's lower edge at 142.3 + 235.5 = 377.8.
    int ordre; // print order: later items are drawn over earlier ones
    // Columns line up by their right edges: a value at 1475.8 with width 214.3 ends at 1690.1, and
    // its unit at 1708.7 with width 66.1 ends at 1774.8, like the wide fields (1243.0 + 531.8).
    double gauche, haut, largeur, hauteur; // tenths of a millimetre
    std::variant<Texte, Image, Graphique> quoi;
};

using Rep = TQuickReportImage;
// Short names for the table's last two columns, font then alignment: `B, D` is bold 12 point text
// set to the right.
constexpr TAlignment G = TAlignment::taLeftJustify;
constexpr TAlignment D = TAlignment::taRightJustify;
constexpr TAlignment C = TAlignment::taCenter;
constexpr Police N = Police::Normale12;
constexpr Police B = Police::Grasse12;

// The page from top to bottom.
const std::array<Element, 44> kMiseEnPage{{
    {30, 100.0, 76.2, 132.3, 2910.4, Image{&Rep::QRImage1, "QRImage1", Ressources::kBandeRapport}},
    {25, 502.2, 142.3, 1230.3, 235.5, Image{&Rep::QRImage2, "QRImage2", Ressources::kBanniereRapport}},
    {23, 248.2, 372.5, 1738.3, 90.0, Texte{&Rep::QRLabel26, "QRLabel26", "Calculer l' intervalle QT corrigé", Police::Normale18, C}},
    {1, 459.8, 520.7, 531.8, 50.3, Texte{&Rep::QRLabel14, "QRLabel14", "Nom", N, G}},
    {6, 1243.0, 520.7, 531.8, 52.9, Texte{&Rep::QRLabel2, "QRLabel2", "", B, D}},
    {2, 459.8, 584.2, 531.8, 50.3, Texte{&Rep::QRLabel15, "QRLabel15", "Prénom", N, G}},
    {7, 1243.0, 584.2, 531.8, 52.9, Texte{&Rep::QRLabel3, "QRLabel3", "", B, D}},
    {3, 459.8, 647.7, 531.8, 50.3, Texte{&Rep::QRLabel16, "QRLabel16", "Date de naissance", N, G}},
    {8, 1243.0, 647.7, 531.8, 52.9, Texte{&Rep::QRLabel4, "QRLabel4", "", B, D}},
    {16, 459.8, 711.2, 531.8, 50.3, Texte{&Rep::QRLabel17, "QRLabel17", "Date de l' examen", N, G}},
    {17, 1243.0, 711.2, 531.8, 52.9, Texte{&Rep::QRLabel5, "QRLabel5", "", B, D}},
    {31, 459.8, 774.7, 531.8, 50.3, Texte{&Rep::QRLabel20, "QRLabel20", "Sexe", N, G}},
    {35, 1243.0, 774.7, 531.8, 52.9, Texte{&Rep::QRLabel38, "QRLabel38", "", B, D}},
    {32, 459.8, 859.4, 531.8, 50.3, Texte{&Rep::QRLabel24, "QRLabel24", "Fréquence cardiaque", N, G}},
    {36, 1327.7, 859.4, 256.6, 52.9, Texte{&Rep::QRLabel39, "QRLabel39", "", B, D}},
    {42, 1581.7, 859.4, 193.1, 52.9, Texte{&Rep::QRLabel42, "QRLabel42", "bats/min", B, D}},
    {33, 459.8, 922.9, 531.8, 50.3, Texte{&Rep::QRLabel36, "QRLabel36", "Intervalle RR", N, G}},
    {37, 1391.2, 922.9, 299.0, 52.9, Texte{&Rep::QRLabel40, "QRLabel40", "", B, D}},
    {43, 1708.7, 922.9, 66.1, 52.9, Texte{&Rep::QRLabel43, "QRLabel43", "ms", B, D}},
    {34, 459.8, 986.4, 701.1, 50.3, Texte{&Rep::QRLabel37, "QRLabel37", "Intervalle QT maximal mesuré", N, G}},
    {38, 1497.0, 986.4, 193.1, 52.9, Texte{&Rep::QRLabel41, "QRLabel41", "", B, D}},
    {44, 1708.7, 986.4, 66.1, 52.9, Texte{&Rep::QRLabel44, "QRLabel44", "ms", B, D}},
    {14, 330.2, 1052.5, 1569.0, 825.5, Graphique{&Rep::QRChart1, "QRChart1"}},
    {26, 459.8, 1896.5, 764.6, 52.9, Texte{&Rep::QRLabel19, "QRLabel19", "Calcul de l' intervalle QT corrigé", B, G}},
    {15, 459.8, 1960.0, 785.8, 50.3, Texte{&Rep::QRLabel27, "QRLabel27", "Formule de BAZETT", N, G}},
    {9, 1475.8, 1960.0, 214.3, 52.9, Texte{&Rep::QRLabel8, "QRLabel8", "", B, D}},
    {28, 1708.7, 1960.0, 66.1, 52.9, Texte{&Rep::QRLabel35, "QRLabel35", "ms", B, D}},
    {4, 459.8, 2023.5, 595.3, 50.3, Texte{&Rep::QRLabel22, "QRLabel22", "Formule de FRIDERICIA", N, G}},
    {11, 1475.8, 2023.5, 214.3, 52.9, Texte{&Rep::QRLabel10, "QRLabel10", "", B, D}},
    {18, 1708.7, 2023.5, 66.1, 52.9, Texte{&Rep::QRLabel29, "QRLabel29", "ms", B, D}},
    {5, 459.8, 2087.0, 468.3, 50.3, Texte{&Rep::QRLabel23, "QRLabel23", "Formule de HODGES", N, G}},
    {12, 1475.8, 2087.0, 214.3, 52.9, Texte{&Rep::QRLabel12, "QRLabel12", "", B, D}},
    {19, 1708.7, 2087.0, 66.1, 52.9, Texte{&Rep::QRLabel30, "QRLabel30", "ms", B, D}},
    {10, 459.8, 2150.5, 531.8, 50.3, Texte{&Rep::QRLabel9, "QRLabel9", "Formule de KARJALAINEN", N, G}},
    {13, 1475.8, 2150.5, 214.3, 52.9, Texte{&Rep::QRLabel18, "QRLabel18", "", B, D}},
    {20, 1708.7, 2150.5, 66.1, 52.9, Texte{&Rep::QRLabel31, "QRLabel31", "ms", B, D}},
    {27, 459.8, 2214.0, 531.8, 50.3, Texte{&Rep::QRLabel32, "QRLabel32", "Formule de RAUTAHARJU", N, G}},
    {24, 1475.8, 2214.0, 214.3, 52.9, Texte{&Rep::QRLabel6, "QRLabel6", "", B, D}},
    {29, 1708.7, 2214.0, 66.1, 52.9, Texte{&Rep::QRLabel28, "QRLabel28", "ms", B, D}},
    {39, 459.8, 2277.5, 531.8, 50.3, Texte{&Rep::QRLabel25, "QRLabel25", "Formule de SAGIE", N, G}},
    {40, 1475.8, 2277.5, 214.3, 52.9, Texte{&Rep::QRLabel33, "QRLabel33", "", B, D}},
    {41, 1708.7, 2277.5, 66.1, 52.9, Texte{&Rep::QRLabel34, "QRLabel34", "ms", B, D}},
    {21, 248.2, 2743.2, 1738.3, 50.3, Texte{&Rep::QRLabel11, "QRLabel11", "Rapport établi avec KORVELIN, calculateur de l'intervalle QT corrigé", N, C}},
    {22, 248.2, 2798.8, 1738.3, 50.3, Texte{&Rep::QRLabel13, "QRLabel13", "KORVELIN version 1.0", N, C}},
}};

// Bold exists at 12 points only; the 18 point font is always regular.
QFont PoliceArial(Police police)
{
    return PoliceArialPoints(police == Police::Normale18 ? 18 : 12, police == Police::Grasse12 ? Gras::Oui : Gras::Non);
}

} // namespace

TQuickReportImage::TQuickReportImage(QObject *parent)
    : TQuickRep(parent)
{
    setObjectName(QStringLiteral("QuickReportImage"));
    setReportTitle(QStringLiteral(" Aperçu avant impression"));
    setPaperSize(QPageSize::A4);
    setOrientation(QPageLayout::Portrait);
    // In tenths of a millimetre too: kBandeGauche and kBandeHaut repeat this 100 and must change
    // with it.
    setMargins(QMarginsF(100, 100, 100, 100));
    setCopies(1);
    setOnNeedData([this](QObject *sender, bool &moreData) { QuickRepNeedData(sender, moreData); });

    DetailBand1 = new TQRBand;
    DetailBand1->setObjectName(QStringLiteral("DetailBand1"));
    DetailBand1->setBandType(TQRBandType::rbDetail);
    DetailBand1->setBounds(kBandeGauche, kBandeHaut, kBandeLargeur, kBandeHauteur);
    DetailBand1->setColor(Qt::white);
    AddBand(DetailBand1);

    // Pointers are sorted because the table is constant and is kept in reading order. No two rows
    // share an `ordre`, so the unstable sort still gives a single result.
    std::array<const Element *, kMiseEnPage.size()> parOrdre;
    std::transform(kMiseEnPage.begin(), kMiseEnPage.end(), parOrdre.begin(), [](const Element &e) { return &e; });
    std::sort(parOrdre.begin(), parOrdre.end(), [](const Element *a, const Element *b) { return a->ordre < b->ordre; });

    for (const Element *e : parOrdre) {
        // The return type is spelled out because std::visit needs the same one for all three
        // alternatives, while each branch makes a different class.
        TQRPrintable *item = std::visit(
            [this](const auto &quoi) -> TQRPrintable * {
                using T = std::decay_t<decltype(quoi)>;
                if constexpr (std::is_same_v<T, Texte>) {
                    auto *label = new TQRLabel;
                    label->setText(QString::fromUtf8(quoi.texte));
                    label->setFont(PoliceArial(quoi.police));
                    label->setAlignment(quoi.alignement);
                    // The title alone is transparent; the other labels are set opaque.
                    label->setTransparent(quoi.membre == &Rep::QRLabel26);
                    this->*quoi.membre = label;
                    label->setObjectName(QLatin1String(quoi.nom));
                    return label;
                } else if constexpr (std::is_same_v<T, Image>) {
                    auto *image = new TQRImage;
                    image->setPictureFile(QLatin1String(quoi.ressource));
                    this->*quoi.membre = image;
                    image->setObjectName(QLatin1String(quoi.nom));
                    return image;
                } else {
                    auto *chart = new TQRChart;
                    this->*quoi.membre = chart;
                    chart->setObjectName(QLatin1String(quoi.nom));
                    return chart;
                }
            },
            e->quoi);
        item->setBounds(e->gauche, e->haut, e->largeur, e->hauteur);
        DetailBand1->AddItem(item);
    }
    // Must follow the loop, which is what sets QRChart1. This is the chart inside that item, the
    // same one CopierGraphique() redraws.
    QRDBChart1 = QRChart1->Chart();
    QRDBChart1->setObjectName(QStringLiteral("QRDBChart1"));
}

// Defined here, where TChart.h is included, since deleting the chart held by m_graphiqueFige needs
// the complete type.
TQuickReportImage::~TQuickReportImage() = default;

// Copies the source when data is asked for, so changes made to it up to then are printed. The
// source must still exist at that moment; with none set, the report's chart is left as it is.
// MoreData keeps the value it came with.
void TQuickReportImage::QuickRepNeedData(QObject *Sender, bool &MoreData)
{
    Q_UNUSED(Sender);
    Q_UNUSED(MoreData);
    if (m_sourceChart)
        CopierGraphique(*m_sourceChart, *QRChart1);
}

// Takes the copy at once, so later changes to `chart`, or its destruction, do not reach the
// report. A second call refills the same private chart rather than making another.
void TQuickReportImage::FigerSourceChart(const TChart &chart)
{
    if (!m_graphiqueFige)
        m_graphiqueFige = std::make_unique<TChart>();
    CopierGraphique(chart, *m_graphiqueFige);
    m_sourceChart = m_graphiqueFige.get();
}

void CopierGraphique(const TChart &source, TQRChart &target)
{
    CopierGraphique(source, *target.Chart());
}

// Replaces the content of `dessin`: copying a chart of two series twice leaves two, not four. The
// two arguments must be different charts, because the target's series are removed before the
// source's are read.
void CopierGraphique(const TChart &source, TChart &dessin)
{
    dessin.RemoveAllSeries();
    dessin.setSettings(source.Settings());
    const QList<TBarSeries *> series = source.Series();
    // Series are added in the source's order, each a new one that takes its content through
    // Assign().
    for (const TBarSeries *s : series)
        dessin.AddSeries()->Assign(*s);
}
