#include "Polices.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QStringList>
#ifdef Q_OS_WIN
#include <QDir>
#include <QLibraryInfo>
#endif

#include <algorithm>

namespace {

const QString kFenetre = QStringLiteral("MS Sans Serif");
// Liberation Sans has the metrics of Arial, which is closest in width to the window's font.
const QString kRemplacante = QStringLiteral("Liberation Sans");

// Whether the font database holds the family itself, under its own name, not an alias of it.
bool FamilleInstallee(const QString &famille)
{
    const QStringList familles = QFontDatabase::families();
    return std::any_of(familles.cbegin(), familles.cend(), [&famille](const QString &f) {
        // "Name [Foundry]" when several foundries make it.
        return f.compare(famille, Qt::CaseInsensitive) == 0
               || (f.startsWith(famille, Qt::CaseInsensitive) && f.mid(famille.size()).startsWith(u" ["));
    });
}

#ifdef Q_OS_WIN
// Windows has no font configuration that names a stand-in for a missing family: where Arial is
// missing (Qt's offscreen plugin sees only the fonts shipped with the program), Liberation Sans,
// of the same metrics, stands in for it. A substitute is used only when the family itself is not
// found. Set as soon as the application object exists, in every program of the build.
void RemplacerArial()
{
    QFont::insertSubstitution(QStringLiteral("Arial"), kRemplacante);
}
Q_COREAPP_STARTUP_FUNCTION(RemplacerArial)
#endif

// Linux's font configuration hints the Liberation fonts slightly (vertically only); Qt's FreeType
// engine hints fully by default on Windows, which rounds each advance: the same text came out
// wider there, and a value's box on the page held one digit less. Asked for explicitly, the text
// has the same widths on both systems.
void HinterCommeLinux([[maybe_unused]] QFont &police)
{
#ifdef Q_OS_WIN
    police.setHintingPreference(QFont::PreferVerticalHinting);
#endif
}

} // namespace

QString FamilleArial()
{
    return QStringLiteral("Arial");
}

QFont ArialPixels(int pixels)
{
    QFont font(FamilleArial());
    font.setPixelSize(pixels);
    HinterCommeLinux(font);
    return font;
}

QFont PoliceArial(int pixels, Gras gras, Avances avances)
{
    QFont police(FamilleArial());
    police.setPixelSize(pixels);
    police.setBold(gras == Gras::Oui);
    if (avances == Avances::PixelsEntiers)
        police.setHintingPreference(QFont::PreferFullHinting);
    return police;
}

QFont PoliceArialPoints(int points, Gras gras)
{
    QFont font(FamilleArial());
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(points);
    font.setBold(gras == Gras::Oui);
    HinterCommeLinux(font);
    return font;
}

QFont PoliceFenetre()
{
    // Where the window's font is missing, its stand-in is asked for by its own name and found at
    // once, without Qt searching the fonts a missing name could fall back to.
    static const QString famille = !FamilleInstallee(kFenetre) && FamilleInstallee(kRemplacante)
                                       ? kRemplacante
                                       : kFenetre;
    QFont police(famille);
    police.setPixelSize(11); // 8 pt at 96 dpi
    HinterCommeLinux(police);
    return police;
}

void InstallerSubstitutionPolices()
{
#ifdef Q_OS_WIN
    // The program ships the Liberation fonts beside Qt (<prefix>/lib/fonts, the folder Qt's
    // offscreen plugin reads): where Windows lacks Arial, they stand in for it as for the window's
    // font, with the same metrics.
    if (!FamilleInstallee(QStringLiteral("Arial"))) {
        const QDir polices(QLibraryInfo::path(QLibraryInfo::PrefixPath) + QStringLiteral("/lib/fonts"));
        if (!FamilleInstallee(kRemplacante))
            for (const QString &fichier : polices.entryList({QStringLiteral("*.ttf")}, QDir::Files))
                QFontDatabase::addApplicationFont(polices.filePath(fichier));
    }
#endif
    QFont::insertSubstitution(kFenetre, kRemplacante);
}
