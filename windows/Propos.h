#pragma once

#include <QDialog>

class QLabel;
class TAsUrlLabel;
class TGradPan;
class TImage;
class TPopupMenu;
class TTextFader;
class TTitlebar;

// The about window: logo, credits, the fading qualification line and two links.
class TProposForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr QSize kTailleClient{401, 236};

    explicit TProposForm(QWidget *parent = nullptr);
    ~TProposForm() override;

    TTitlebar *Titlebar1 = nullptr;
    TTitlebar *Titlebar2 = nullptr;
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
    TPopupMenu *PopupMenu1 = nullptr;

public slots:
    void PopupMenu1Popup();
    // Wired to nothing: the window has no button.
    void Button1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void CreerComposants();

    bool m_placee = false;
};
