#pragma once

#include <QDialog>

// The formulas window: the six formulas as fixed texts and a chart of the last values.
class TFormuleForm : public QDialog
{
    Q_OBJECT
public:
    explicit TFormuleForm(QWidget *parent = nullptr);
};
