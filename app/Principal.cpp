#include "Principal.h"

#include "Coordonnees.h"
#include "Dialogues.h"
#include "Flottant.h"
#include "Graphiques.h"
#include "Formules.h"
#include "Korvelin.h"
#include "Propos.h"
#include "Ressources.h"
#include "TextesValeurs.h"

#include "Accessibilite.h"
#include "Ecran.h"
#include "Etiquettes.h"
#include "Gestionnaire.h"
#include "Palette.h"
#include "Polices.h"
#include "TAsUrlLabel.h"
#include "TBarSeries.h"
#include "TChart.h"
#include "TFlatComboBox.h"
#include "TFlatEdit.h"
#include "TFlatMaskEdit.h"
#include "TFlatSpinEditInteger.h"
#include "TGradPan.h"
#include "TImage.h"
#include "TPopupMenu.h"
#include "TTitlebar.h"
#include "TWavePanel.h"
#include "TXPThemeAPI.h"
#include "TXiButton.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QShortcut>

#include <algorithm>

namespace {

constexpr QSize kTailleClient{792, 566};

const QString kQuestionQuitter = QStringLiteral("Voulez-vous vraiment quitter le programme ?           ");
const QString kNoticeDroits = QStringLiteral("\u00a9 KORVELIN");
const QString kCredit = QStringLiteral("Conception et r\u00e9alisation : l'\u00e9quipe KORVELIN");
// Both links show the contact address the build was configured with.
const QString kAdresseContact = QString::fromUtf8(Coordonnees::kCourriel);
const QString kNomProduit = QStringLiteral("KORVELIN"); // what the banner picture spells

// Day and month digits optional, the four year digits required, separators kept in the text.
const QString kMasqueDate = QStringLiteral("!99/99/0000;1;_");

// The keys that put the focus on the two spin fields, whatever the assistive technology.
const QKeySequence kToucheFrequence(Qt::ALT | Qt::Key_F);
const QKeySequence kToucheQT(Qt::ALT | Qt::Key_Q);

// The fields column: every field stands at x 312 and is 105 wide.
constexpr int kColonneChamps = 312;
constexpr int kLargeurChamps = 105;

// The labels, in their creation order; the credit and the rights notice get their texts in code.
const LigneEtiquette<TForm1> kEtiquettes[] = {
    {&TForm1::Label1, "Label1", {139, 508, 513, 25}, 19, Gras::Non, Palette::Noir, kCentreEnHaut, nullptr},
    {&TForm1::Label3, "Label3", {636, 456, 139, 25}, 19, Gras::Non, Palette::OliveSombre, kAuCentre, nullptr},
    {&TForm1::Label6, "Label6", {24, 360, 233, 17}, 16, Gras::Oui, QColor(), kAGauche, "Formule de FRIDERICIA"},
    {&TForm1::Label8, "Label8", {24, 384, 209, 25}, 16, Gras::Oui, QColor(), kAGauche, "Formule de HODGES"},
    {&TForm1::Label9, "Label9", {24, 112, 153, 17}, 16, Gras::Non, QColor(), kAGauche, "Nom"},
    {&TForm1::Label10, "Label10", {24, 184, 145, 17}, 16, Gras::Non, QColor(), kAGauche, "Date de l' examen"},
    {&TForm1::Label11, "Label11", {24, 232, 161, 17}, 16, Gras::Non, QColor(), kAGauche, "Fréquence cardiaque"},
    {&TForm1::Label12, "Label12", {24, 256, 113, 17}, 16, Gras::Non, QColor(), kAGauche, "Intervalle RR"},
    {&TForm1::Label14, "Label14", {24, 160, 225, 17}, 16, Gras::Non, QColor(), kAGauche, "Date de naissance"},
    {&TForm1::Label15, "Label15", {24, 456, 169, 17}, 16, Gras::Oui, QColor(), kAGauche, "Formule de SAGIE"},
    {&TForm1::Label16, "Label16", {24, 308, 265, 25}, 16, Gras::Oui, Palette::RougeSombre, kAGauche, "Calcul de l' intervalle QT corrigé "},
    {&TForm1::Label21, "Label21", {256, 384, 41, 17}, 16, Gras::Oui, QColor(), kADroite, "ms"},
    {&TForm1::Label22, "Label22", {256, 408, 41, 17}, 16, Gras::Oui, QColor(), kADroite, "ms"},
    {&TForm1::Label23, "Label23", {256, 112, 41, 17}, 16, Gras::Non, QColor(), kADroite, "mm"},
    {&TForm1::Label24, "Label24", {256, 160, 41, 17}, 16, Gras::Non, QColor(), kADroite, "mm"},
    {&TForm1::Label25, "Label25", {256, 184, 41, 17}, 16, Gras::Non, QColor(), kADroite, "mm"},
    {&TForm1::Label26, "Label26", {232, 232, 65, 17}, 16, Gras::Non, QColor(), kADroite, "bats/min"},
    {&TForm1::Label27, "Label27", {256, 256, 41, 25}, 16, Gras::Non, QColor(), kADroite, "ms"},
    {&TForm1::Label13, "Label13", {24, 136, 209, 17}, 16, Gras::Non, QColor(), kAGauche, "Prénom "},
    {&TForm1::Label29, "Label29", {256, 136, 41, 17}, 16, Gras::Non, QColor(), kADroite, "mm"},
    {&TForm1::Label30, "Label30", {24, 208, 65, 17}, 16, Gras::Non, QColor(), kAGauche, "Sexe"},
    {&TForm1::Label32, "Label32", {24, 280, 217, 17}, 16, Gras::Non, QColor(), kAGauche, "Intervalle QT maximal mesuré "},
    {&TForm1::Label4, "Label4", {232, 456, 65, 17}, 16, Gras::Oui, QColor(), kADroite, "ms"},
    {&TForm1::Label17, "Label17", {248, 280, 49, 25}, 16, Gras::Non, QColor(), kADroite, "ms"},
    {&TForm1::Label28, "Label28", {430, 456, 195, 25}, 19, Gras::Non, Palette::Noir, kAuCentre, "Interprétation ECG"},
    {&TForm1::Label2, "Label2", {24, 408, 233, 17}, 16, Gras::Oui, QColor(), kAGauche, "Formule de KARJALAINEN"},
    {&TForm1::Label5, "Label5", {24, 336, 233, 17}, 16, Gras::Oui, QColor(), kAGauche, "Formule de BAZETT"},
    {&TForm1::Label7, "Label7", {256, 360, 41, 17}, 16, Gras::Oui, QColor(), kADroite, "ms"},
    {&TForm1::Label18, "Label18", {256, 336, 41, 17}, 16, Gras::Oui, QColor(), kADroite, "ms"},
    {&TForm1::Label19, "Label19", {24, 432, 233, 17}, 16, Gras::Oui, QColor(), kAGauche, "Formule de RAUTAHARJU"},
    {&TForm1::Label20, "Label20", {256, 432, 41, 17}, 16, Gras::Oui, QColor(), kADroite, "ms"},
};

struct LigneBouton
{
    TXiButton *TForm1::*membre;
    const char *nom;
    const char *libelle;
    int haut; // the column runs at x 636, one 139 x 33 button every 38 pixels
    QColor enfonce;
};

constexpr int kColonneBoutons = 636;
constexpr QSize kTailleBouton{139, 33};

// Result fields: read-only, reached only with the Tab key.
struct LigneResultat
{
    TFlatEdit *TForm1::*membre;
    const char *nom;
    int haut;
    QColor fond;
};

void ColorerChamp(TFlatEdit *champ, const QColor &fond)
{
    champ->setColorFlat(fond);
    champ->setColorFocused(fond);
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    // The form's own caption (" KORVELIN ( Version 1.0 , " + rights + " )") is never displayed,
    // as the window has no caption bar. Its native title is what the window manager's task bar
    // shows for the program: the application title.
    setWindowTitle(kTitreApplication);
    // 32, 48 and 64 pixels, for screens scaled 100 %, 150 % and 200 %. Decoded as PNG: handed a
    // file name, the icon would have every image-format plugin loaded to probe the file.
    QIcon icone;
    icone.addPixmap(QPixmap::fromImage(TImage::ReadPicture(QString::fromLatin1(Ressources::kIcone))));
    for (const char *dense : Ressources::kIconeDenses)
        icone.addPixmap(QPixmap::fromImage(TImage::ReadPicture(QString::fromLatin1(dense))));
    setWindowIcon(icone);
    // The secondary windows and the dialogs show it too in window lists.
    QGuiApplication::setWindowIcon(icone);
    setFont(PoliceFenetre());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button)); // button face
    setPalette(palette);
    setAutoFillBackground(true);
    InstallerTexteDesMarques();

    CreerComposants();
    NommerPourLecteurEcran();
    setFixedSize(kTailleClient);
    FormCreate();
    RelierEvenements();
}

