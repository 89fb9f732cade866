/*
 * Runs a whole-number field made of a TFlatEdit child and two buttons it paints itself. The
 * child's text is where the value lives: Value() parses it, setValue() rewrites it, and the
 * child's changed signal is announced to accessibility, then passed on as the field's own. Mouse
 * handlers keep the held button in m_pressed and start a timer whose ticks step the value; the
 * release adds a step. Keys are caught by an event filter on the child, which holds the focus, and
 * with the editor off typed digits gather in m_typed until they form a permitted value.
 */
#include "TFlatSpinEditInteger.h"

#include "Accessibilite.h"

#include "TFlatEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QValidator>

#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

constexpr QColor kButtonFace{255, 255, 255};
constexpr QColor kButtonFacePressed{224, 224, 224};
constexpr QColor kArrowColor{0, 0, 0};
constexpr int kArrowRows = 3; // the arrow is a triangle 5 pixels wide and 3 high

QRect innerRect(const QRect &rect)
{
    return rect.adjusted(TFlatEdit::kFrameWidth, TFlatEdit::kFrameWidth, -TFlatEdit::kFrameWidth,
                         -TFlatEdit::kFrameWidth);
}

// An optional sign, then `digitsNeeded` or more ASCII digits, and nothing else (a final line feed
// aside, as a regular expression's "$" allows). Plain code: a pattern engine is not worth loading
// at start-up for this.
bool isSignedDigits(QStringView text, int digitsNeeded)
{
    if (text.endsWith(u'\n'))
        text.chop(1);
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-'))
        text = text.mid(1);
    if (text.size() < digitsNeeded)
        return false;
    // Compared with '0' to '9' rather than through QChar::isDigit(), which also accepts the digits
    // of other scripts.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// What the editor lets the user type when it is on: a sign and digits.
class SignedDigitsValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        // Needing no digit lets the user empty the field or begin with a lone "-". The bounds are
        // not tested here, so a typed number may lie outside them until the next step clamps it.
        return isSignedDigits(input, 0) && !input.endsWith(u'\n') ? Acceptable : Invalid;
    }
};

// Keys that would edit the text: refused when the editor is off.
bool editsText(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        break;
    }
    // Ctrl and Meta combinations such as Ctrl+C are commands, not text, so they still reach the
    // read-only editor.
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QString text = event->text();
    // Tab yields a control character and the arrows yield no text, so neither counts as an edit.
    return !text.isEmpty() && text.at(0).isPrint();
}

} // namespace

TFlatSpinEditInteger::TFlatSpinEditInteger(QWidget *parent)
    : QWidget(parent)
    , m_editor(new TFlatEdit(this))
    , m_repeatTimer(new QTimer(this))
    , m_colorBorder(TFlatEdit::kColorBorder)
{
    m_editor->setObjectName(QStringLiteral("editor"));
    m_repeatTimer->setObjectName(QStringLiteral("repeatTimer"));
    m_editor->setBordered(false);
    // Written before the signals are connected, so the initial "0" emits no change from this
    // field.
    m_editor->setText(QStringLiteral("0"));
    m_editor->installEventFilter(this);
    // Must come before setFocusProxy(): Qt passes a widget's focus policy on to its proxy, so the
    // reverse order would make the editor unfocusable.
    setFocusPolicy(Qt::NoFocus);
    setFocusProxy(m_editor);
    applyEditorState();
    connect(m_editor, &TFlatEdit::changed, this, [this] {
        if (!AnnoncesEcoutees())
            return;
        QAccessibleValueChangeEvent evenement(this, Value());
        Annoncer(evenement);
        // A screen reader follows the focus, which the text part holds for the field.
        if (m_editor->hasFocus()) {
            QAccessibleValueChangeEvent auFocus(m_editor, Value());
            Annoncer(auFocus);
        }
    });
    // Connected after the announcement above; Qt calls slots in connection order, so accessibility
    // hears of the new value before the field's own listeners.
    connect(m_editor, &TFlatEdit::changed, this, &TFlatSpinEditInteger::changed);
    connect(m_repeatTimer, &QTimer::timeout, this, &TFlatSpinEditInteger::repeatStep);
}

QString TFlatSpinEditInteger::Text() const
{
    return m_editor->Text();
}

void TFlatSpinEditInteger::setText(const QString &text)
{
    m_editor->setText(text);
}

