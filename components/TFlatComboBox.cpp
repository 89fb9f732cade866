#include "TFlatComboBox.h"

#include "TFlatEdit.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionComboBox>

namespace {

constexpr int kArrowRows = 4; // the arrow is a triangle 7 pixels wide and 4 high

// Hands the list's rows to the combo box, which draws them as it draws its own field.
class ItemRows : public QAbstractItemDelegate
{
public:
    explicit ItemRows(TFlatComboBox *combo)
        : QAbstractItemDelegate(combo)
        , m_combo(combo)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        m_combo->paintItem(*painter, option.rect, index.row(), option.state.testFlag(QStyle::State_Selected));
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const int width = m_combo->fontMetrics().horizontalAdvance(m_combo->itemText(index.row()));
        return QSize(width + 2 * TFlatComboBox::kItemTextIndent, m_combo->ItemHeight());
    }

private:
    TFlatComboBox *m_combo;
};

// The field's style as a drop-down list: some styles open the list as a menu laid over the
// field, its current row on the field; a drop-down list opens under the field, as wide as it.
class DropDownList : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget) const override
    {
        // The list takes its top left from this rectangle's bottom left, or its bottom left from
        // its top left when there is no room below: one row past the field either way.
        if (control == CC_ComboBox && sub == SC_ComboBoxListBoxPopup)
            return option->rect.adjusted(0, -1, 0, 1);
        return QProxyStyle::subControlRect(control, option, sub, widget);
    }
};

} // namespace

TFlatComboBox::TFlatComboBox(QWidget *parent)
    : QComboBox(parent)
    , m_colorBorder(TFlatEdit::kColorBorder)
{
    setEditable(false);
    auto *style = new DropDownList;
    style->setParent(this);
    setStyle(style);
    setItemDelegate(new ItemRows(this));
    // activated() comes from the user only and after the selection is made.
    connect(this, &QComboBox::activated, this, &TFlatComboBox::changed);
}

void TFlatComboBox::setItemIndex(int index)
{
    setCurrentIndex(index);
}

void TFlatComboBox::setItemHeight(int height)
{
    if (height == m_itemHeight)
        return;
    m_itemHeight = height;
    view()->doItemsLayout();
    update();
}

void TFlatComboBox::setColor(QColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void TFlatComboBox::setColorBorder(QColor color)
{
    if (color == m_colorBorder)
        return;
    m_colorBorder = color;
    update();
}

void TFlatComboBox::setColorArrowBackground(QColor color)
{
    if (color == m_colorArrowBackground)
        return;
    m_colorArrowBackground = color;
    update();
}

void TFlatComboBox::setColorArrow(QColor color)
{
    if (color == m_colorArrow)
        return;
    m_colorArrow = color;
    update();
}

QRect TFlatComboBox::arrowButtonRect(const QRect &rect)
{
    const QRect inside = rect.adjusted(TFlatEdit::kBorderWidth, TFlatEdit::kBorderWidth, -TFlatEdit::kBorderWidth,
                                       -TFlatEdit::kBorderWidth);
    return QRect(inside.x() + inside.width() - kArrowButtonWidth, inside.y(), kArrowButtonWidth, inside.height());
}

QRect TFlatComboBox::itemRect(const QRect &rect)
{
    const QRect inner = rect.adjusted(TFlatEdit::kFrameWidth, TFlatEdit::kFrameWidth, -TFlatEdit::kFrameWidth,
                                      -TFlatEdit::kFrameWidth);
    return QRect(inner.x(), inner.y(), arrowButtonRect(rect).x() - inner.x(), inner.height());
}

void TFlatComboBox::paintItem(QPainter &painter, const QRect &row, int index, bool selected) const
{
    painter.fillRect(row, selected ? palette().color(QPalette::Highlight) : m_color);
    if (index < 0 || index >= count())
        return;
    painter.setFont(font());
    painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter.drawText(row.adjusted(kItemTextIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     itemText(index));
}

void TFlatComboBox::paintCombo(QPainter &painter, const QRect &rect) const
{
    painter.fillRect(rect.adjusted(1, 1, -1, -1), m_color);
    TFlatEdit::paintBorder(painter, rect, m_colorBorder);

    const QRect button = arrowButtonRect(rect);
    painter.fillRect(button, m_colorArrowBackground);
    painter.setPen(m_colorArrow);
    const int centreX = button.x() + button.width() / 2;
    const int top = button.y() + (button.height() - kArrowRows) / 2;
    for (int row = 0; row < kArrowRows; ++row) {
        const int half = kArrowRows - 1 - row;
        painter.drawLine(centreX - half, top + row, centreX + half, top + row);
    }

    // As in a list of the system, the field shows its selection highlighted while it has the focus.
    const bool highlighted = hasFocus() && !view()->isVisible();
    paintItem(painter, itemRect(rect), currentIndex(), highlighted);
}

void TFlatComboBox::contextMenuEvent(QContextMenuEvent *event)
{
    // The field has no edit menu: a right-click on it asks the window, through its context menu.
    event->ignore();
}

void TFlatComboBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintCombo(painter, rect());
}