TForm1::~TForm1() = default;

void TForm1::CreerComposants()
{
    AsUrlLabel2 = new TAsUrlLabel(this);
    AsUrlLabel2->setObjectName(QStringLiteral("AsUrlLabel2"));

    // Labels, link labels and the picture are drawn on the window's surface,
    // beneath every windowed component: they are lowered once all exist.
    QList<QWidget *> surface{AsUrlLabel2};
    for (const LigneEtiquette<TForm1> &ligne : kEtiquettes) {
        surface << CreerEtiquette(this, ligne, Avances::Libres);
        if (ligne.membre == &TForm1::Label1) {
            AsUrlLabel1 = new TAsUrlLabel(this);
            AsUrlLabel1->setObjectName(QStringLiteral("AsUrlLabel1"));
            surface << AsUrlLabel1;
        }
    }
    Label1->setText(kCredit);
    Label3->setText(kNoticeDroits);

    const auto configurerLien = [](TAsUrlLabel *lien, const QRect &cadre, const QString &adresse,
                                   const QColor &couleur, const QColor &couleurSurvol,
                                   Qt::Alignment alignement) {
        lien->setGeometry(cadre);
        const QFont police = ArialPixels(19);
        QFont survol = police;
        survol.setUnderline(true);
        lien->setCaption(adresse);
        lien->setHoverCaption(adresse);
        lien->setUrl(QStringLiteral("mailto:") + adresse);
        lien->setFont(police);
        lien->setFontColor(couleur);
        lien->setHoverFont(survol);
        lien->setHoverFontColor(couleurSurvol);
        lien->setAlignment(alignement);
        lien->setHoverAlignment(alignement);
        lien->setLayout(TTextLayout::tlCenter);
        lien->setHoverLayout(TTextLayout::tlCenter);
    };
    configurerLien(AsUrlLabel1, {273, 528, 245, 25}, kAdresseContact, Palette::Bordeaux, Palette::Bordeaux, Qt::AlignHCenter);
    // Below the client area: never seen, never clicked.
    configurerLien(AsUrlLabel2, {204, 576, 191, 25}, kAdresseContact, Palette::JauneTresClair, Palette::JauneClair, Qt::AlignLeft);

    GradPan2 = new TGradPan(this);
    GradPan2->setObjectName(QStringLiteral("GradPan2"));
    GradPan2->setGeometry(0, 492, 793, 10);
    GradPan2->setBackGroundEffect(TBackGroundEffect::bdVertIn);
    GradPan2->setColorStart(Palette::Blanc);
    GradPan2->setColorEnd(Palette::Bleu);

    WavePanel1 = new TWavePanel(GradPan2->ClientArea());
    WavePanel1->setObjectName(QStringLiteral("WavePanel1"));
    WavePanel1->setGeometry(-3, -11, 792, 17);
    WavePanel1->setCaption(QStringLiteral("WavePanel1"));

    GradPan3 = new TGradPan(this);
    GradPan3->setObjectName(QStringLiteral("GradPan3"));
    GradPan3->setGeometry(692, 108, 25, 343);
    GradPan3->setBackGroundEffect(TBackGroundEffect::bdHorzIn);
    GradPan3->setColorStart(Palette::Blanc);
    GradPan3->setColorEnd(Palette::OliveFonce);

    const auto creerBouton = [this](const LigneBouton &ligne) {
        auto *bouton = new TXiButton(this);
        bouton->setObjectName(QString::fromLatin1(ligne.nom));
        bouton->setGeometry(QRect(QPoint(kColonneBoutons, ligne.haut), kTailleBouton));
        bouton->setCaption(QString::fromUtf8(ligne.libelle));
        bouton->setFont(ArialPixels(16));
        bouton->setColorDown(ligne.enfonce);
        this->*(ligne.membre) = bouton;
    };
    creerBouton({&TForm1::XiButton5, "XiButton5", "Valider", 168, Palette::RoseEnfonce});
    creerBouton({&TForm1::XiButton2, "XiButton2", "Annuler", 206, Palette::RougeEnfonce});
    creerBouton({&TForm1::XiButton3, "XiButton3", "Quitter", 358, Palette::RougeEnfonce});

    const auto creerResultat = [this](const LigneResultat &ligne) {
        auto *champ = new TFlatEdit(this);
        champ->setObjectName(QString::fromLatin1(ligne.nom));
        champ->setGeometry(kColonneChamps, ligne.haut, kLargeurChamps, 19);
        champ->setReadOnly(true);
        champ->setCursor(Qt::ArrowCursor);
        champ->setDragOnPress(true);
        ColorerChamp(champ, ligne.fond);
        this->*(ligne.membre) = champ;
    };
    creerResultat({&TForm1::EDITINTERVALLE, "EDITINTERVALLE", 256, Palette::Blanc});
    creerResultat({&TForm1::EDITKARJALAINEN, "EDITKARJALAINEN", 408, Palette::Blanc});
    creerResultat({&TForm1::EDITSAGIE, "EDITSAGIE", 456, Palette::Blanc});

    QFont policeIdentite = PoliceFenetre();
    const auto creerIdentite = [&](TFlatEdit *champ, const char *nom, int haut) {
        champ->setObjectName(QString::fromLatin1(nom));
        champ->setGeometry(kColonneChamps, haut, kLargeurChamps, 19);
        champ->setFont(policeIdentite);
        ColorerChamp(champ, Palette::Blanc);
        QPalette palette = champ->palette();
        palette.setColor(QPalette::Text, Palette::Noir);
        champ->setPalette(palette);
    };
    EditNOM = new TFlatEdit(this);
    creerIdentite(EditNOM, "EditNOM", 110);
    EditNOM->setCharCase(TCharCase::ecUpperCase);
    EditNOM->setText(QStringLiteral("INTERVALLE"));

    EditPRENOM = new TFlatEdit(this);
    creerIdentite(EditPRENOM, "EditPRENOM", 134);
    EditPRENOM->setText(QStringLiteral("Lorvane"));

    const auto creerDate = [&](const char *nom, int haut) {
        auto *champ = new TFlatMaskEdit(this);
        creerIdentite(champ, nom, haut);
        champ->setDateSeparator(Reglages().SeparateurDate);
        champ->setEditMask(kMasqueDate);
        champ->setMaxLength(10);
        return champ;
    };
    EditNAISSANCE = creerDate("EditNAISSANCE", 158);
    EditEXAMEN = creerDate("EditEXAMEN", 183);
    EditEXAMEN->setReadOnly(true);
    EditEXAMEN->setCursor(Qt::ArrowCursor);
    EditEXAMEN->setDragOnPress(true);

    const auto creerSpin = [this](const char *nom, int haut, int min, int max, int pas, int valeur) {
        auto *spin = new TFlatSpinEditInteger(this);
        spin->setObjectName(QString::fromLatin1(nom));
        spin->setGeometry(kColonneChamps, haut, kLargeurChamps, 20);
        spin->setMinValue(min);
        spin->setMaxValue(max);
        spin->setIncrement(pas);
        spin->setEditorEnabled(false);
        spin->setText(QString::number(valeur));
        spin->setColorFlat(Palette::JaunePale);
        spin->setColorFocused(Palette::JaunePale);
        spin->setCursor(Qt::ArrowCursor);
        spin->setDragOnPress(true);
        spin->setTabStop(false);
        return spin;
    };
    EDITFREQUENCE = creerSpin("EDITFREQUENCE", 230, 10, 500, 1, 65);
    EDITMAXIMAL = creerSpin("EDITMAXIMAL", 280, 50, 1000, 10, 400);

    creerResultat({&TForm1::EDITFRIDERICIA, "EDITFRIDERICIA", 360, Palette::JaunePale});

    GradPan1 = new TGradPan(this);
    GradPan1->setObjectName(QStringLiteral("GradPan1"));
    GradPan1->setGeometry(-29, -8, 849, 105);
    GradPan1->setBackGroundEffect(TBackGroundEffect::bdVertIn);
    GradPan1->setColorStart(Palette::JauneClair);
    GradPan1->setColorEnd(Palette::OliveFonce);

    Image1 = new TImage(GradPan1->ClientArea());
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->move(190, 10);
    Image1->setAutoSize(true);
    Image1->setTransparent(true);
    Image1->setPicture(TImage::ReadPicture(QString::fromLatin1(Ressources::kBanniere)));
    Image1->setDenserPictureFiles(Ressources::FichiersDenses(Ressources::kBanniereDenses));

    Chart1 = new TChart(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setGeometry(430, 104, 195, 353);
    BarSeries1 = Chart1->AddSeries();
    BarSeries1->setObjectName(QStringLiteral("BarSeries1"));
    ConfigurerGraphique(*Chart1, GenreGraphique::Principal);

    creerResultat({&TForm1::EDITHODGES, "EDITHODGES", 384, Palette::Blanc});
    creerResultat({&TForm1::EDITBAZETT, "EDITBAZETT", 336, Palette::Blanc});
    creerBouton({&TForm1::XiButton1, "XiButton1", "Imprimer", 244, Palette::RoseEnfonce});
    creerBouton({&TForm1::XiButton6, "XiButton6", "Formules", 282, Palette::RoseEnfonce});
    creerResultat({&TForm1::EDITRAUTAHARJU, "EDITRAUTAHARJU", 432, Palette::Blanc});
    creerBouton({&TForm1::XiButton7, "XiButton7", "A propos", 320, Palette::RougeEnfonce});

    // Never seen on screen: the six values for the printed report.
    Chart2 = new TChart(this);
    Chart2->setObjectName(QStringLiteral("Chart2"));
    Chart2->setGeometry(739, 528, 562, 193);
    BarSeries2 = Chart2->AddSeries();
    BarSeries2->setObjectName(QStringLiteral("BarSeries2"));
    ConfigurerGraphique(*Chart2, GenreGraphique::Cache);
    Chart2->setVisible(false);

    COMBOSEX = new TFlatComboBox(this);
    COMBOSEX->setObjectName(QStringLiteral("COMBOSEX"));
    COMBOSEX->setGeometry(kColonneChamps, 207, kLargeurChamps, 19);
    COMBOSEX->addItems({QStringLiteral("Masculin"), QStringLiteral("F\u00e9minin")});
    COMBOSEX->setItemIndex(-1);
    COMBOSEX->setItemHeight(13);
    COMBOSEX->setColor(Palette::JaunePale);
    COMBOSEX->setCursor(Qt::ArrowCursor);

    Titlebar1 = new TTitlebar(this);
    Titlebar1->setObjectName(QStringLiteral("Titlebar1"));
    XPThemeAPI1 = new TXPThemeAPI(this);
    XPThemeAPI1->setObjectName(QStringLiteral("XPThemeAPI1"));
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));

    for (auto it = surface.crbegin(); it != surface.crend(); ++it)
        (*it)->lower();

    // Panels, charts, link labels and the two spin fields take no focus; the
    // others follow the window's tab cycle.
    for (QWidget *sansArret : std::initializer_list<QWidget *>{GradPan1, GradPan2, GradPan3, WavePanel1,
                                                              Chart1, Chart2, AsUrlLabel1, AsUrlLabel2})
        sansArret->setFocusPolicy(Qt::NoFocus);
    const QWidget *cycle[] = {XiButton5, XiButton2, XiButton3, EDITINTERVALLE, EDITKARJALAINEN, EDITSAGIE,
                              EditNOM, EditPRENOM, EditNAISSANCE, EditEXAMEN, EDITFRIDERICIA, EDITHODGES,
                              EDITBAZETT, XiButton1, XiButton6, EDITRAUTAHARJU, XiButton7, COMBOSEX};
    for (std::size_t i = 0; i + 1 < std::size(cycle); ++i)
        QWidget::setTabOrder(const_cast<QWidget *>(cycle[i]), const_cast<QWidget *>(cycle[i + 1]));

    // A user who cannot use a mouse has no other way to set the heart rate and the QT: while an
    // assistive technology is active the two spin fields join the cycle right after Valider, and
    // Alt+F and Alt+Q put the focus on them for everyone. A mouse user never sees a difference.
    QuandAccessibiliteActive(this, [this] {
        EDITFREQUENCE->setTabStop(true);
        EDITMAXIMAL->setTabStop(true);
        // Qt orders only widgets that take the focus.
        QWidget::setTabOrder(XiButton5, EDITFREQUENCE->editor());
        QWidget::setTabOrder(EDITFREQUENCE->editor(), EDITMAXIMAL->editor());
        QWidget::setTabOrder(EDITMAXIMAL->editor(), XiButton2);
    });
    for (auto [spin, touches] : {std::pair{EDITFREQUENCE, kToucheFrequence}, std::pair{EDITMAXIMAL, kToucheQT}}) {
        auto *raccourci = new QShortcut(touches, this);
        connect(raccourci, &QShortcut::activated, spin, [spin] { spin->editor()->setFocus(Qt::ShortcutFocusReason); });
        RaccourciLu(spin, touches);
    }
}

