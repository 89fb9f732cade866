#include "FicheSecondaire.h"

#include "Accessibilite.h"
#include "Ecran.h"
#include "Gestionnaire.h"
#include "Palette.h"
#include "Ressources.h"
#include "TGradPan.h"
#include "TImage.h"
#include "TPopupMenu.h"
#include "TTitlebar.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QTimer>

namespace {

const QString kConsigneFermeture = QStringLiteral("Pour fermer la fen\u00eatre : touche Menu ou clic droit");
constexpr int kDelaiAvantConsigne = 500; // ms: Orca speaks the window and its focus first

} // namespace

TFicheSecondaire::TFicheSecondaire(const QString &nom, const QString &texte, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(nom);
    // The title that window lists and task bars show (no caption bar draws it), with the
    // program's icon, which the main window gives the application.
    setWindowTitle(texte);
    setModal(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button)); // button face
    setPalette(palette);
    setAutoFillBackground(true);
}

TFicheSecondaire::~TFicheSecondaire() = default;

void TFicheSecondaire::TerminerCreation(const QSize &tailleClient)
{
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    setFixedSize(tailleClient);
    Titlebar1 = new TTitlebar(this);
    Titlebar1->setObjectName(QStringLiteral("Titlebar1"));
    Titlebar2 = new TTitlebar(this);
    Titlebar2->setObjectName(QStringLiteral("Titlebar2"));
    connect(PopupMenu1, &TPopupMenu::OnPopup, this, Gestionnaire(this, &TFicheSecondaire::PopupMenu1Popup));
}

TGradPan *TFicheSecondaire::CreerPanneau(const QString &nom, const QRect &cadre)
{
    auto *panneau = new TGradPan(this);
    panneau->setObjectName(nom);
    panneau->setGeometry(cadre);
    panneau->setBackGroundEffect(TBackGroundEffect::bdVertIn);
    panneau->setColorStart(Palette::JauneClair); // both side edges
    panneau->setColorEnd(Palette::OliveFonce);   // the middle
    return panneau;
}

TImage *TFicheSecondaire::CreerLogo(TGradPan *banniere, const QPoint &place)
{
    auto *logo = new TImage(banniere->ClientArea());
    logo->setObjectName(QStringLiteral("Image1"));
    logo->move(place);
    logo->setAutoSize(true);
    logo->setTransparent(true); // black, the bottom-left pixel's colour, lets the gradient through
    logo->setPicture(TImage::ReadPicture(QString::fromLatin1(Ressources::kLogo)));
    logo->setDenserPictureFiles(Ressources::FichiersDenses(Ressources::kLogoDenses));
    NommerPourAccessibilite(logo, QStringLiteral("KORVELIN")); // what the logo spells
    return logo;
}

void TFicheSecondaire::PopupMenu1Popup()
{
    reject();
}

void TFicheSecondaire::Button1Click()
{
    PopupMenu1Popup();
}

void TFicheSecondaire::setVisible(bool visible)
{
    // Placed before the first showing creates the native window; later showings keep the place.
    if (visible && !m_placee) {
        m_placee = true;
        CentrerSurEcran(*this);
    }
    QDialog::setVisible(visible);
}

QString TFicheSecondaire::Consigne() const
{
    const QString lu = TexteLu();
    return lu.isEmpty() ? kConsigneFermeture : lu + QStringLiteral(" ; ") + kConsigneFermeture;
}

void TFicheSecondaire::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The window closes by the Menu key or a right-click only: a screen reader says so as it opens,
    // once it has presented the window itself.
    if (!event->spontaneous() && AnnoncesEcoutees())
        QTimer::singleShot(kDelaiAvantConsigne, this, [this] {
            if (isVisible())
                AnnoncerMessage(this, Consigne());
        });
}

void TFicheSecondaire::keyPressEvent(QKeyEvent *event)
{
    // The window has no keys of its own for closing: only the right-click closes it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFicheSecondaire::contextMenuEvent(QContextMenuEvent *event)
{
    // Labels, links, charts and panels pass a right-click on to the window.
    PopupMenu1->Popup(event->globalPos());
    event->accept();
}
