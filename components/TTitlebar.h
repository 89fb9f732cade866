#pragma once

#include <QObject>

class QWidget;

// Title-bar switch of a form: takes the caption bar off the form's frame, keeping a fixed
// dialog border (drawn by the window manager) and the client size the form sets.
class TTitlebar : public QObject
{
    Q_OBJECT
public:
    // Hints given to the form, on top of its window type (a main window stays a window, a dialog
    // a dialog): the title, system menu and minimise/maximise/close hints cleared, which leaves
    // the fixed border in place.
    static constexpr Qt::WindowFlags kIndicesSansTitre{Qt::CustomizeWindowHint
                                                       | Qt::MSWindowsFixedSizeDialogHint};

    // Throws std::invalid_argument when form is null.
    explicit TTitlebar(QWidget *form);

    // The switch's own bar is never drawn; the setting is kept for the form's layout.
    bool Visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    // False when the form had no caption left to remove (a second switch on the same form).
    bool CaptionRemoved() const { return m_captionRemoved; }

protected:
    // Before each showing, asks the window manager for the form's border without its caption.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_visible = false;
    bool m_captionRemoved = false;
};