void TForm1::NommerPourLecteurEcran()
{
    // A field is named by its caption and, for a measured or computed value, the unit beside it.
    // The identity rows' unit text "mm" is the unit of no name and no date: it is left out.
    const auto nommer = [](QWidget *champ, QLabel *legende, QLabel *unite) {
        legende->setBuddy(champ); // the caption is the field's label relation too
        QString nom = legende->text().trimmed();
        if (unite) {
            nom += QStringLiteral(", ") + unite->text().trimmed();
            // A screen reader speaks a field by its label: a spin field's value carries the
            // unit, a text field's label is named with it.
            if (qobject_cast<TFlatSpinEditInteger *>(champ))
                UniteLue(champ, unite);
            else
                NommerPourAccessibilite(legende, nom);
        }
        NommerPourAccessibilite(champ, nom);
    };
    nommer(EditNOM, Label9, nullptr);
    nommer(EditPRENOM, Label13, nullptr);
    nommer(EDITFREQUENCE, Label11, Label26);
    nommer(EDITINTERVALLE, Label12, Label27);
    nommer(EDITMAXIMAL, Label32, Label17);
    nommer(EDITBAZETT, Label5, Label18);
    nommer(EDITFRIDERICIA, Label6, Label7);
    nommer(EDITHODGES, Label8, Label21);
    nommer(EDITKARJALAINEN, Label2, Label22);
    nommer(EDITRAUTAHARJU, Label19, Label20);
    nommer(EDITSAGIE, Label15, Label4);
    // On Linux desktops a combo box is named by its current item, the sex; "Sexe" is its label.
    Label30->setBuddy(COMBOSEX);

    // The date mask takes the day, the month and the year in this order.
    const QString formeDate = QStringLiteral("jj%1mm%1aaaa").arg(Reglages().SeparateurDate);
    Label14->setBuddy(EditNAISSANCE);
    NommerPourAccessibilite(EditNAISSANCE, Label14->text().trimmed(), formeDate);
    Label10->setBuddy(EditEXAMEN);
    NommerPourAccessibilite(EditEXAMEN, Label10->text().trimmed(), formeDate);

    NommerPourAccessibilite(Chart1, Label28->text());
    NommerPourAccessibilite(Image1, kNomProduit);
}

