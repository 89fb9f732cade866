#include "Korvelin.h"

#include "Application.h"
#include "Formules.h"
#include "Impression.h"
#include "Principal.h"
#include "Propos.h"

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
    TApplication application(argc, argv);
    CreerLesFiches();
    Form1->show();
    application.exec();
    DetruireLesFiches();
    return 0;
}
