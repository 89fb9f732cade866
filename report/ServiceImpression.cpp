#include "ServiceImpression.h"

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