void TForm1::RelierEvenements()
{
    // Attached after the stored values are in place, so creation raises nothing.
    connect(XiButton5, &TXiButton::clicked, this, Gestionnaire(this, &TForm1::XiButton5Click));
    connect(XiButton2, &TXiButton::clicked, this, Gestionnaire(this, &TForm1::XiButton2Click));
    connect(XiButton1, &TXiButton::clicked, this, Gestionnaire(this, &TForm1::XiButton1Click));
    connect(XiButton6, &TXiButton::clicked, this, Gestionnaire(this, &TForm1::XiButton6Click));
    connect(XiButton7, &TXiButton::clicked, this, Gestionnaire(this, &TForm1::XiButton4Click));
    connect(XiButton3, &TXiButton::clicked, this, Gestionnaire(this, &TForm1::XiButton3Click));
    connect(EDITFREQUENCE, &TFlatSpinEditInteger::changed, this, Gestionnaire(this, &TForm1::EDITFREQUENCEChange));
    connect(COMBOSEX, &TFlatComboBox::changed, this, Gestionnaire(this, &TForm1::XiButton5Click));
    connect(PopupMenu1, &TPopupMenu::OnPopup, this, Gestionnaire(this, &TForm1::XiButton3Click));
    connect(EditNAISSANCE, &TFlatMaskEdit::erreurSaisie, this,
            Gestionnaire([](const QString &message) { AfficherErreur(message); }));
    // After the handlers: a screen reader is told the class and the Fridericia value they give.
    connect(XiButton5, &TXiButton::clicked, this, &TForm1::AnnoncerResultat);
    connect(XiButton2, &TXiButton::clicked, this, &TForm1::AnnoncerResultat);
    connect(COMBOSEX, &TFlatComboBox::changed, this, &TForm1::AnnoncerResultat);
}

