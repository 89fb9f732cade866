#include "Application.h"

#include "Dialogues.h"
#include "TextesValeurs.h"

#include <QFont>

#include <exception>

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("korvelin"));
    setApplicationDisplayName(kTitreApplication);
    setApplicationVersion(QStringLiteral("1.0"));
    // The main window's font is a Windows bitmap font; Liberation Sans has the
    // metrics of Arial, which is closest in width.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    RelireReglagesRegionaux();
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &erreur) {
        AfficherErreur(erreur);
    } catch (...) {
        AfficherErreur(QStringLiteral("Erreur inconnue"));
    }
    return true;
}

bool TApplication::event(QEvent *event)
{
    if (event->type() == QEvent::LocaleChange)
        RelireReglagesRegionaux();
    return QApplication::event(event);
}