// An empty text, a lone sign or a number too large for an int, such as "99999999999", gives
// MinValue. The bounds are not applied: with a maximum of 100, a text of "500" still returns 500.
int TFlatSpinEditInteger::Value() const
{
    const QString text = Text();
    if (!isSignedDigits(text, 1))
        return m_minValue;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : m_minValue;
}

void TFlatSpinEditInteger::setValue(int value)
{
    // Equal bounds mean an unbounded field.
    if (m_minValue != m_maxValue)
        value = qBound(m_minValue, value, m_maxValue);
    setText(QString::number(value));
}

// Only stores the bound: a text now out of range stays as it is until the next setValue().
// MinValue must not exceed MaxValue, as the clamping relies on that order.
void TFlatSpinEditInteger::setMinValue(int value)
{
    m_minValue = value;
}

void TFlatSpinEditInteger::setMaxValue(int value)
{
    m_maxValue = value;
}

void TFlatSpinEditInteger::setIncrement(int increment)
{
    m_increment = increment;
}

void TFlatSpinEditInteger::setEditorEnabled(bool on)
{
    if (on == m_editorEnabled)
        return;
    m_editorEnabled = on;
    applyEditorState();
}

void TFlatSpinEditInteger::applyEditorState()
{
    m_editor->setReadOnly(!m_editorEnabled);
    // The validator is created once, the first time the editor is on, and belongs to the editor.
    // Turning the editor off leaves it in place.
    if (m_editorEnabled && !m_editor->validator())
        m_editor->setValidator(new SignedDigitsValidator(m_editor));
}

QColor TFlatSpinEditInteger::ColorFlat() const
{
    return m_editor->ColorFlat();
}

void TFlatSpinEditInteger::setColorFlat(QColor color)
{
    if (color == ColorFlat())
        return;
    m_editor->setColorFlat(color);
    // The editor repaints itself, but paintSpin() fills this widget's own surface with the
    // editor's colour too.
    update();
}

QColor TFlatSpinEditInteger::ColorFocused() const
{
    return m_editor->ColorFocused();
}

void TFlatSpinEditInteger::setColorFocused(QColor color)
{
    if (color == ColorFocused())
        return;
    m_editor->setColorFocused(color);
    update();
}

void TFlatSpinEditInteger::setColorBorder(QColor color)
{
    if (color == m_colorBorder)
        return;
    m_colorBorder = color;
    update();
}

bool TFlatSpinEditInteger::DragOnPress() const
{
    return m_editor->DragOnPress();
}

void TFlatSpinEditInteger::setDragOnPress(bool on)
{
    m_editor->setDragOnPress(on);
}

bool TFlatSpinEditInteger::TabStop() const
{
    return m_editor->TabStop();
}

void TFlatSpinEditInteger::setTabStop(bool on)
{
    m_editor->setTabStop(on);
}

QRect TFlatSpinEditInteger::upButtonRect(const QRect &rect)
{
    const QRect inner = innerRect(rect);
    // With an inner area 100 pixels wide starting at 0, the up button covers columns 79 to 89 and
    // the down button 89 to 99, sharing column 89.
    return QRect(inner.x() + inner.width() - kButtonsWidth, inner.y(), kButtonWidth, inner.height());
}

QRect TFlatSpinEditInteger::downButtonRect(const QRect &rect)
{
    return upButtonRect(rect).translated(kButtonWidth - 1, 0);
}

QRect TFlatSpinEditInteger::editorRect(const QRect &rect)
{
    // Reaches over the margin by the line edit's own margins, so the text starts where a flat edit's does.
    const QRect inner = innerRect(rect);
    // The text part stops where the up button begins; its right side gets no extra margin below,
    // so it never covers the button.
    const QRect text(inner.x(), inner.y(), upButtonRect(rect).x() - inner.x(), inner.height());
    return text.adjusted(-TFlatEdit::kLineEditHorizontalMargin, -TFlatEdit::kLineEditVerticalMargin, 0,
                         TFlatEdit::kLineEditVerticalMargin);
}

int TFlatSpinEditInteger::repeatDelay() const
{
    // Gives the timer's full interval, not the time left: 400 after the press, 100 once repeating.
    return m_repeatTimer->isActive() ? m_repeatTimer->interval() : 0;
}

void TFlatSpinEditInteger::stepUp()
{
    step(+1);
}

void TFlatSpinEditInteger::stepDown()
{
    step(-1);
}