void TForm1::setVisible(bool visible)
{
    // Centred before the first showing creates the native window, so that it is created in place.
    if (visible && !m_dejaMontree && !isVisible())
        CentrerSurEcran(*this);
    QWidget::setVisible(visible);
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    if (!m_dejaMontree) {
        m_dejaMontree = true;
        XiButton5->setFocus(Qt::OtherFocusReason);
    }
    ExecuterGestionnaire([this] { XiButton5Click(); });
}

void TForm1::contextMenuEvent(QContextMenuEvent *event)
{
    PopupMenu1->Popup(event->globalPos());
}

void TForm1::FormCreate()
{
    EditNAISSANCE->setText(QStringLiteral("14/04/1974"));
    EditEXAMEN->setText(TexteDateChamp(QDate::currentDate()));
    COMBOSEX->setItemIndex(0);
    WavePanel1->setCaption(QString());
}

void TForm1::XiButton5Click()
{
    ::ResultatsQT &r = ResultatsQT;
    const int frequence = EntierDuTexte(EDITFREQUENCE->Text());
    // Each field is written as soon as its value is stored; the QT field is read once RR is written.
    CalculerQTc(
        r, frequence, [this] { return EntierDuTexte(EDITMAXIMAL->Text()); },
        [this](ValeurQT quoi, double valeur) { ChampDe(quoi)->setText(TexteValeur(valeur)); });

    RemplirSixBarres(*BarSeries2, &r);

    if (const auto classe = ClasserQT(r.QTcFridericia, COMBOSEX->Text().toStdString())) {
        SetTitleLine(*Chart1, QString::fromUtf8(TitreClasse(*classe)));
        r.CouleurCorrige = CouleurClasse(*classe);
    }

    ClearBars(*BarSeries1);
    AddBar(*BarSeries1, r.QTMesure, QStringLiteral("MESURE"), kOlive);
    AddBar(*BarSeries1, r.QTcFridericia, QStringLiteral("CORRIGE"), r.CouleurCorrige);
}

