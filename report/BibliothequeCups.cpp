#include "BibliothequeCups.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace {

// The soname of the library's current interface, the one its headers describe.
constexpr auto kFichierCups = "libcups.so.2";

struct Chargement
{
    std::once_flag fait;
    std::string fichier = kFichierCups;
    BibliothequeCups fonctions;
    bool ok = false;
    QString erreur;
};

Chargement &chargement()
{
    static Chargement c;
    return c;
}

void charger(Chargement &c)
{
    // Local: its symbols are only ever reached through these pointers. Never closed: the
    // print server's connections and libcups' per-thread state live as long as the process.
    void *bibliotheque = ::dlopen(c.fichier.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!bibliotheque) {
        c.erreur = QString::fromLocal8Bit(::dlerror());
        return;
    }
#define KORVELIN_TROUVER_CUPS(nom)                                                                                   \
    c.fonctions.nom = reinterpret_cast<decltype(&::nom)>(::dlsym(bibliotheque, #nom));                               \
    if (!c.fonctions.nom) {                                                                                          \
        c.erreur = QStringLiteral("%1 : %2 est absent").arg(QString::fromStdString(c.fichier), QStringLiteral(#nom)); \
        return;                                                                                                      \
    }
    KORVELIN_FONCTIONS_CUPS(KORVELIN_TROUVER_CUPS)
#undef KORVELIN_TROUVER_CUPS
    c.ok = true;
}

} // namespace

const BibliothequeCups *BibliothequeCups::charger()
{
    Chargement &c = chargement();
    std::call_once(c.fait, [&c] { ::charger(c); });
    return c.ok ? &c.fonctions : nullptr;
}

QString BibliothequeCups::erreur()
{
    charger();
    return chargement().erreur;
}

void BibliothequeCups::nommerPourEssai(const char *fichier)
{
    chargement().fichier = fichier;
}
