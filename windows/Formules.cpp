/*
 * Builds the formulas window: fixed labels laid out from a table, a bar chart and a logo banner,
 * on top of the secondary-window base class. Construction fills the public component pointers
 * first, then lets the base class fix the size and add the context menu and title bars. No bars
 * are added to the chart here; whoever holds the form adds them through BarSeries1. When the
 * window opens with a screen reader listening, the base class calls back into TexteLu, which
 * describes the chart as it stands at that moment.
 */
#include "Formules.h"

#include "Accessibilite.h"
#include "Etiquettes.h"
#include "Palette.h"
#include "TBarSeries.h"
#include "TChart.h"

namespace {

// 12 x 96 / 72 = 16 pixels. The formula rows below are 17 pixels apart with boxes 18 high, so
// neighbouring boxes overlap by one pixel: a larger font needs new tops as well as new heights.
constexpr int kHauteurTexte = 16; // 12 pt at 96 dpi

// The texts are fixed: they say what each formula is, not what the calculation does with it.
const LigneEtiquette<TFormuleForm> kEtiquettes[] = {
    {&TFormuleForm::Label1, "Label1", {24, 16, 185, 18}, kHauteurTexte, Gras::Oui, Palette::Bordeaux, kAGauche, "Intervalle QT corrigé"},
    {&TFormuleForm::Label2, "Label2", {24, 40, 225, 18}, kHauteurTexte, Gras::Oui, Palette::Noir, kAGauche, "Formule de BAZETT "},
    {&TFormuleForm::Label5, "Label5", {248, 40, 377, 18}, kHauteurTexte, Gras::Oui, Palette::Noir, kAGauche, "QTc = QT mesuré / Racine carrée ( Intervalle RR )"},
    {&TFormuleForm::Label4, "Label4", {24, 57, 225, 18}, kHauteurTexte, Gras::Oui, Palette::Bordeaux, kAGauche, "Formule de FRIDERICIA"},
    {&TFormuleForm::Label6, "Label6", {248, 57, 393, 18}, kHauteurTexte, Gras::Oui, Palette::Bordeaux, kAGauche, "QTc = QT mesuré / Racine cubique ( Intervalle RR )"},
    {&TFormuleForm::Label7, "Label7", {24, 74, 217, 18}, kHauteurTexte, Gras::Oui, Palette::Noir, kAGauche, "Formule de HODGES"},
    {&TFormuleForm::Label9, "Label9", {248, 74, 361, 18}, kHauteurTexte, Gras::Oui, Palette::Noir, kAGauche, "QTc = QT mesuré + ( 1,75 x ( Fréquence - 60 ))"},
    {&TFormuleForm::Label14, "Label14", {24, 91, 225, 18}, kHauteurTexte, Gras::Oui, Palette::OliveFormules, kAGauche, "Formule de KARJALAINEN"},
    {&TFormuleForm::Label8, "Label8", {24, 108, 225, 18}, kHauteurTexte, Gras::Oui, Palette::OliveFormules, kAGauche, "Fréquence < 60 bats/min"},
    {&TFormuleForm::Label16, "Label16", {248, 108, 425, 18}, kHauteurTexte, Gras::Oui, Palette::OliveFormules, kAGauche,
     "QTc = QT mesuré x 392 / ( 0,116 x ( Intervalle  RR ) + 277 )"},
    {&TFormuleForm::Label10, "Label10", {24, 125, 225, 18}, kHauteurTexte, Gras::Oui, Palette::OliveFormules, kAGauche, "Fréquence > 59 bats/min"},
    {&TFormuleForm::Label17, "Label17", {248, 125, 425, 18}, kHauteurTexte, Gras::Oui, Palette::OliveFormules, kAGauche,
     "QTc = QT mesuré x 392 / ( 0,156 x ( Intervalle  RR ) + 236 )"},
    {&TFormuleForm::Label15, "Label15", {24, 142, 225, 18}, kHauteurTexte, Gras::Oui, Palette::OliveFormules, kAGauche, "Fréquence > 99 bats/min"},
    {&TFormuleForm::Label18, "Label18", {248, 142, 425, 18}, kHauteurTexte, Gras::Oui, Palette::OliveFormules, kAGauche,
     "QTc = QT mesuré x 392 / ( 0,384 x ( Intervalle  RR ) + 99 )"},
    {&TFormuleForm::Label3, "Label3", {24, 159, 217, 18}, kHauteurTexte, Gras::Oui, Palette::Noir, kAGauche, "Formule de RAUTAHARJU"},
    {&TFormuleForm::Label12, "Label12", {248, 159, 433, 18}, kHauteurTexte, Gras::Oui, Palette::Noir, kAGauche,
     "QTc = QT mesuré + ( 410 - 656 / (1 + Fréquence / 100 ))"},
    {&TFormuleForm::Label11, "Label11", {24, 176, 217, 18}, kHauteurTexte, Gras::Oui, Palette::Noir, kAGauche, "Formule de SAGIE"},
    {&TFormuleForm::Label13, "Label13", {248, 176, 425, 18}, kHauteurTexte, Gras::Oui, Palette::Noir, kAGauche,
     "QTc = QT mesuré + ( 0,154 x ( 1000 - Intervalle RR ))"},
    {&TFormuleForm::Label23, "Label23", {24, 200, 673, 18}, kHauteurTexte, Gras::Oui, Palette::Marine, kAGauche,
     "L' intervalle QT est long lorsqu' il est > 440 ms chez l' homme > 460 ms chez la femme"},
    {&TFormuleForm::Label19, "Label19", {24, 216, 673, 18}, kHauteurTexte, Gras::Oui, Palette::Marine, kAGauche,
     "L' intervalle QT est court lorsqu' il est < 350 ms dans les 2 sexes"},
};

// Centred across the client area: (712 - 562) / 2 = 75. It starts 6 pixels below the last label
// (216 + 18 = 234) and ends at 433, 3 pixels above the banner.
constexpr QRect kCadreGraphique{75, 240, 562, 193};
// 436 + 70 = 506, the height in kTailleClient: the two must change together.
constexpr QRect kCadreBanniere{0, 436, 712, 70}; // the bottom 70 pixels, full width
constexpr QPoint kPlaceLogo{201, 10};            // in the banner's client area: centred across it
constexpr int kLargeurBarres = 65;               // percent of a bar's slot

} // namespace

