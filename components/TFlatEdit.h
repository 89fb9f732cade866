#pragma once

#include <QColor>
#include <QCursor>
#include <QLineEdit>

class QValidator;

enum class TCharCase { ecNormal, ecUpperCase };

// The text in capitals letter by letter, as an upper-case field holds it: a letter without a
// single capital ("ß") stays, so the text keeps its length.
QString capitals(QStringView text);

// Single-line text field of the main window with the flat look: a thin border and no raised edge.
class TFlatEdit : public QLineEdit
{
    Q_OBJECT
public:
    static constexpr QColor kColorBorder{160, 150, 131};
    static constexpr int kBorderWidth = 1;
    static constexpr int kMarginWidth = 2; // background colour kept free around the text
    static constexpr int kFrameWidth = kBorderWidth + kMarginWidth;
    // QLineEdit keeps these margins inside its contents rectangle on its own.
    static constexpr int kLineEditHorizontalMargin = 2;
    static constexpr int kLineEditVerticalMargin = 1;

    explicit TFlatEdit(QWidget *parent = nullptr);

    // Virtual so that a field reached through this type keeps the masked edit's fitting.
    virtual QString Text() const;
    virtual void setText(const QString &text);

    TCharCase CharCase() const { return m_charCase; }
    void setCharCase(TCharCase charCase);

    bool ReadOnly() const { return isReadOnly(); }

    // 0 means no limit.
    int MaxLength() const { return m_maxLength; }
    void setMaxLength(int length);

    QColor ColorFlat() const { return m_colorFlat; }
    void setColorFlat(QColor color);
    QColor ColorFocused() const { return m_colorFocused; }
    void setColorFocused(QColor color);
    QColor ColorBorder() const { return m_colorBorder; }
    void setColorBorder(QColor color);
    // The background in use now: the focus colour while the field has the focus.
    QColor currentColor() const;

    // A left press starts a drag that nothing accepts: no focus, no caret, a no-drop pointer until release.
    bool DragOnPress() const { return m_dragOnPress; }
    void setDragOnPress(bool on);
    bool dragging() const { return m_dragging; }

    bool TabStop() const { return m_tabStop; }
    void setTabStop(bool on);

    // Off when the field is the text part of a larger flat control that draws the frame itself.
    bool Bordered() const { return m_bordered; }
    void setBordered(bool on);

    void paintFrame(QPainter &painter, const QRect &rect) const;

    // A one-pixel line along the four sides of `rect`, inside it, as four filled bands: at a
    // fractional scale (125 %, 175 %) a drawn line of the rectangle can fall outside the widget on
    // its top side, where a band one logical pixel high always covers a device row.
    static void paintBorder(QPainter &painter, const QRect &rect, const QColor &color);

    // What a read-only field draws: its text, except a number in exponent form too wide
    // for the field, whose mantissa is rounded to the digits that fit so that the exponent
    // stays in view. Text() and copying keep the whole text.
    QString shownText() const;

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

    // The plain line-edit write, for subclasses that fit the text first; the text is
    // shown from its first character, what does not fit cut at the right.
    void writeText(const QString &text);

private:
    // The rectangle of the text's line, as the line edit lays it out.
    QRect textLineRect(const QString &text) const;
    // The line edit's drawing of a shortened text that fits: panel, text and selection.
    void paintShown(QPainter &painter, const QString &shown) const;

    void applyColors();
    void applyFocusPolicy();
    void applyMargins();
    void showStart();
    void startDrag();

    TCharCase m_charCase = TCharCase::ecNormal;
    QValidator *m_upperCase = nullptr;
    int m_maxLength = 0;
    QColor m_colorFlat = Qt::white;
    QColor m_colorFocused = Qt::white;
    QColor m_colorBorder = kColorBorder;
    bool m_dragOnPress = false;
    bool m_dragging = false;
    QCursor m_cursorBeforeDrag;
    bool m_hadCursorBeforeDrag = false;
    bool m_tabStop = true;
    bool m_bordered = true;

    // shownText() for the last text, font and width it was worked out for.
    mutable QString m_shownFor;
    mutable QFont m_shownFont;
    mutable int m_shownWidth = -1;
    mutable QString m_shown;
};
