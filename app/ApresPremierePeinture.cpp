/*
 * A paint of the window queues executer through a zero timer, while an input event calls it
 * directly from the application-wide filter, ahead of the event's receiver.
 */
#include "ApresPremierePeinture.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

ApresPremierePeinture::ApresPremierePeinture(QWidget *fenetre, std::function<void()> action)
    : QObject(fenetre)
    , m_action(std::move(action))
{
    fenetre->installEventFilter(this);
    qApp->installEventFilter(this);
}

bool ApresPremierePeinture::eventFilter(QObject *objet, QEvent *evenement)
{
    if (evenement->type() == QEvent::Paint && objet == parent() && !m_prevu) {
        m_prevu = true;
        QTimer::singleShot(0, this, &ApresPremierePeinture::executer);
    } else if (evenement->isInputEvent()) {
        executer();
    }
    return false;
}

void ApresPremierePeinture::executer()
{
    if (m_fait)
        return;
    // Set before the action, so that a timer still queued after an input event, or events the
    // action itself processes, cannot run it twice.
    m_fait = true;
    qApp->removeEventFilter(this);
    parent()->removeEventFilter(this);
    m_action();
    deleteLater();
}
