#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>

class QKeyEvent;
class QTimer;
class TFlatEdit;

// Flat whole-number field with a pair of spin buttons, changed by steps of Increment within its bounds.
class TFlatSpinEditInteger : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRepeatDelayMs = 400;    // first repeat of a held button, after the press
    static constexpr int kRepeatIntervalMs = 100; // following repeats while the button stays held
    static constexpr int kButtonWidth = 11;
    static constexpr int kButtonsWidth = 2 * kButtonWidth - 1; // the two buttons share one column

    enum class TSpinButton { None, Up, Down };

    explicit TFlatSpinEditInteger(QWidget *parent = nullptr);

    QString Text() const;
    void setText(const QString &text);

    // The text as a whole number, MinValue when it is not one.
    int Value() const;
    void setValue(int value);

    int MinValue() const { return m_minValue; }
    void setMinValue(int value);
    int MaxValue() const { return m_maxValue; }
    void setMaxValue(int value);
    int Increment() const { return m_increment; }
    void setIncrement(int increment);

    bool EditorEnabled() const { return m_editorEnabled; }
    void setEditorEnabled(bool on);

    QColor ColorFlat() const;
    void setColorFlat(QColor color);
    QColor ColorFocused() const;
    void setColorFocused(QColor color);
    QColor ColorBorder() const { return m_colorBorder; }
    void setColorBorder(QColor color);

    bool DragOnPress() const;
    void setDragOnPress(bool on);
    bool TabStop() const;
    void setTabStop(bool on);

    // The text part, for its font, cursor and tests.
    TFlatEdit *editor() const { return m_editor; }

    // Button rectangles inside a field occupying `rect`.
    static QRect upButtonRect(const QRect &rect);
    static QRect downButtonRect(const QRect &rect);
    static QRect editorRect(const QRect &rect);

    TSpinButton pressedButton() const { return m_pressed; }
    // The delay until the next repeat of the held button, 0 when nothing repeats.
    int repeatDelay() const;

    void paintSpin(QPainter &painter, const QRect &rect) const;

public slots:
    void stepUp();
    void stepDown();
    // One tick of the held-button repeat: steps while the pointer is over the held button.
    void repeatStep();

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void step(int direction);
    // Keys of a field reached with the keyboard (Tab, or a shortcut): the arrows step once, Page Up
    // and Page Down ten steps, typed digits choose a value. True when the key was used.
    bool keyPress(QKeyEvent *event);
    // The nearest value of the field: within its bounds, on its steps from MinValue.
    int snapped(qint64 value) const;
    bool onStep(qint64 value) const;
    // Writes the digits typed so far as the nearest value of the field.
    void commitTyped();
    QRect rectOf(TSpinButton button) const;
    TSpinButton buttonAt(const QPoint &point) const;
    void paintButton(QPainter &painter, const QRect &rect, TSpinButton button) const;
    void applyEditorState();

    TFlatEdit *m_editor = nullptr;
    QTimer *m_repeatTimer = nullptr;
    int m_minValue = 0;
    int m_maxValue = 0;
    int m_increment = 1;
    bool m_editorEnabled = true;
    QColor m_colorBorder;
    TSpinButton m_pressed = TSpinButton::None;
    bool m_pointerOnPressed = false;
    QString m_typed; // digits typed since the field took the focus or last stepped
    bool m_keyboardReached = false; // the focus came with Tab or a shortcut
};
