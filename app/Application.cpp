#include "Application.h"

#include "Accessibilite.h"
#include "PaletteLisible.h"

#include "Dialogues.h"
#include "Gestionnaire.h"
#include "ImagesDecodees.h"
#include "TImage.h"
#include "TextesValeurs.h"

#include <QFont>
#include <QLibraryInfo>

#include <exception>

namespace {

// The start-up pictures were decoded when the program was built: their pixels are drawn from
// the program's data, where they stay, without a copy.
void InstallerImagesDecodees()
{
    for (std::size_t i = 0; i < Ressources::kNombreImagesDecodees; ++i) {
        const Ressources::ImageDecodee &d = Ressources::kImagesDecodees[i];
        QImage image(d.pixels, d.largeur, d.hauteur, d.octetsParLigne, QImage::Format(d.format));
        image.setDotsPerMeterX(d.pointsParMetreX);
        image.setDotsPerMeterY(d.pointsParMetreY);
        image.setDevicePixelRatio(d.densite);
        TImage::AddDecodedPicture(QString::fromLatin1(d.chemin), image);
    }
}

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
    // The main window's font is a Windows bitmap font; Liberation Sans has the
    // metrics of Arial, which is closest in width.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    RelireReglagesRegionaux();
    InstallerImagesDecodees();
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