void TFlatSpinEditInteger::step(int direction)
{
    // Computed in 64 bits so that stepping up from 2147483647 is clamped instead of overflowing.
    // The result is not aligned on the steps: with an increment of 5, 7 becomes 12.
    const qint64 next = qint64(Value()) + direction * qint64(m_increment);
    setValue(int(std::clamp<qint64>(next, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
}

void TFlatSpinEditInteger::repeatStep()
{
    if (m_pressed == TSpinButton::None) {
        m_repeatTimer->stop();
        return;
    }
    // Replaces the longer first delay with the repeat interval. The timer keeps running while the
    // pointer is off the button, so stepping resumes when it comes back.
    m_repeatTimer->start(kRepeatIntervalMs);
    if (m_pointerOnPressed)
        step(m_pressed == TSpinButton::Up ? +1 : -1);
}

QRect TFlatSpinEditInteger::rectOf(TSpinButton button) const
{
    switch (button) {
    case TSpinButton::Up: return upButtonRect(rect());
    case TSpinButton::Down: return downButtonRect(rect());
    case TSpinButton::None: break;
    }
    return QRect();
}

TFlatSpinEditInteger::TSpinButton TFlatSpinEditInteger::buttonAt(const QPoint &point) const
{
    // The shared column belongs to the down button, which is drawn over the up button.
    if (downButtonRect(rect()).contains(point))
        return TSpinButton::Down;
    if (upButtonRect(rect()).contains(point))
        return TSpinButton::Up;
    return TSpinButton::None;
}

void TFlatSpinEditInteger::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // While a button is held, a further press is ignored and cannot change which one repeats.
    if (event->button() != Qt::LeftButton || m_pressed != TSpinButton::None)
        return;
    m_pressed = buttonAt(event->position().toPoint());
    if (m_pressed == TSpinButton::None)
        return;
    m_pointerOnPressed = true;
    // The press itself does not step: the value moves on a timer tick or on release.
    m_repeatTimer->start(kRepeatDelayMs);
    update();
}

void TFlatSpinEditInteger::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (m_pressed == TSpinButton::None)
        return;
    const bool over = rectOf(m_pressed).contains(event->position().toPoint());
    if (over == m_pointerOnPressed)
        return;
    m_pointerOnPressed = over;
    update();
}

void TFlatSpinEditInteger::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || m_pressed == TSpinButton::None)
        return;
    // Kept aside because the press state is cleared before stepping, so listeners to the change
    // see no button held.
    const TSpinButton released = m_pressed;
    const bool over = rectOf(released).contains(event->position().toPoint());
    m_pressed = TSpinButton::None;
    m_pointerOnPressed = false;
    m_repeatTimer->stop();
    update();
    // This step comes on top of the repeats: a hold of 650 ms ticks at about 400, 500 and 600 ms,
    // then the release makes a fourth step. Releasing elsewhere cancels it.
    if (over)
        step(released == TSpinButton::Up ? +1 : -1);
}

void TFlatSpinEditInteger::contextMenuEvent(QContextMenuEvent *event)
{
    // A right-click on the buttons belongs to the field, not to the window's menu.
    event->accept();
}

int TFlatSpinEditInteger::snapped(qint64 value) const
{
    // Equal bounds mean an unbounded field, where every whole number is a step.
    if (m_minValue == m_maxValue)
        return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    // Clamping first keeps the distance from MinValue non-negative, so the division below rounds
    // down.
    value = std::clamp<qint64>(value, m_minValue, m_maxValue);
    if (m_increment > 1) {
        // Adding half an increment rounds to the nearest step: from 0 by 5, 12 gives 14 / 5 = 2
        // steps, so 10, while 13 gives 3 steps, so 15.
        const qint64 steps = (value - m_minValue + m_increment / 2) / m_increment;
        value = m_minValue + steps * m_increment;
        // The last step may pass a maximum that is not itself on a step: in 0..23 by 5, 23 rounds
        // to 25 and falls back to 20.
        if (value > m_maxValue)
            value -= m_increment;
    }
    return int(value);
}

bool TFlatSpinEditInteger::onStep(qint64 value) const
{
    if (m_minValue == m_maxValue)
        return true;
    // An increment below 1 counts as 1, which also avoids a remainder by zero.
    return value >= m_minValue && value <= m_maxValue && (value - m_minValue) % std::max(1, m_increment) == 0;
}

void TFlatSpinEditInteger::commitTyped()
{
    if (m_typed.isEmpty())
        return;
    const qint64 typed = m_typed.toLongLong();
    // Emptied before the text is written, so listeners to the change find no digits pending.
    m_typed.clear();
    const int value = snapped(typed);
    if (QString::number(value) != Text())
        setText(QString::number(value));
}

