#include "TFlatEdit.h"

#include "Chiffres.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLayout>
#include <QValidator>

namespace {

constexpr int kNoLimit = 32767; // QLineEdit's own default maximum length

// The text laid out on one line as the line edit lays out its own.
void layOut(QTextLayout &layout, Qt::LayoutDirection direction)
{
    QTextOption option = layout.textOption();
    option.setFlags(option.flags() | QTextOption::IncludeTrailingSpaces);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
}

// Routes every edit (typing, paste, drop, program write) through capitals.
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override
    {
        const QString upper = capitals(input);
        if (upper != input) {
            pos = int(capitals(QStringView(input).left(pos)).size());
            input = upper;
        }
        return Acceptable;
    }
};

} // namespace

// Capitals letter by letter: each letter becomes its own capital, or stays as it is
// when it has no single one ("ß", ligatures), so the text keeps its length and the
// caret its place. QString::toUpper and QLocale::toUpper both turn "ß" into "SS".
QString capitals(QStringView text)
{
    QString upper;
    upper.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t capital = QChar::toUpper(QChar::surrogateToUcs4(c, text.at(++i)));
            upper += QChar::fromUcs4(capital);
        } else {
            upper += c.toUpper();
        }
    }
    return upper;
}

TFlatEdit::TFlatEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setFrame(false);
    // With no frame the style paints no panel, so the widget fills its own background.
    setAutoFillBackground(true);
    applyMargins();
    applyColors();
    applyFocusPolicy();
    connect(this, &QLineEdit::textChanged, this, &TFlatEdit::changed);
}

QString TFlatEdit::Text() const
{
    return QLineEdit::text();
}

void TFlatEdit::setText(const QString &text)
{
    const QString held = m_charCase == TCharCase::ecUpperCase ? capitals(text) : text;
    if (held == Text())
        return;
    writeText(held);
}

void TFlatEdit::writeText(const QString &text)
{
    QLineEdit::setText(text);
    showStart();
}

void TFlatEdit::showStart()
{
    // The line edit scrolls to keep the caret in view; with the caret at the end a
    // text wider than the field would hide its sign and leading digits.
    setCursorPosition(0);
}

void TFlatEdit::setCharCase(TCharCase charCase)
{
    if (charCase == m_charCase)
        return;
    m_charCase = charCase;
    if (m_charCase == TCharCase::ecUpperCase) {
        if (!m_upperCase)
            m_upperCase = new UpperCaseValidator(this);
        setValidator(m_upperCase);
        writeText(capitals(QLineEdit::text()));
    } else {
        setValidator(nullptr);
    }
}

void TFlatEdit::setMaxLength(int length)
{
    length = qMax(0, length);
    if (length == m_maxLength)
        return;
    m_maxLength = length;
    QLineEdit::setMaxLength(length > 0 ? length : kNoLimit);
}

void TFlatEdit::setColorFlat(QColor color)
{
    if (color == m_colorFlat)
        return;
    m_colorFlat = color;
    applyColors();
}

void TFlatEdit::setColorFocused(QColor color)
{
    if (color == m_colorFocused)
        return;
    m_colorFocused = color;
    applyColors();
}

void TFlatEdit::setColorBorder(QColor color)
{
    if (color == m_colorBorder)
        return;
    m_colorBorder = color;
    update();
}

QColor TFlatEdit::currentColor() const
{
    return hasFocus() ? m_colorFocused : m_colorFlat;
}

void TFlatEdit::setDragOnPress(bool on)
{
    if (on == m_dragOnPress)
        return;
    m_dragOnPress = on;
    applyFocusPolicy();
}

void TFlatEdit::setTabStop(bool on)
{
    if (on == m_tabStop)
        return;
    m_tabStop = on;
    applyFocusPolicy();
}

void TFlatEdit::setBordered(bool on)
{
    if (on == m_bordered)
        return;
    m_bordered = on;
    applyMargins();
    update();
}

void TFlatEdit::applyColors()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, currentColor());
    pal.setColor(QPalette::Window, currentColor());
    setPalette(pal);
    update();
}

void TFlatEdit::applyFocusPolicy()
{
    // A field that drags on press must not take the focus from the click that starts the drag.
    if (m_tabStop)
        setFocusPolicy(m_dragOnPress ? Qt::TabFocus : Qt::StrongFocus);
    else
        setFocusPolicy(m_dragOnPress ? Qt::NoFocus : Qt::ClickFocus);
}

void TFlatEdit::applyMargins()
{
    if (!m_bordered) {
        setTextMargins(0, 0, 0, 0);
        return;
    }
    // Together with the line edit's own margins the text starts inside border and margin.
    setTextMargins(kFrameWidth - kLineEditHorizontalMargin, kFrameWidth - kLineEditVerticalMargin,
                   kFrameWidth - kLineEditHorizontalMargin, kFrameWidth - kLineEditVerticalMargin);
}

void TFlatEdit::paintFrame(QPainter &painter, const QRect &rect) const
{
    if (!m_bordered)
        return;
    const QRegion margin = QRegion(rect.adjusted(kBorderWidth, kBorderWidth, -kBorderWidth, -kBorderWidth))
                               .subtracted(QRegion(rect.adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth)));
    for (const QRect &part : margin)
        painter.fillRect(part, currentColor());
    paintBorder(painter, rect, m_colorBorder);
}

void TFlatEdit::paintBorder(QPainter &painter, const QRect &rect, const QColor &color)
{
    if (rect.width() < 1 || rect.height() < 1)
        return;
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), color);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), color);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), color);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), color);
}