TFlatEdit *TForm1::ChampDe(ValeurQT quoi) const
{
    switch (quoi) {
    case ValeurQT::IntervalleRR:
        return EDITINTERVALLE;
    case ValeurQT::Bazett:
        return EDITBAZETT;
    case ValeurQT::Fridericia:
        return EDITFRIDERICIA;
    case ValeurQT::Hodges:
        return EDITHODGES;
    case ValeurQT::Karjalainen:
        return EDITKARJALAINEN;
    case ValeurQT::Rautaharju:
        return EDITRAUTAHARJU;
    case ValeurQT::Sagie:
        return EDITSAGIE;
    }
    return nullptr;
}

QString TForm1::TexteResultat() const
{
    // The chart's title line is the class; the Fridericia value as its bar's mark shows it.
    const QString classe = Chart1->Title().Text.join(u' ').trimmed();
    if (classe.isEmpty() || EDITFRIDERICIA->Text().isEmpty())
        return QStringLiteral("Aucun r\u00e9sultat");
    return classe + QStringLiteral(" ; FRIDERICIA ")
           + TChart::MarkText(ResultatsQT.QTcFridericia, BarSeries1->ValueFormat()) + QStringLiteral(" ms");
}

void TForm1::AnnoncerResultat()
{
    QString message = TexteResultat();
    if (sender() == COMBOSEX)
        message = COMBOSEX->Text() + QStringLiteral(" ; ") + message;
    AnnoncerMessage(this, message);
}