bool TFlatSpinEditInteger::keyPress(QKeyEvent *event)
{
    if (!m_keyboardReached || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    constexpr int kPageSteps = 10;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // Pending digits are written first, so the step starts from the number just typed.
        commitTyped();
        const int direction = event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp ? +1 : -1;
        const int steps = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down ? 1 : kPageSteps;
        // Unlike the buttons, the keys land on a step: in 0..100 by 5, Up from 12 goes to 17, then
        // snaps to 15.
        setValue(snapped(qint64(Value()) + qint64(direction) * steps * m_increment));
        return true;
    }
    default:
        break;
    }
    if (m_editorEnabled)
        return false;
    // The editor is off: typed digits still choose a value, written once it is one of the field's
    // ("7" waits for the "2" of 72), the rest when the field is left or Enter is pressed.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        commitTyped();
        return true;
    case Qt::Key_Escape:
        if (m_typed.isEmpty())
            return false;
        // Drops only the pending digits; a value already written stays.
        m_typed.clear();
        return true;
    case Qt::Key_Backspace:
        if (!m_typed.isEmpty())
            m_typed.chop(1);
        return true;
    default:
        break;
    }
    const QString text = event->text();
    if (text.size() == 1 && text.at(0) >= u'0' && text.at(0) <= u'9') {
        constexpr int kMostDigits = 9; // a whole number an int always holds
        // A tenth digit starts a new number.
        if (m_typed.size() >= kMostDigits)
            m_typed.clear();
        m_typed += text;
        const qint64 typed = m_typed.toLongLong();
        // In 0..100 by 5, "2" waits and "25" is written. The digits stay pending, so a further "1"
        // makes 251, which leaves 25 shown until commitTyped() clamps it to 100.
        if (onStep(typed) && QString::number(typed) != Text())
            setText(QString::number(typed));
        return true;
    }
    return false;
}

bool TFlatSpinEditInteger::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        switch (event->type()) {
        case QEvent::KeyPress:
            // The field's own keys come first; what keyPress() leaves and would edit a
            // switched-off editor is refused with a beep.
            if (keyPress(static_cast<QKeyEvent *>(event)))
                return true;
            if (!m_editorEnabled && editsText(static_cast<QKeyEvent *>(event))) {
                QApplication::beep();
                return true;
            }
            break;
        case QEvent::FocusIn: {
            m_typed.clear();
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            m_keyboardReached = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                                || reason == Qt::ShortcutFocusReason;
            update();
            break;
        }
        case QEvent::FocusOut:
            // A menu or another window only passes by: the field keeps its keys.
            if (const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
                reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
                commitTyped();
                m_keyboardReached = false;
            }
            update();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFlatSpinEditInteger::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_editor->setGeometry(editorRect(rect()));
}

void TFlatSpinEditInteger::paintButton(QPainter &painter, const QRect &rect, TSpinButton button) const
{
    // A held button looks raised again while the pointer is off it, matching repeatStep(), which
    // then does not step.
    const bool sunken = m_pressed == button && m_pointerOnPressed;
    painter.fillRect(rect, sunken ? kButtonFacePressed : kButtonFace);
    TFlatEdit::paintBorder(painter, rect, m_colorBorder);

    const int shift = sunken ? 1 : 0;
    const int centreX = rect.x() + rect.width() / 2 + shift;
    const int centreY = rect.y() + rect.height() / 2 + shift;
    painter.setPen(kArrowColor);
    for (int row = 0; row < kArrowRows; ++row) {
        // Rows are 1, 3 and 5 pixels wide, drawn downwards from the tip for up and upwards from it
        // for down.
        const int y = button == TSpinButton::Up ? centreY - 1 + row : centreY + 1 - row;
        painter.drawLine(centreX - row, y, centreX + row, y);
    }
}

void TFlatSpinEditInteger::paintSpin(QPainter &painter, const QRect &rect) const
{
    painter.fillRect(rect.adjusted(1, 1, -1, -1), m_editor->currentColor());
    TFlatEdit::paintBorder(painter, rect, m_colorBorder);
    paintButton(painter, upButtonRect(rect), TSpinButton::Up);
    // Drawn last so that it owns the shared column, as buttonAt() assumes.
    paintButton(painter, downButtonRect(rect), TSpinButton::Down);
}

void TFlatSpinEditInteger::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintSpin(painter, rect());
}
