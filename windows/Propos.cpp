#include "Propos.h"

TProposForm::TProposForm(QWidget *parent)
    : QDialog(parent)
{
}
