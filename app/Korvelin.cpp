#include "Korvelin.h"

#include "Affichage.h"
#include "Application.h"
#include "Formules.h"
#include "Impression.h"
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

// Runs `action` once, in the event-loop pass after the first paint of `fenetre`.
class ApresPremierePeinture : public QObject
{
public:
    ApresPremierePeinture(QWidget *fenetre, std::function<void()> action)
        : QObject(fenetre)
        , m_action(std::move(action))
    {
        fenetre->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        if (evenement->type() == QEvent::Paint) {
            objet->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                m_action();
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void()> m_action;
};

} // namespace

TForm1 *Form1 = nullptr;
TProposForm *ProposForm = nullptr;
TFormuleForm *FormuleForm = nullptr;
TQuickReportImage *QuickReportImage = nullptr;

void CreerLesFiches()
{
    Form1 = new TForm1;
    ProposForm = new TProposForm;
    FormuleForm = new TFormuleForm;
    QuickReportImage = new TQuickReportImage;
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
    std::optional<GardeAffichage> garde(std::in_place, argc > 0 ? argv[0] : nullptr);
    TApplication application(argc, argv);
    garde.reset();
    CreerLesFiches();
    if (qEnvironmentVariableIsSet(kQuitterApresPeinture))
        new ApresPremierePeinture(Form1, [] { QCoreApplication::quit(); });
    Form1->show();
    application.exec();
    DetruireLesFiches();
    return 0;
}
