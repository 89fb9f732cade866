#include "ServiceImpression.h"

#include <QPainter>

#include <mutex>

namespace {

std::mutex g_verrouFabrique;
std::function<std::unique_ptr<ServiceImpression>()> g_fabrique;

} // namespace

std::unique_ptr<ServiceImpression> CreerServiceImpression()
{
    {
        const std::lock_guard garde(g_verrouFabrique);
        if (g_fabrique)
            return g_fabrique();
    }
    return CreerServiceImpressionDuSysteme();
}

void RemplacerServiceImpression(std::function<std::unique_ptr<ServiceImpression>()> fabrique)
{
    const std::lock_guard garde(g_verrouFabrique);
    g_fabrique = std::move(fabrique);
}

void PeindreFeuille(QPainter &p, const ServiceImpression::Page &page, qsizetype feuille)
{
    // A picture plays at the device's resolution over the default one, as if it had been
    // recorded at the default resolution: the sheet was recorded at the page's own.
    const QPicture &dessin = page.feuilles.at(feuille);
    p.save();
    p.scale(double(dessin.logicalDpiX()) / page.resolution, double(dessin.logicalDpiY()) / page.resolution);
    p.drawPicture(0, 0, dessin);
    p.restore();
}
