/*
 * Lets a test act on a dialog while exec() holds the test's own thread: a timer polls from the
 * dialog's event loop and runs the callback once a suitable modal widget is visible. The helpers
 * that wait for the next modal widget all go through that one poll, so they must be armed before
 * the call that opens the dialog. Key presses, clicks and context-menu requests are delivered
 * inside Qt, without passing through the window system.
 */
#include "Support.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace Support {

void ReglagesRegionauxFrancais()
{
    for (const char *variable : {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LANGUAGE"})
        qunsetenv(variable);
    qputenv("LANG", "fr_FR.UTF-8");
}

void SurProchainModal(std::function<void(QWidget *)> action, int delaiMs)
{
    SurProchainModalSi([](QWidget *) { return true; }, std::move(action), delaiMs);
}

void SurProchainModalSi(std::function<bool(QWidget *)> accepte, std::function<void(QWidget *)> action,
                        int delaiMs)
{
    auto *minuterie = new QTimer(qApp);
    // The lambda copies its captures, so the clock lives on the heap for every tick to read the
    // same one; the last tick deletes it.
    auto *horloge = new QElapsedTimer;
    horloge->start();
    minuterie->setInterval(10);
    QObject::connect(minuterie, &QTimer::timeout, minuterie, [=]() {
        QWidget *modal = QApplication::activeModalWidget();
        const bool trouve = modal && modal->isVisible() && accepte(modal);
        if (!trouve && horloge->elapsed() <= delaiMs)
            return;
        // Stopped before the action, which may run an event loop of its own: another tick in there
        // would read the deleted clock and could run the action again.
        minuterie->stop();
        minuterie->deleteLater();
        delete horloge;
        if (trouve)
            action(modal);
        else
            qWarning("Support::SurProchainModal: no modal widget appeared");
    });
    minuterie->start();
}

bool CliquerBouton(QWidget *modal, const QString &libelle)
{
    for (QPushButton *bouton : modal->findChildren<QPushButton *>())
        if (bouton->text() == libelle) {
            bouton->click();
            return true;
        }
    qWarning("Support::CliquerBouton: no button %s", qPrintable(libelle));
    return false;
}

void RepondreAuProchainModal(const QString &libelle, int delaiMs)
{
    SurProchainModal([libelle](QWidget *modal) { CliquerBouton(modal, libelle); }, delaiMs);
}

ArriveeDeTouche::ArriveeDeTouche(int touche)
    : m_touche(touche)
{
    qApp->installEventFilter(this);
}

bool ArriveeDeTouche::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == m_touche)
        arrivee = true;
    // False lets the event go on to its widget, so the filter only observes.
    return false;
}

void TaperDansProchainModal(int touche)
{
    SurProchainModal([touche](QWidget *modal) {
        QTest::keyClick(modal, static_cast<Qt::Key>(touche));
    });
}

void ClicDroit(QWidget *cible)
{
    const QPoint point(cible->width() / 2, cible->height() / 2);
    QContextMenuEvent evenement(QContextMenuEvent::Mouse, point, cible->mapToGlobal(point));
    QApplication::sendEvent(cible, &evenement);
}

Ouverture OuvrirModal(QDialog &fenetre, const std::function<void()> &action)
{
    Ouverture ouverture;
    SurProchainModal([&](QWidget *modal) {
        ouverture.modal = modal;
        ouverture.position = fenetre.pos();
        action();
        // An action that left the dialog open would keep exec() from returning; ending it with 42
        // lets the caller tell this from Rejected, which is 0.
        if (fenetre.isVisible())
            fenetre.done(kLaisseeOuverte);
    });
    ouverture.resultat = fenetre.exec();
    return ouverture;
}

} // namespace Support
