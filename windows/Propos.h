#pragma once

#include <QDialog>

// The about window: logo, credits, the fading qualification line and two links.
class TProposForm : public QDialog
{
    Q_OBJECT
public:
    explicit TProposForm(QWidget *parent = nullptr);
};
