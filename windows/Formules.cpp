#include "Formules.h"

#include "Accessibilite.h"
#include "TBarSeries.h"
#include "TChart.h"

#include <QLabel>

namespace {

constexpr QColor kNoir{0, 0, 0};
constexpr QColor kBordeaux{128, 0, 0};
constexpr QColor kMarine{0, 0, 128};
constexpr QColor kOliveSombre{81, 81, 0};

constexpr int kHauteurTexte = 16; // 12 pt at 96 dpi

struct LigneEtiquette
{
    QLabel *TFormuleForm::*membre;
    const char *nom;
    QRect cadre;
    QColor couleur;
    const char *texte; // UTF-8, blanks and commas as shown
};

// The texts are fixed: they say what each formula is, not what the calculation does with it.
const LigneEtiquette kEtiquettes[] = {
    {&TFormuleForm::Label1, "Label1", {24, 16, 185, 18}, kBordeaux, "Intervalle QT corrigé"},
    {&TFormuleForm::Label2, "Label2", {24, 40, 225, 18}, kNoir, "Formule de BAZETT "},
    {&TFormuleForm::Label5, "Label5", {248, 40, 377, 18}, kNoir, "QTc = QT mesuré / Racine carrée ( Intervalle RR )"},
    {&TFormuleForm::Label4, "Label4", {24, 57, 225, 18}, kBordeaux, "Formule de FRIDERICIA"},
    {&TFormuleForm::Label6, "Label6", {248, 57, 393, 18}, kBordeaux, "QTc = QT mesuré / Racine cubique ( Intervalle RR )"},
    {&TFormuleForm::Label7, "Label7", {24, 74, 217, 18}, kNoir, "Formule de HODGES"},
    {&TFormuleForm::Label9, "Label9", {248, 74, 361, 18}, kNoir, "QTc = QT mesuré + ( 1,75 x ( Fréquence - 60 ))"},
    {&TFormuleForm::Label14, "Label14", {24, 91, 225, 18}, kOliveSombre, "Formule de KARJALAINEN"},
    {&TFormuleForm::Label8, "Label8", {24, 108, 225, 18}, kOliveSombre, "Fréquence < 60 bats/min"},
    {&TFormuleForm::Label16, "Label16", {248, 108, 425, 18}, kOliveSombre,
     "QTc = QT mesuré x 392 / ( 0,116 x ( Intervalle  RR ) + 277 )"},
    {&TFormuleForm::Label10, "Label10", {24, 125, 225, 18}, kOliveSombre, "Fréquence > 59 bats/min"},
    {&TFormuleForm::Label17, "Label17", {248, 125, 425, 18}, kOliveSombre,
     "QTc = QT mesuré x 392 / ( 0,156 x ( Intervalle  RR ) + 236 )"},
    {&TFormuleForm::Label15, "Label15", {24, 142, 225, 18}, kOliveSombre, "Fréquence > 99 bats/min"},
    {&TFormuleForm::Label18, "Label18", {248, 142, 425, 18}, kOliveSombre,
     "QTc = QT mesuré x 392 / ( 0,384 x ( Intervalle  RR ) + 99 )"},
    {&TFormuleForm::Label3, "Label3", {24, 159, 217, 18}, kNoir, "Formule de RAUTAHARJU"},
    {&TFormuleForm::Label12, "Label12", {248, 159, 433, 18}, kNoir,
     "QTc = QT mesuré + ( 410 - 656 / (1 + Fréquence / 100 ))"},
    {&TFormuleForm::Label11, "Label11", {24, 176, 217, 18}, kNoir, "Formule de SAGIE"},
    {&TFormuleForm::Label13, "Label13", {248, 176, 425, 18}, kNoir,
     "QTc = QT mesuré + ( 0,154 x ( 1000 - Intervalle RR ))"},
    {&TFormuleForm::Label23, "Label23", {24, 200, 673, 18}, kMarine,
     "L' intervalle QT est long lorsqu' il est > 440 ms chez l' homme > 460 ms chez la femme"},
    {&TFormuleForm::Label19, "Label19", {24, 216, 673, 18}, kMarine,
     "L' intervalle QT est court lorsqu' il est < 350 ms dans les 2 sexes"},
};

constexpr QRect kCadreGraphique{75, 240, 562, 193};
constexpr QRect kCadreBanniere{0, 436, 712, 70}; // the bottom 70 pixels, full width
constexpr QPoint kPlaceLogo{201, 10};            // in the banner's client area: centred across it
constexpr int kLargeurBarres = 65;               // percent of a bar's slot

QFont PoliceFormules()
{
    QFont police(QStringLiteral("Arial"));
    police.setPixelSize(kHauteurTexte);
    police.setBold(true);
    // The fixed boxes were measured with whole-pixel glyph advances; without full hinting
    // the longest formulas run a few pixels past their box's right edge.
    police.setHintingPreference(QFont::PreferFullHinting);
    return police;
}

} // namespace

TFormuleForm::TFormuleForm(QWidget *parent)
    : TFicheSecondaire(QStringLiteral("FormuleForm"), QStringLiteral("Formules"), parent)
{
    CreerComposants();
    TerminerCreation(kTailleClient);
}

TFormuleForm::~TFormuleForm() = default;

void TFormuleForm::CreerComposants()
{
    const QFont police = PoliceFormules();
    for (const LigneEtiquette &ligne : kEtiquettes) {
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(ligne.nom));
        label->setGeometry(ligne.cadre);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(false);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setAutoFillBackground(false);
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setFont(police);
        QPalette couleurs = label->palette();
        couleurs.setColor(QPalette::WindowText, ligne.couleur);
        label->setPalette(couleurs);
        label->setText(QString::fromUtf8(ligne.texte));
        this->*(ligne.membre) = label;
    }

    Chart1 = new TChart(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setGeometry(kCadreGraphique);
    TChartSettings reglages = Chart1->Settings();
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

    Image1 = CreerLogo(GradPan1, kPlaceLogo);

    // The chart is named by the heading of the values it draws.
    NommerPourAccessibilite(Chart1, Label1->text());
}


QString TFormuleForm::TexteLu() const
{
    const QString valeurs = DescriptionGraphique(*Chart1);
    return valeurs.isEmpty() ? QString() : Label1->text() + QStringLiteral(" : ") + valeurs;
}
