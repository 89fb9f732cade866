#pragma once

#include <QColor>
#include <QComboBox>

// Flat drop-down list of fixed items, drawn row by row in the field's font, for a choice among a few texts.
// The list drops down under the field, whatever the application's style.
class TFlatComboBox : public QComboBox
{
    Q_OBJECT
public:
    static constexpr int kDefaultItemHeight = 13;
    static constexpr int kItemTextIndent = 2; // the item's text starts 2 pixels from the row's left edge
    static constexpr int kArrowButtonWidth = 15;

    explicit TFlatComboBox(QWidget *parent = nullptr);

    // -1 selects nothing; a write by the program raises no changed().
    int ItemIndex() const { return currentIndex(); }
    void setItemIndex(int index);
    // The selected item's text, empty when nothing is selected.
    QString Text() const { return currentText(); }

    int ItemHeight() const { return m_itemHeight; }
    void setItemHeight(int height);

    QColor Color() const { return m_color; }
    void setColor(QColor color);
    QColor ColorBorder() const { return m_colorBorder; }
    void setColorBorder(QColor color);
    QColor ColorArrowBackground() const { return m_colorArrowBackground; }
    void setColorArrowBackground(QColor color);
    QColor ColorArrow() const { return m_colorArrow; }
    void setColorArrow(QColor color);

    static QRect arrowButtonRect(const QRect &rect);
    static QRect itemRect(const QRect &rect);

    void paintCombo(QPainter &painter, const QRect &rect) const;
    // One row of the list, or the selected item inside the field.
    void paintItem(QPainter &painter, const QRect &row, int index, bool selected) const;

signals:
    // Each selection by the user, mouse or keyboard; Text() already holds the new item.
    void changed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    int m_itemHeight = kDefaultItemHeight;
    QColor m_color = Qt::white;
    QColor m_colorBorder;
    QColor m_colorArrowBackground = Qt::white;
    QColor m_colorArrow = Qt::black;
};