TFormuleForm::TFormuleForm(QWidget *parent)
    : TFicheSecondaire(QStringLiteral("FormuleForm"), QStringLiteral("Formules"), parent)
{
    CreerComposants();
    // Also creates PopupMenu1, which the base class's right-click handler uses without a null
    // check, so a form built without this call would crash on a right-click.
    TerminerCreation(kTailleClient);
}

// The chart and the banner have this window as their Qt parent and are deleted with it; the member
// pointers need no delete.
TFormuleForm::~TFormuleForm() = default;

// The labels must come first, because the chart's accessible name is read from Label1 at the end.
void TFormuleForm::CreerComposants()
{
    // The fixed boxes were measured with whole-pixel glyph advances; without them the longest
    // formulas run a few pixels past their box's right edge.
    for (const LigneEtiquette<TFormuleForm> &ligne : kEtiquettes)
        CreerEtiquette(this, ligne, Avances::PixelsEntiers);

    Chart1 = new TChart(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setGeometry(kCadreGraphique);
    // A local copy of the current settings: the changes reach the chart only through setSettings,
    // and the options not touched here keep their values.
    TChartSettings reglages = Chart1->Settings();
    // The same palette colour that the base constructor gives the window background, so the two
    // match.
    reglages.Color = palette().color(QPalette::Button);
    reglages.Title.Visible = false;
    Chart1->setSettings(reglages);
    BarSeries1 = Chart1->AddSeries();
    BarSeries1->setObjectName(QStringLiteral("BarSeries1"));
    BarSeries1->setBarWidthPercent(kLargeurBarres);
    BarSeries1->setTitle(QStringLiteral("KORVELIN3"));
    // A summing function without a data source: the series still shows exactly the bars added.
    BarSeries1->setFunction(TTeeFunction::tfAdd);

    GradPan1 = CreerPanneau(QStringLiteral("GradPan1"), kCadreBanniere);

    // The logo is created inside the banner's client area, so the banner must already exist.
    Image1 = CreerLogo(GradPan1, kPlaceLogo);

    // The chart is named by the heading of the values it draws.
    NommerPourAccessibilite(Chart1, Label1->text());
}


// Consigne puts this text before the closing instruction, separated by " ; ".
QString TFormuleForm::TexteLu() const
{
    const QString valeurs = DescriptionGraphique(*Chart1);
    // With nothing to describe, the heading is dropped too: an empty result makes Consigne give
    // the closing instruction alone, without a stray heading or separator.
    return valeurs.isEmpty() ? QString() : Label1->text() + QStringLiteral(" : ") + valeurs;
}
