#include "Application.h"

#include "Accessibilite.h"
#include "PaletteLisible.h"

#include "Dialogues.h"
#include "Gestionnaire.h"
#include "Polices.h"
#include "TextesValeurs.h"

#include <QLibraryInfo>

#include <exception>

namespace {

} // namespace

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("korvelin"));
    // No display name: Qt would append it to every window title (" — KORVELIN 1.0"); the
    // windows carry the titles the program gives them.
    setApplicationVersion(QStringLiteral("1.0"));
    // The interface is French whatever the regional settings. Only the widgets'
    // catalogue is read, not the larger qt_fr that pulls in every Qt module's.
    if (m_traductionQt.load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&m_traductionQt);
    InstallerSubstitutionPolices();
    RelireReglagesRegionaux();
    // Every handler's error is stopped at its edge and shown in the error box there.
    DefinirRapportErreur([](const std::exception &erreur) { AfficherErreur(erreur); });
    InstallerAccessibilite();
    AppliquerPaletteLisible();
}

void TApplication::AppliquerPaletteLisible()
{
    // Under a scheme that would leave texts unreadable on the windows' fixed colours (a dark one),
    // the windows keep a light palette instead of the scheme's window text.
    const QPalette lisible = PaletteLisible(palette());
    if (lisible != palette())
        setPalette(lisible);
}

// The last guard: handlers stop their errors themselves (Gestionnaire.h); an error that
// still reaches this point came through Qt's dispatch, which does not expect it.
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
    // The desktop's scheme changed while the program runs.
    if (event->type() == QEvent::ApplicationPaletteChange)
        AppliquerPaletteLisible();
    return QApplication::event(event);
}
