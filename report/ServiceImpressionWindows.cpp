// The print system of Windows: the spooler, spoken to through winspool. The default printer and
// its paper are read from the spooler and the printer's driver.
#include "ServiceImpression.h"

#include <windows.h>
#include <winspool.h>

#include <memory>
#include <vector>

namespace {

struct FermerImprimante
{
    void operator()(HANDLE h) const { ClosePrinter(h); }
};
using PoigneeImprimante = std::unique_ptr<void, FermerImprimante>;

// The printer's capability `quoi` as an array of T (DeviceCapabilitiesW's papers or bins).
template<typename T>
std::vector<T> Capacites(const std::wstring &nom, const wchar_t *port, WORD quoi)
{
    const int n = DeviceCapabilitiesW(nom.c_str(), port, quoi, nullptr, nullptr);
    if (n <= 0)
        return {};
    std::vector<T> valeurs(static_cast<std::size_t>(n));
    if (DeviceCapabilitiesW(nom.c_str(), port, quoi, reinterpret_cast<wchar_t *>(valeurs.data()), nullptr) <= 0)
        return {};
    return valeurs;
}

class ServiceImpressionWindows final : public ServiceImpression
{
public:
    Issue chercherImprimante(Imprimante &imprimante, const Attente &attente) override
    {
        DWORD longueur = 0;
        GetDefaultPrinterW(nullptr, &longueur);
        std::wstring nom;
        if (longueur > 0) {
            nom.resize(longueur);
            if (!GetDefaultPrinterW(nom.data(), &longueur))
                nom.clear();
            else
                nom.resize(longueur > 0 ? longueur - 1 : 0); // without its terminating null
        }
        if (attente.finie())
            return Issue::SansReponse;
        if (nom.empty()) {
            DWORD taille = 0, nombre = 0;
            EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &taille, &nombre);
            return taille > 0 ? Issue::SansDefaut : Issue::AucuneImprimante;
        }

        HANDLE h = nullptr;
        if (!OpenPrinterW(nom.data(), &h, nullptr))
            return Issue::FileFermee;
        const PoigneeImprimante poignee(h);
        DWORD taille = 0;
        GetPrinterW(h, 2, nullptr, 0, &taille);
        std::vector<BYTE> octets(taille);
        if (taille == 0 || !GetPrinterW(h, 2, octets.data(), taille, &taille))
            return Issue::FileFermee;
        const auto *info = reinterpret_cast<const PRINTER_INFO_2W *>(octets.data());

        imprimante.nom = QString::fromWCharArray(nom.c_str());
        imprimante.accepte = !(info->Status & PRINTER_STATUS_PENDING_DELETION);
        imprimante.arretee = (info->Status & PRINTER_STATUS_PAUSED) != 0;

        // A4 where the driver offers it, else the driver's own default paper.
        const auto papiers = Capacites<WORD>(nom, info->pPortName, DC_PAPERS);
        const auto tailles = Capacites<POINT>(nom, info->pPortName, DC_PAPERSIZE); // tenths of mm
        short choisi = info->pDevMode ? info->pDevMode->dmPaperSize : 0;
        for (const WORD p : papiers)
            if (p == DMPAPER_A4)
                choisi = DMPAPER_A4;
        imprimante.media = QByteArray::number(choisi);
        imprimante.papierMm = choisi == DMPAPER_A4 ? QSizeF(210, 297) : QSizeF();
        for (std::size_t i = 0; choisi != DMPAPER_A4 && i < papiers.size() && i < tailles.size(); ++i)
            if (papiers[i] == WORD(choisi))
                imprimante.papierMm = QSizeF(tailles[i].x / 10.0, tailles[i].y / 10.0);
        for (const WORD b : Capacites<WORD>(nom, info->pPortName, DC_BINS))
            if (b == DMBIN_AUTO)
                imprimante.sourceAuto = true;
        return Issue::Ok;
    }

    // The page is a PDF document, which the Windows spooler does not take from a program: a
    // print on Windows needs the page painted on the printer's device context, which this print
    // system does not do yet. Nothing reaches the spooler; the user is told that printing is not
    // possible here (not that the printer refused anything) and offered the page as a PDF file.
    Issue ouvrirTravail(const Imprimante &, const QString &, const Attente &) override { return Issue::Indisponible; }
    Issue envoyerPage(const QByteArray &, const Attente &, bool &pageEntiere) override
    {
        pageEntiere = false;
        return Issue::Indisponible;
    }
    Issue lireSort(Sort &sort, const Attente &) override
    {
        sort = Sort::Annule;
        return Issue::Refus;
    }
    void annuler(const Attente &) override {}
};

} // namespace

std::unique_ptr<ServiceImpression> CreerServiceImpressionDuSysteme()
{
    return std::make_unique<ServiceImpressionWindows>();
}
