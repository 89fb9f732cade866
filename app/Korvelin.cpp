#include "Korvelin.h"

#include "Accessibilite.h"
#include "Affichage.h"
#include "Application.h"
#include "ApresPremierePeinture.h"
#include "EchangeImpression.h"
#include "Formules.h"
#include "Impression.h"
#include "LigneDeCommande.h"
#include "Polices.h"
#include "Principal.h"
#include "Propos.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>

namespace {

// Set in the environment, the program ends as soon as the main window's first paint is done:
// tools/bench-demarrage times the real start-up with it.
constexpr auto kQuitterApresPeinture = "KORVELIN_QUITTER_APRES_PEINTURE";

} // namespace

TForm1 *Form1 = nullptr;
TProposForm *ProposForm = nullptr;
TFormuleForm *FormuleForm = nullptr;
TQuickReportImage *QuickReportImage = nullptr;

void CreerLesFichesCachees()
{
    ProposForm = new TProposForm;
    FormuleForm = new TFormuleForm;
    QuickReportImage = new TQuickReportImage;
}

void CreerLesFichesDuRapport()
{
    Form1 = new TForm1;
    QuickReportImage = new TQuickReportImage;
}

void CreerLesFiches()
{
    Form1 = new TForm1;
    CreerLesFichesCachees();
}

void DetruireLesFiches()
{
    delete QuickReportImage;
    QuickReportImage = nullptr;
    delete FormuleForm;
    FormuleForm = nullptr;
    delete ProposForm;
    ProposForm = nullptr;
    delete Form1;
    Form1 = nullptr;
}

int Korvelin(int argc, char *argv[])
{
    // The command line writes the report's page without a window, and needs no display.
    if (DemandeLigneDeCommande(argc, argv)) {
        try {
            return ExecuterLigneDeCommande(argc, argv);
        } catch (const std::bad_alloc &) {
            std::fputs("Mémoire insuffisante\u202F: le rapport n'a pas été écrit.\n", stderr);
            return 1;
        }
    }
    std::optional<GardeAffichage> garde(std::in_place, argc > 0 ? argv[0] : nullptr);
    PreparerAccessibilite();
    TApplication application(argc, argv);
    garde.reset();
    // The main window first; the three hidden windows, in their order, right after its first
    // paint, so that the window shows sooner. Timed from the environment, the program ends there.
    {
        // Built with its own font as the application's: a field laid out before its window's font
        // reaches it would set up a font engine of the default font that nothing draws with.
        const QFont policeApplication = QApplication::font();
        QApplication::setFont(PoliceFenetre());
        Form1 = new TForm1;
        QApplication::setFont(policeApplication);
    }
    const bool quitter = qEnvironmentVariableIsSet(kQuitterApresPeinture);
    new ApresPremierePeinture(Form1, [quitter] {
        if (quitter)
            QCoreApplication::quit();
        else
            CreerLesFichesCachees();
    });
    Form1->show();
    application.exec();
    DetruireLesFiches();
    // A print given up whose server does not answer still holds its thread, which must not
    // outlive the application object it posts to: the program ends here, without the
    // application's destruction, once what it wrote is flushed.
    if (EchangeImpression::FilsEnCours() > 0) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    return 0;
}
