#pragma once

#include "FicheSecondaire.h"

class QLabel;
class TBarSeries;
class TChart;
class TGradPan;
class TImage;

// The formulas window: the six formulas as fixed texts and a chart of the last values.
class TFormuleForm : public TFicheSecondaire
{
    Q_OBJECT
public:
    static constexpr QSize kTailleClient{712, 506};

    explicit TFormuleForm(QWidget *parent = nullptr);
    ~TFormuleForm() override;

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *Label8 = nullptr;
    QLabel *Label9 = nullptr;
    QLabel *Label10 = nullptr;
    QLabel *Label11 = nullptr;
    QLabel *Label12 = nullptr;
    QLabel *Label13 = nullptr;
    QLabel *Label14 = nullptr;
    QLabel *Label15 = nullptr;
    QLabel *Label16 = nullptr;
    QLabel *Label17 = nullptr;
    QLabel *Label18 = nullptr;
    QLabel *Label19 = nullptr;
    QLabel *Label23 = nullptr;
    TChart *Chart1 = nullptr;
    TBarSeries *BarSeries1 = nullptr;
    TGradPan *GradPan1 = nullptr;
    TImage *Image1 = nullptr;

protected:
    // The six values the chart draws, under their heading: Orca does not read a chart.
    QString TexteLu() const override;

private:
    void CreerComposants();
};
