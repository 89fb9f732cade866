/*
 * Owns a parentless QMenu; OnPopup handlers run first, so they can still fill it.
 */
#include "TPopupMenu.h"

#include <QMenu>

TPopupMenu::TPopupMenu(QObject *parent)
    : QObject(parent)
    , m_menu(new QMenu)
{
}

TPopupMenu::~TPopupMenu()
{
    delete m_menu;
}

void TPopupMenu::Popup(const QPoint &position)
{
    emit OnPopup();
    if (!m_menu->isEmpty())
        m_menu->popup(position);
}
