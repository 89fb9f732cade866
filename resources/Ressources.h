#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>

// Paths of the pictures compiled into the program. A picture named NAME@Dx is the same picture
// drawn with D device pixels a pixel of the 96 ppi screen; Qt's image reader gives it that
// device pixel ratio, so it is drawn at the size of the 96 ppi picture.
namespace Ressources {
inline constexpr const char *kBanniere = ":/banniere.png";          // 465 x 89, main window banner, black transparent
inline constexpr const char *kLogo = ":/logo.png";                  // 306 x 45, formulas and about windows, black transparent
inline constexpr const char *kIcone = ":/icone.png";                // 32 x 32 window icon
// The same pictures for screens scaled 150 % and 200 %.
inline constexpr const char *kBanniereDenses[] = {":/banniere@1.5x.png", ":/banniere@2x.png"};
inline constexpr const char *kLogoDenses[] = {":/logo@1.5x.png", ":/logo@2x.png"};
inline constexpr const char *kIconeDenses[] = {":/icone@1.5x.png", ":/icone@2x.png"}; // 48 and 64
// The report's pictures at 384 ppi (4 device pixels a screen pixel), for the printer.
inline constexpr const char *kBanniereRapport = ":/banniere_rapport@4x.jpg"; // 465 x 89 screen pixels, on white
inline constexpr const char *kBandeRapport = ":/bande_rapport@4x.jpg";       // 50 x 1100 screen pixels, side strip

template<std::size_t N>
QStringList FichiersDenses(const char *const (&chemins)[N])
{
    QStringList fichiers;
    for (const char *chemin : chemins)
        fichiers << QString::fromLatin1(chemin);
    return fichiers;
}
} // namespace Ressources
