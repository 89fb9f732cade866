#include "Propos.h"

#include "Accessibilite.h"
#include "Coordonnees.h"
#include "Etiquettes.h"
#include "Palette.h"
#include "TAsUrlLabel.h"
#include "TTextFader.h"

#include <algorithm>

#include <cfloat>

namespace {

const QString kAdresseWeb = QString::fromUtf8(Coordonnees::kSiteWeb);
const QString kAdresseCourriel = QString::fromUtf8(Coordonnees::kCourriel);

// The calculation runs in the 80-bit extended type (64-bit mantissa) where the
// compiler has it, in double elsewhere (core/Etendu.h): the line says which.
constexpr bool kPrecisionEtendue = LDBL_MANT_DIG == 64;

// Facts about the program, one text row each, one at a time in the fading line.
// The limits are those of the classification in core/CalculQT.cpp.
const QStringList kQualifications{
    QStringLiteral("QT corrigé par six formules publiées"),
    QStringLiteral("Formules de Bazett, Fridericia et Hodges"),
    QStringLiteral("Formules de Karjalainen, Rautaharju et Sagie"),
    QStringLiteral("Intervalle RR déduit de la fréquence cardiaque"),
    kPrecisionEtendue ? QStringLiteral("Calculs en précision étendue (mantisse de 64 bits)")
                      : QStringLiteral("Calculs en double précision (mantisse de 53 bits)"),
    QStringLiteral("QT de Fridericia court sous 350 ms"),
    QStringLiteral("QT long au-delà de 440 ms (homme), 460 ms (femme)"),
    QStringLiteral("Compte rendu d'une page A4 pour le dossier"),
    QStringLiteral("Une aide au calcul : l'interprétation reste médicale"),
};

// Each box as laid out; never shorter than its font's line (see CreerComposants).
const LigneEtiquette<TProposForm> kEtiquettes[] = {
    {&TProposForm::Label6, "Label6", {55, 72, 289, 22}, 16, Gras::Oui, Palette::Noir, kCentreEnHaut,
     "Conception et réalisation"},
    {&TProposForm::Label5, "Label5", {55, 92, 289, 22}, 21, Gras::Non, Palette::Noir, kCentreEnHaut,
     "L'équipe KORVELIN"},
    {&TProposForm::Label2, "Label2", {55, 116, 289, 22}, 16, Gras::Non, Palette::Noir, kCentreEnHaut,
     "Logiciel de calcul du QT corrigé"},
    // Sized to their texts as the layout measured them in Arial: one pixel wider and higher than
    // Qt's own measure of Liberation Sans, which would cut the last glyph's edge and the descent.
    {&TProposForm::Label4, "Label4", {60, 184, 77, 19}, 16, Gras::Oui, Palette::Noir, kAGauche, "Site Web :"},
    {&TProposForm::Label1, "Label1", {74, 204, 56, 19}, 16, Gras::Oui, Palette::Noir, kAGauche, "E mail :"},
};

// The panels reach past both side edges so that their borders lie outside the window.
constexpr QRect kCadreBanniere{-6, 0, 414, 64};
constexpr QPoint kPlaceLogo{52, 7}; // in the banner's client area: centred across it
constexpr QRect kCadreBande{-6, 170, 414, 10};
constexpr QRect kCadreQualifications{26, 136, 349, 25};
constexpr QRect kCadreLienWeb{143, 184, 206, 18};
constexpr QRect kCadreLienCourriel{135, 204, 200, 18};

constexpr int kDureeLigne = 1250;  // ms a line stays fully shown
constexpr int kDureePasFondu = 30; // ms between two steps of a cross-fade
constexpr int kPasFondu = 4;       // percent added at each step: 25 steps a fade
constexpr int kRepetitions = 0;    // the cycle of lines never ends

void ConfigurerLien(TAsUrlLabel *lien, const QRect &cadre, const QString &adresse, const QString &url,
                    const QColor &couleurSurvol, TTextLayout placement)
{
    lien->setGeometry(cadre);
    lien->setCaption(adresse);
    lien->setHoverCaption(adresse);
    lien->setUrl(url);
    const QFont police = PoliceArial(16, Gras::Non, Avances::PixelsEntiers);
    QFont survol = police;
    survol.setUnderline(true);
    lien->setFont(police);
    lien->setFontColor(Palette::Noir);
    lien->setHoverFont(survol);
    lien->setHoverFontColor(couleurSurvol);
    lien->setAlignment(Qt::AlignLeft);
    lien->setHoverAlignment(Qt::AlignLeft);
    lien->setLayout(placement);
    lien->setHoverLayout(placement);
}

} // namespace

