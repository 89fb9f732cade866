#include "Korvelin.h"

#include "Affichage.h"
#include "Application.h"
#include "Formules.h"
#include "Impression.h"
#include "LigneDeCommande.h"
#include "Principal.h"
#include "Propos.h"

#include <QEvent>
#include <QTimer>

#include <functional>
#include <optional>

namespace {

// Set in the environment, the program ends as soon as the main window's first paint is done:
// tools/bench-demarrage times the real start-up with it.
constexpr auto kQuitterApresPeinture = "KORVELIN_QUITTER_APRES_PEINTURE";

// Runs `action` once, in the event-loop pass after the first paint of `fenetre`, or at once
// when an input event comes first, before any widget receives it: no click or key can reach a
// handler before the action has run.
class ApresPremierePeinture : public QObject
{
public:
    ApresPremierePeinture(QWidget *fenetre, std::function<void()> action)
        : QObject(fenetre)
        , m_action(std::move(action))
    {
        fenetre->installEventFilter(this);
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        if (evenement->type() == QEvent::Paint && objet == parent() && !m_prevu) {
            m_prevu = true;
            QTimer::singleShot(0, this, &ApresPremierePeinture::executer);
        } else if (evenement->isInputEvent()) {
            executer();
        }
        return false;
    }

private:
    void executer()
    {
        if (m_fait)
            return;
        m_fait = true;
        qApp->removeEventFilter(this);
        parent()->removeEventFilter(this);
        m_action();
        deleteLater();
    }

    std::function<void()> m_action;
    bool m_prevu = false;
    bool m_fait = false;
};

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
    if (DemandeLigneDeCommande(argc, argv))
        return ExecuterLigneDeCommande(argc, argv);
    std::optional<GardeAffichage> garde(std::in_place, argc > 0 ? argv[0] : nullptr);
    TApplication application(argc, argv);
    garde.reset();
    // The main window first; the three hidden windows, in their order, right after its first
    // paint, so that the window shows sooner. Timed from the environment, the program ends there.
    Form1 = new TForm1;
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
    return 0;
}
