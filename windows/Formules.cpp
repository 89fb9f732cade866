#include "Formules.h"

TFormuleForm::TFormuleForm(QWidget *parent)
    : QDialog(parent)
{
}
