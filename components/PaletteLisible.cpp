/*
 * Decides whether the desktop's palette can be kept. PaletteLisible measures, through Contraste,
 * the scheme's own texts on its button face, its field text on the fixed field backgrounds and the
 * fixed text colours on that face; a single pair under the threshold makes it return PaletteClaire
 * instead.
 */
#include "PaletteLisible.h"

#include <cmath>
#include <initializer_list>

namespace {

constexpr double kContrasteTexte = 4.5; // the least contrast of a text against its background

// The backgrounds and text colours the windows fix whatever the scheme.
constexpr QColor kFondsFixes[] = {{255, 255, 255}, {255, 248, 179}};                 // fields: white, pale yellow
// These repeat text colours of Palette.h; one changed there must be changed here too, or the test
// judges a colour no longer drawn.
constexpr QColor kTextesFixes[] = {{0, 0, 128}, {128, 0, 0}, {148, 39, 48}, {70, 70, 0}, {81, 81, 0}, {0, 0, 0}};

double canal(int valeur)
{
    const double c = valeur / 255.0;
    // Undoes the sRGB gamma, linear near black and a power above: 0 gives 0 and 255 gives 1.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &c)
{
    const QColor rgb = c.toRgb();
    return 0.2126 * canal(rgb.red()) + 0.7152 * canal(rgb.green()) + 0.0722 * canal(rgb.blue());
}

} // namespace

double Contraste(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter: black and
    // white give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette PaletteClaire()
{
    const QColor face(240, 240, 240);
    const QColor noir(0, 0, 0);
    const QColor blanc(255, 255, 255);
    QPalette p(noir, face, blanc, QColor(160, 160, 160), QColor(160, 160, 160), noir, blanc);
    p.setColor(QPalette::Base, blanc);
    p.setColor(QPalette::AlternateBase, QColor(245, 245, 245));
    p.setColor(QPalette::ButtonText, noir);
    p.setColor(QPalette::Highlight, QColor(0, 0, 128));
    p.setColor(QPalette::HighlightedText, blanc);
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
    p.setColor(QPalette::ToolTipText, noir);
    p.setColor(QPalette::PlaceholderText, QColor(96, 96, 96));
    p.setColor(QPalette::Link, QColor(0, 0, 238));
    p.setColor(QPalette::LinkVisited, QColor(85, 26, 139));
    // Set after the calls above: setColor without a group writes all groups and would overwrite
    // the disabled grey of ButtonText.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(110, 110, 110));
    return p;
}

QPalette PaletteLisible(const QPalette &schema)
{
    const QColor face = schema.color(QPalette::Active, QPalette::Button); // the windows' background
    const auto lisible = [](const QColor &texte, const QColor &fond) { return Contraste(texte, fond) >= kContrasteTexte; };
    bool garde = lisible(schema.color(QPalette::Active, QPalette::WindowText), face)
                 && lisible(schema.color(QPalette::Active, QPalette::ButtonText), face);
    for (const QColor &fond : kFondsFixes)
        garde = garde && lisible(schema.color(QPalette::Active, QPalette::Text), fond);
    for (const QColor &texte : kTextesFixes)
        garde = garde && lisible(texte, face);
    return garde ? schema : PaletteClaire();
}
