#include "Ecran.h"

#include "CadreFenetre.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void CentrerSurEcran(QWidget &fenetre)
{
    const QScreen *ecran = fenetre.screen() ? fenetre.screen() : QGuiApplication::primaryScreen();
    if (!ecran)
        return;
    // Once the window manager has framed the window Qt knows the frame; before that it is asked.
    QMargins marges;
    if (fenetre.testAttribute(Qt::WA_Mapped))
        marges = QMargins(fenetre.geometry().left() - fenetre.frameGeometry().left(),
                          fenetre.geometry().top() - fenetre.frameGeometry().top(),
                          fenetre.frameGeometry().right() - fenetre.geometry().right(),
                          fenetre.frameGeometry().bottom() - fenetre.geometry().bottom());
    else
        marges = CadreFenetre::MargesPrevues(fenetre).value_or(QMargins());
    QRect cadre(QPoint(0, 0), fenetre.size().grownBy(marges));
    cadre.moveCenter(ecran->availableGeometry().center());
    // The client area is placed explicitly: an explicit place also keeps a dialog from centring
    // itself again at its next showing.
    fenetre.setGeometry(QRect(cadre.topLeft() + QPoint(marges.left(), marges.top()), fenetre.size()));
}