QRect TFlatEdit::textLineRect(const QString &text) const
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                               .marginsRemoved(textMargins());
    const QFontMetrics metrics = fontMetrics();
    const int height = qMax(metrics.boundingRect(text).height(), metrics.height());
    int top = contents.y() + (contents.height() - height + 1) / 2;
    if (alignment() & Qt::AlignTop)
        top = contents.y() + kLineEditVerticalMargin;
    else if (alignment() & Qt::AlignBottom)
        top = contents.y() + contents.height() - height - kLineEditVerticalMargin;
    return QRect(contents.x() + kLineEditHorizontalMargin, top,
                 contents.width() - 2 * kLineEditHorizontalMargin, height);
}

QString TFlatEdit::shownText() const
{
    const QString text = QLineEdit::text();
    if (!isReadOnly())
        return text;
    if (text == m_shownFor && font() == m_shownFont && width() == m_shownWidth)
        return m_shown;
    // The line edit shows a text without scrolling when its width, and one pixel for
    // the caret, fit in the line.
    const int room = textLineRect(text).width();
    const QFont police = font();
    const auto fits = [&](const std::string &candidate) {
        QTextLayout layout(QString::fromStdString(candidate), police);
        layOut(layout, layoutDirection());
        return qRound(layout.lineAt(0).naturalTextWidth()) + 1 <= room;
    };
    m_shown = QString::fromStdString(ExposantQuiTient(text.toStdString(), fits));
    m_shownFor = text;
    m_shownFont = police;
    m_shownWidth = width();
    return m_shown;
}

void TFlatEdit::paintShown(QPainter &painter, const QString &shown) const
{
    // The line edit's own steps, with the shortened text in place of its own.
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                               .marginsRemoved(textMargins());
    painter.save();
    painter.setClipRect(contents);

    QTextLayout layout(shown, font());
    layOut(layout, layoutDirection());
    const QRect line = textLineRect(shown);
    // The shortened text fits, so the line edit would scroll it only to align it.
    const int widthUsed = qRound(layout.lineAt(0).naturalTextWidth()) + 1;
    int scroll = 0;
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignRight)
        scroll = widthUsed - line.width() + 1;
    else if (horizontal & Qt::AlignHCenter)
        scroll = (widthUsed - line.width()) / 2;
    const QPoint topLeft = line.topLeft() - QPoint(scroll, qRound(layout.lineAt(0).ascent()) - fontMetrics().ascent());

    // A selection of the whole text, or of its sign and leading digits, covers the same
    // characters of the shortened one; the exponent keeps its place from the end.
    QList<QTextLayout::FormatRange> selections;
    if (hasSelectedText()) {
        const int fullExponent = int(text().lastIndexOf(u'E'));
        const int shownExponent = int(shown.lastIndexOf(u'E'));
        const auto place = [&](int position) {
            if (position < fullExponent)
                return qMin(position, shownExponent);
            return shownExponent + qMin(position - fullExponent, int(shown.size()) - shownExponent);
        };
        const int start = place(selectionStart());
        const int end = place(selectionEnd());
        if (start < end) {
            QTextLayout::FormatRange range;
            range.start = start;
            range.length = end - start;
            range.format.setBackground(palette().brush(QPalette::Highlight));
            range.format.setForeground(palette().brush(QPalette::HighlightedText));
            selections.append(range);
        }
    }
    painter.setPen(palette().text().color());
    layout.draw(&painter, topLeft, selections, contents);
    painter.restore();
}

void TFlatEdit::paintEvent(QPaintEvent *event)
{
    const QString shown = shownText();
    if (shown == QLineEdit::text()) {
        QLineEdit::paintEvent(event);
    } else {
        QPainter painter(this);
        paintShown(painter, shown);
    }
    QPainter painter(this);
    paintFrame(painter, rect());
}

void TFlatEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Tab selects the whole text with the caret at its end: keep the selection, caret in front.
    const int length = int(text().size());
    if (inputMask().isEmpty() && length > 0 && selectionStart() == 0 && selectionLength() == length
        && cursorPosition() == length)
        setSelection(length, -length);
    applyColors();
}

void TFlatEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // A field left for another one shows its text from the start again, as the printed page does;
    // a menu or another window only passes by. Masked texts always fit and keep their caret.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && inputMask().isEmpty())
        showStart();
    applyColors();
}

void TFlatEdit::startDrag()
{
    if (m_dragging)
        return;
    m_dragging = true;
    m_hadCursorBeforeDrag = testAttribute(Qt::WA_SetCursor);
    m_cursorBeforeDrag = cursor();
    setCursor(Qt::ForbiddenCursor);
}

void TFlatEdit::mousePressEvent(QMouseEvent *event)
{
    if (m_dragging) {
        event->accept();
        return;
    }
    if (m_dragOnPress && event->button() == Qt::LeftButton) {
        startDrag();
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void TFlatEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click starts a drag again instead of selecting a word.
    if (m_dragging || (m_dragOnPress && event->button() == Qt::LeftButton)) {
        startDrag();
        event->accept();
        return;
    }
    QLineEdit::mouseDoubleClickEvent(event);
}

void TFlatEdit::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        event->accept();
        return;
    }
    QLineEdit::mouseMoveEvent(event);
}

void TFlatEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging) {
        if (event->button() == Qt::LeftButton) {
            m_dragging = false;
            if (m_hadCursorBeforeDrag)
                setCursor(m_cursorBeforeDrag);
            else
                unsetCursor();
        }
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TFlatEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // The field's own edit menu answers the right-click; the window's menu must not see it.
    QLineEdit::contextMenuEvent(event);
    event->accept();
}
