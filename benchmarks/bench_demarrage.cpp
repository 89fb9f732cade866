// Starts the program's window set as the program does and quits after the main
// window's first paint; tools/bench-demarrage times it against bench_nu.
#include "Application.h"
#include "Korvelin.h"
#include "Principal.h"

#include <QTimer>

namespace {

class PremierePeinture : public QObject
{
protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        if (evenement->type() == QEvent::Paint && objet == Form1)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    CreerLesFiches();
    PremierePeinture filtre;
    Form1->installEventFilter(&filtre);
    Form1->show();
    application.exec();
    DetruireLesFiches();
    return 0;
}
