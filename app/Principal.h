#pragma once

#include "CalculQT.h"

struct FinImpression;

#include <QWidget>

class QLabel;
class TAsUrlLabel;
class TBarSeries;
class TChart;
class TFlatComboBox;
class TFlatEdit;
class TFlatMaskEdit;
class TFlatSpinEditInteger;
class TGradPan;
class TImage;
class TPopupMenu;
class TTitlebar;
class TWavePanel;
class TXPThemeAPI;
class TXiButton;

// The main window: the patient's identity, heart rate and QT, the RR interval
// and the six corrected QT values, the two-bar chart and the six actions.
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    void setVisible(bool visible) override;

    TAsUrlLabel *AsUrlLabel2 = nullptr;
    TTitlebar *Titlebar1 = nullptr;
    TGradPan *GradPan2 = nullptr;
    QLabel *Label1 = nullptr;
    TAsUrlLabel *AsUrlLabel1 = nullptr;
    TGradPan *GradPan3 = nullptr;
    TXiButton *XiButton5 = nullptr;
    TXiButton *XiButton2 = nullptr;
    TXiButton *XiButton3 = nullptr;
    QLabel *Label3 = nullptr;
    TXPThemeAPI *XPThemeAPI1 = nullptr;
    TWavePanel *WavePanel1 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label8 = nullptr;
    QLabel *Label9 = nullptr;
    QLabel *Label10 = nullptr;
    QLabel *Label11 = nullptr;
    QLabel *Label12 = nullptr;
    QLabel *Label14 = nullptr;
    QLabel *Label15 = nullptr;
    QLabel *Label16 = nullptr;
    TPopupMenu *PopupMenu1 = nullptr;
    TFlatEdit *EDITINTERVALLE = nullptr;
    TFlatEdit *EDITKARJALAINEN = nullptr;
    TFlatEdit *EDITSAGIE = nullptr;
    QLabel *Label21 = nullptr;
    QLabel *Label22 = nullptr;
    QLabel *Label23 = nullptr;
    QLabel *Label24 = nullptr;
    QLabel *Label25 = nullptr;
    QLabel *Label26 = nullptr;
    QLabel *Label27 = nullptr;
    QLabel *Label13 = nullptr;
    QLabel *Label29 = nullptr;
    QLabel *Label30 = nullptr;
    QLabel *Label32 = nullptr;
    QLabel *Label4 = nullptr;
    TFlatEdit *EditNOM = nullptr;
    TFlatEdit *EditPRENOM = nullptr;
    TFlatMaskEdit *EditNAISSANCE = nullptr;
    TFlatMaskEdit *EditEXAMEN = nullptr;
    TFlatSpinEditInteger *EDITFREQUENCE = nullptr;
    QLabel *Label17 = nullptr;
    QLabel *Label28 = nullptr;
    TFlatSpinEditInteger *EDITMAXIMAL = nullptr;
    TFlatEdit *EDITFRIDERICIA = nullptr;
    TGradPan *GradPan1 = nullptr;
    TImage *Image1 = nullptr;
    TChart *Chart1 = nullptr;
    TBarSeries *BarSeries1 = nullptr;
    TFlatEdit *EDITHODGES = nullptr;
    TFlatEdit *EDITBAZETT = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label5 = nullptr;
    TXiButton *XiButton1 = nullptr;
    TXiButton *XiButton6 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *Label18 = nullptr;
    QLabel *Label19 = nullptr;
    QLabel *Label20 = nullptr;
    TFlatEdit *EDITRAUTAHARJU = nullptr;
    TXiButton *XiButton7 = nullptr;
    TChart *Chart2 = nullptr;
    TBarSeries *BarSeries2 = nullptr;
    TFlatComboBox *COMBOSEX = nullptr;

    // The values kept from one action to the next, zeroed with the window.
    ::ResultatsQT ResultatsQT;

    // Imprimer's copy of the fourteen field texts into the report's items, with this
    // window's hidden chart as the report's chart; also used to write the page as a PDF.
    void RemplirLeRapport() const;
    // What the window says once a print has ended.
    void ImpressionTerminee(const FinImpression &fin);

public slots:
    void Image7Click();
    void FormCreate();
    void XiButton3Click();
    void XiButton5Click();
    void XiButton4Click();
    void EDITFREQUENCEChange();
    void XiButton6Click();
    void XiButton1Click();
    void XiButton2Click();

public:
    // What a screen reader is told after Valider, Annuler or a change of sex: the class and the
    // Fridericia value ("QT normal ; FRIDERICIA 410,82 ms"), or that there is none.
    QString TexteResultat() const;

signals:
    // Raised when the user confirmed leaving the program, just before the event loop is asked to end.
    void Terminaison();

protected:
    void showEvent(QShowEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void CreerComposants();
    void NommerPourLecteurEcran();
    void RelierEvenements();
    // The result field that shows a value of the calculation.
    TFlatEdit *ChampDe(ValeurQT quoi) const;
    void AnnoncerResultat();

    bool m_dejaMontree = false;
};
