#pragma once

#include "FicheSecondaire.h"

class QLabel;
class TAsUrlLabel;
class TGradPan;
class TImage;
class TTextFader;

// The about window: logo, credits, the fading qualification line and two links.
class TProposForm : public TFicheSecondaire
{
    Q_OBJECT
public:
    static constexpr QSize kTailleClient{401, 236};

    explicit TProposForm(QWidget *parent = nullptr);
    ~TProposForm() override;

    TGradPan *GradPan1 = nullptr;
    TImage *Image1 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label2 = nullptr;
    TTextFader *TextFader1 = nullptr;
    TGradPan *GradPan2 = nullptr;
    QLabel *Label4 = nullptr;
    TAsUrlLabel *AsUrlLabel3 = nullptr;
    QLabel *Label1 = nullptr;
    TAsUrlLabel *AsUrlLabel2 = nullptr;

protected:
    // The makers' line and the two addresses, which Orca skips as it presents the window.
    QString TexteLu() const override;

private:
    void CreerComposants();
};
