// The print system of Linux for the print exchange: the CUPS back end, loaded from its module at
// the first print of the process. A module that cannot be loaded (libcups missing) gives a
// print system that says so at every print.
#include "ChargementCups.h"
#include "ServiceImpression.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <mutex>

namespace {

using Fabrique = ServiceImpression *(*)();

struct Module
{
    std::once_flag fait;
    QString fichier; // empty: the module installed with the program
    Fabrique fabrique = nullptr;
};

Module &module()
{
    static Module m;
    return m;
}

void charger(Module &m)
{
    const QString fichier = m.fichier.isEmpty()
        ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(KORVELIN_MODULE_CUPS))
        : m.fichier;
    // Never unloaded: libcups' per-thread state and its connections live as long as the process.
    QLibrary bibliotheque(QDir::cleanPath(fichier));
    if (bibliotheque.load())
        m.fabrique = reinterpret_cast<Fabrique>(bibliotheque.resolve("korvelin_creer_service_cups"));
}

// What stands for the print system when its module cannot be loaded.
class SansBibliotheque final : public ServiceImpression
{
public:
    Issue chercherImprimante(Imprimante &, const Attente &) override { return Issue::BibliothequeAbsente; }
    Issue ouvrirTravail(const Imprimante &, const QString &, const Attente &) override
    {
        return Issue::BibliothequeAbsente;
    }
    Issue envoyerPage(const Page &, const Attente &, bool &) override { return Issue::BibliothequeAbsente; }
    Issue lireSort(Sort &, const Attente &) override { return Issue::BibliothequeAbsente; }
    void annuler(const Attente &) override {}
};

} // namespace

std::unique_ptr<ServiceImpression> CreerServiceImpressionDuSysteme()
{
    Module &m = module();
    std::call_once(m.fait, [&m] { charger(m); });
    if (m.fabrique)
        return std::unique_ptr<ServiceImpression>(m.fabrique());
    return std::make_unique<SansBibliotheque>();
}

void NommerModuleCupsPourEssai(const QString &fichier)
{
    module().fichier = fichier;
}