TProposForm::TProposForm(QWidget *parent)
    : TFicheSecondaire(QStringLiteral("ProposForm"), QStringLiteral("A propos"), parent)
{
    CreerComposants();
    TerminerCreation(kTailleClient);
}

TProposForm::~TProposForm() = default;

void TProposForm::CreerComposants()
{
    GradPan1 = CreerPanneau(QStringLiteral("GradPan1"), kCadreBanniere);

    Image1 = CreerLogo(GradPan1, kPlaceLogo);

    // Whole-pixel glyph advances, as the layout was measured with.
    for (const LigneEtiquette<TProposForm> &ligne : kEtiquettes) {
        QLabel *label = CreerEtiquette(this, ligne, Avances::PixelsEntiers);
        // A box shorter than its font's line would cut the descenders (the author's name: a
        // 21-pixel font, 23 pixels from ascent to descent, in a 22-pixel box); it grows downwards.
        QRect cadre = ligne.cadre;
        cadre.setHeight(std::max(cadre.height(), label->fontMetrics().height()));
        label->setGeometry(cadre);
    }

    TextFader1 = new TTextFader(this);
    TextFader1->setObjectName(QStringLiteral("TextFader1"));
    TextFader1->setGeometry(kCadreQualifications);
    TextFader1->setFont(PoliceArial(13, Gras::Non, Avances::PixelsEntiers));
    QPalette couleurs = TextFader1->palette();
    couleurs.setColor(QPalette::WindowText, Palette::Noir);
    TextFader1->setPalette(couleurs);
    TextFader1->setAlignment(Qt::AlignHCenter);
    TextFader1->setWordWrap(true);
    TextFader1->setTransparent(true);
    TextFader1->setLines(kQualifications);
    TextFader1->setLineDelay(kDureeLigne);
    TextFader1->setFadeDelay(kDureePasFondu);
    TextFader1->setFadeStep(kPasFondu);
    TextFader1->setRepeatCount(kRepetitions);
    // Runs from now on, shown or hidden: each showing finds the cycle where it has got to.
    TextFader1->setActive(true);

    GradPan2 = CreerPanneau(QStringLiteral("GradPan2"), kCadreBande);

    AsUrlLabel3 = new TAsUrlLabel(this);
    AsUrlLabel3->setObjectName(QStringLiteral("AsUrlLabel3"));
    ConfigurerLien(AsUrlLabel3, kCadreLienWeb, kAdresseWeb, kAdresseWeb, Palette::Marine, TTextLayout::tlTop);

    AsUrlLabel2 = new TAsUrlLabel(this);
    AsUrlLabel2->setObjectName(QStringLiteral("AsUrlLabel2"));
    ConfigurerLien(AsUrlLabel2, kCadreLienCourriel, kAdresseCourriel, QStringLiteral("mailto:") + kAdresseCourriel,
                   Palette::Bordeaux, TTextLayout::tlCenter);

    // Each link's caption is its label relation.
    Label4->setBuddy(AsUrlLabel3);
    Label1->setBuddy(AsUrlLabel2);
}


QString TProposForm::TexteLu() const
{
    return QStringList{Label5->text(), Label4->text() + u' ' + AsUrlLabel3->Caption(),
                       Label1->text() + u' ' + AsUrlLabel2->Caption()}
        .join(QStringLiteral(" ; "));
}
