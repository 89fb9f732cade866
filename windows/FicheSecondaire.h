#pragma once

#include <QDialog>

class TGradPan;
class TImage;
class TPopupMenu;
class TTitlebar;

// A secondary window of the program: a modal dialog without title bar on the
// button-face background, centred on the screen at its first showing and shown
// at the same place afterwards, that a right-click anywhere in it closes (and no key).
class TFicheSecondaire : public QDialog
{
    Q_OBJECT
public:
    TFicheSecondaire(const QString &nom, const QString &texte, QWidget *parent);
    ~TFicheSecondaire() override;

    void setVisible(bool visible) override;

    TTitlebar *Titlebar1 = nullptr;
    TTitlebar *Titlebar2 = nullptr;
    TPopupMenu *PopupMenu1 = nullptr;

public slots:
    // Closes the window: a modal showing ends with the cancel result; the window is hidden, not destroyed.
    void PopupMenu1Popup();
    // Wired to nothing: the window has no button.
    void Button1Click();

    // What a screen reader is told as the window opens: what it would not read of the window
    // itself (TexteLu), then how the window closes.
    QString Consigne() const;

protected:
    // What the window shows that a screen reader skips; empty by default.
    virtual QString TexteLu() const { return {}; }

    // After the components exist: the fixed client size, the two title-bar
    // switches (the second finds the caption gone) and the context menu.
    void TerminerCreation(const QSize &tailleClient);

    // A gradient panel of these windows: light yellow at both sides, dark olive in the middle.
    TGradPan *CreerPanneau(const QString &nom, const QRect &cadre);
    // The program's logo in a banner's client area, its black letting the gradient through.
    TImage *CreerLogo(TGradPan *banniere, const QPoint &place);

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool m_placee = false;
};
