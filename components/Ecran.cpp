#include "Ecran.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void CentrerSurEcran(QWidget &fenetre)
{
    const QScreen *ecran = fenetre.screen() ? fenetre.screen() : QGuiApplication::primaryScreen();
    if (!ecran)
        return;
    QRect cadre = fenetre.frameGeometry();
    cadre.moveCenter(ecran->availableGeometry().center());
    // An explicit move also keeps a dialog from centring itself again at its next showing.
    fenetre.move(cadre.topLeft());
}
