#include "FicheSecondaire.h"

#include "Ecran.h"
#include "TPopupMenu.h"
#include "TTitlebar.h"

#include <QContextMenuEvent>
#include <QShowEvent>

TFicheSecondaire::TFicheSecondaire(const QString &nom, const QString &texte, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(nom);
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
    connect(PopupMenu1, &TPopupMenu::OnPopup, this, &TFicheSecondaire::PopupMenu1Popup);
}

void TFicheSecondaire::PopupMenu1Popup()
{
    reject();
}

void TFicheSecondaire::Button1Click()
{
    PopupMenu1Popup();
}

void TFicheSecondaire::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous() || m_placee)
        return;
    m_placee = true;
    CentrerSurEcran(*this);
}

void TFicheSecondaire::contextMenuEvent(QContextMenuEvent *event)
{
    // Labels, links, charts and panels pass a right-click on to the window.
    PopupMenu1->Popup(event->globalPos());
    event->accept();
}
