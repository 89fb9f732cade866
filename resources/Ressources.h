#pragma once

// Paths of the pictures compiled into the program.
namespace Ressources {
inline constexpr const char *kBanniere = ":/banniere.png";          // 465 x 89, main window banner, black transparent
inline constexpr const char *kLogo = ":/logo.png";                  // 306 x 45, formulas and about windows, black transparent
inline constexpr const char *kIcone = ":/icone.png";                // 32 x 32 window icon
inline constexpr const char *kBanniereRapport = ":/banniere_rapport.jpg"; // 465 x 89, report banner on white
inline constexpr const char *kBandeRapport = ":/bande_rapport.jpg";       // 50 x 1100, report side strip
} // namespace Ressources