void TForm1::EDITFREQUENCEChange()
{
    // The unrounded extended quotient, not stored.
    EDITINTERVALLE->setText(TexteValeur(IntervalleRR(EntierDuTexte(EDITFREQUENCE->Text()))));
}

void TForm1::XiButton2Click()
{
    EditNAISSANCE->setText(QString(10, u' '));
    EditNOM->setText(QString());
    EditPRENOM->setText(QString());
    EDITFREQUENCE->setText(QStringLiteral("60"));
    EDITINTERVALLE->setText(QStringLiteral("1000"));
    COMBOSEX->setItemIndex(0);
    EDITMAXIMAL->setText(QStringLiteral("390"));
    for (TFlatEdit *champ : {EDITBAZETT, EDITFRIDERICIA, EDITHODGES, EDITKARJALAINEN, EDITRAUTAHARJU, EDITSAGIE})
        champ->setText(QString());

    ::ResultatsQT &r = ResultatsQT;
    r.QTcBazett = r.QTcFridericia = r.QTcHodges = r.QTcKarjalainen = r.QTcRautaharju = r.QTcSagie = 0;

    SetTitleLine(*Chart1, QString());
    ClearBars(*BarSeries1);
    AddBar(*BarSeries1, 0, QStringLiteral("MESURE"), kOlive);
    AddBar(*BarSeries1, 0, QStringLiteral("CORRIGE"), r.CouleurCorrige);

    SetTitleLine(*Chart2, QString());
    RemplirSixBarres(*BarSeries2, nullptr);

    if (FormuleForm)
        RemplirSixBarres(*FormuleForm->BarSeries1, nullptr);
}

void TForm1::XiButton3Click()
{
    if (!DemanderConfirmation(kQuestionQuitter))
        return;
    emit Terminaison();
    QCoreApplication::quit();
}

void TForm1::XiButton6Click()
{
    RemplirSixBarres(*FormuleForm->BarSeries1, &ResultatsQT);
    FormuleForm->exec();
}

void TForm1::XiButton4Click()
{
    ProposForm->exec();
}

void TForm1::Image7Click()
{
    XiButton4Click();
}
