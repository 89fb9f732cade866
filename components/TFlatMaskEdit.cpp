#include "TFlatMaskEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>

namespace {

// Focus moves that leave the field where it is for its window: no exit, no new entry.
bool staysInWindow(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

// What the user does with the mouse, the wheel, the keyboard or a touch screen.
bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

TFlatMaskEdit::TFlatMaskEdit(QWidget *parent)
    : TFlatEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this] { m_modified = true; });
}

QString TFlatMaskEdit::MessageSaisieIncorrecte()
{
    return QStringLiteral("Valeur d'entrée incorrecte. Utiliser Echap pour abandonner les modifications");
}

void TFlatMaskEdit::setEditMask(const QString &mask)
{
    if (mask == m_editMask)
        return;
    const QString kept = Text();
    m_editMask = mask;
    parseMask();
    if (m_positions.empty()) {
        setInputMask(QString());
        writeText(kept);
        return;
    }
    applyMask(fitToMask(kept));
}

void TFlatMaskEdit::setDateSeparator(QChar separator)
{
    if (separator == m_dateSeparator)
        return;
    if (m_positions.empty()) {
        m_dateSeparator = separator;
        return;
    }
    QString fitted = fittedNow();
    m_dateSeparator = separator;
    for (std::size_t i = 0; i < m_positions.size(); ++i)
        if (m_positions[i].isDateSeparator)
            fitted[int(i)] = separator;
    applyMask(fitted);
}

void TFlatMaskEdit::parseMask()
{
    m_positions.clear();
    m_leadingBlanks = false;
    m_keepLiterals = true;
    m_blank = u'_';

    const auto add = [this](Accepts accepts, bool required) {
        m_positions.push_back(Position{accepts, required, QChar(), false});
    };
    const auto addLiteral = [this](QChar c, bool isDateSeparator) {
        m_positions.push_back(Position{Accepts::Literal, false, c, isDateSeparator});
    };

    qsizetype i = 0;
    bool escaped = false;
    for (; i < m_editMask.size(); ++i) {
        const QChar c = m_editMask.at(i);
        if (escaped) {
            addLiteral(c, false);
            escaped = false;
            continue;
        }
        if (c == u';')
            break;
        switch (c.unicode()) {
        case u'\\': escaped = true; break;
        case u'!': m_leadingBlanks = true; break;
        case u'0': add(Accepts::Digit, true); break;
        case u'9': add(Accepts::Digit, false); break;
        case u'#': add(Accepts::DigitOrSign, false); break;
        case u'L': add(Accepts::Letter, true); break;
        case u'l': add(Accepts::Letter, false); break;
        case u'A': add(Accepts::LetterOrDigit, true); break;
        case u'a': add(Accepts::LetterOrDigit, false); break;
        case u'C': add(Accepts::Any, true); break;
        case u'c': add(Accepts::Any, false); break;
        case u'/': addLiteral(c, true); break;
        default: addLiteral(c, false); break;
        }
    }
    if (i >= m_editMask.size())
        return;
    const QStringList settings = m_editMask.mid(i + 1).split(u';');
    if (!settings.value(0).isEmpty())
        m_keepLiterals = settings.at(0) != u"0";
    if (!settings.value(1).isEmpty())
        m_blank = settings.at(1).at(0);
}

void TFlatMaskEdit::applyMask(const QString &fitted)
{
    // Every digit position is optional for the line edit: required ones are tested on leaving.
    QString lineEditMask;
    for (std::size_t i = 0; i < m_positions.size(); ++i) {
        switch (m_positions[i].accepts) {
        case Accepts::Literal: lineEditMask += u'\\'; lineEditMask += shownLiteral(literalAt(int(i))); break;
        case Accepts::Digit: lineEditMask += u'0'; break;
        case Accepts::DigitOrSign: lineEditMask += u'#'; break;
        case Accepts::Letter: lineEditMask += u'a'; break;
        case Accepts::LetterOrDigit: lineEditMask += u'n'; break;
        case Accepts::Any: lineEditMask += u'x'; break;
        }
    }
    lineEditMask += u';';
    lineEditMask += m_blank;
    setInputMask(lineEditMask);
    writeText(displayOf(fitted));
}

QChar TFlatMaskEdit::shownLiteral(QChar literal)
{
    // The line edit's mask ends at its first ';', escaped or not: the Greek question mark,
    // canonically the same character and drawn alike, stands in for it on screen.
    constexpr QChar kGreekQuestionMark = u'\u037e';
    return literal == u';' ? kGreekQuestionMark : literal;
}

QChar TFlatMaskEdit::literalAt(int index) const
{
    const Position &position = m_positions[std::size_t(index)];
    return position.isDateSeparator ? m_dateSeparator : position.literal;
}

bool TFlatMaskEdit::fits(QChar c, const Position &position) const
{
    switch (position.accepts) {
    case Accepts::Literal: return false;
    case Accepts::Digit: return isAsciiDigit(c);
    case Accepts::DigitOrSign: return isAsciiDigit(c) || c == u'+' || c == u'-';
    case Accepts::Letter: return c.isLetter();
    case Accepts::LetterOrDigit: return c.isLetterOrNumber();
    case Accepts::Any: return c.isPrint() && !c.isSpace();
    }
    return false;
}

bool TFlatMaskEdit::closesGroup(QChar c, int index) const
{
    // A slash is the mask's own sign for the date separator, whatever the regional one.
    return c == literalAt(index) || (m_positions[std::size_t(index)].isDateSeparator && c == kDefaultDateSeparator);
}

QString TFlatMaskEdit::fitToMask(const QString &text) const
{
    const int count = int(m_positions.size());
    QString fitted(count, u' ');
    bool laidOutAsMask = text.size() == count;
    bool hasLiteral = false;
    for (int i = 0; i < count; ++i) {
        if (m_positions[std::size_t(i)].accepts != Accepts::Literal)
            continue;
        fitted[i] = literalAt(i);
        hasLiteral = hasLiteral || std::any_of(text.cbegin(), text.cend(), [&](QChar c) { return closesGroup(c, i); });
        laidOutAsMask = laidOutAsMask && !text.at(i).isLetterOrNumber();
    }

    if (laidOutAsMask) {
        // A text as long as the mask, with separators of its own where the mask has its
        // literals ("14/04/1974" under a "." separator): position by position.
        for (int i = 0; i < count; ++i) {
            const Position &position = m_positions[std::size_t(i)];
            if (position.accepts != Accepts::Literal)
                fitted[i] = fits(text.at(i), position) ? text.at(i) : u' ';
        }
        return fitted;
    }

    // A text in the mask's own shape, as Text() gives it, is taken position by position:
    // with a blank or a digit as separator, reading it group by group would shift it.
    bool sameShape = m_keepLiterals && text.size() == count;
    for (int i = 0; sameShape && i < count; ++i)
        if (m_positions[std::size_t(i)].accepts == Accepts::Literal)
            sameShape = text.at(i) == fitted[i];
    if (sameShape) {
        for (int i = 0; i < count; ++i) {
            const Position &position = m_positions[std::size_t(i)];
            if (position.accepts != Accepts::Literal)
                fitted[i] = fits(text.at(i), position) ? text.at(i) : u' ';
        }
        return fitted;
    }

    if (!hasLiteral) {
        // A text without separators fills the positions one character after another.
        qsizetype next = 0;
        for (int i = 0; i < count && next < text.size(); ++i) {
            const Position &position = m_positions[std::size_t(i)];
            if (position.accepts == Accepts::Literal)
                continue;
            const QChar c = text.at(next++);
            fitted[i] = fits(c, position) ? c : u' ';
        }
        return fitted;
    }

    // Otherwise each group of positions takes the text up to the literal that closes it.
    QStringView rest(text);
    int i = 0;
    while (i < count) {
        if (m_positions[std::size_t(i)].accepts == Accepts::Literal) {
            if (!rest.isEmpty() && closesGroup(rest.front(), i))
                rest = rest.mid(1);
            ++i;
            continue;
        }
        int end = i;
        while (end < count && m_positions[std::size_t(end)].accepts != Accepts::Literal)
            ++end;
        QStringView piece = rest;
        if (end < count) {
            const auto close = std::find_if(rest.cbegin(), rest.cend(), [&](QChar c) { return closesGroup(c, end); });
            piece = rest.left(close - rest.cbegin());
        }
        rest = rest.mid(piece.size());
        const int length = end - i;
        piece = piece.left(length);
        const int pad = length - int(piece.size());
        const int first = m_leadingBlanks ? i + pad : i;
        for (qsizetype k = 0; k < piece.size(); ++k) {
            const QChar c = piece.at(k);
            fitted[first + int(k)] = fits(c, m_positions[std::size_t(first + k)]) ? c : u' ';
        }
        i = end;
    }
    return fitted;
}

QString TFlatMaskEdit::displayOf(const QString &fitted) const
{
    QString shown = fitted;
    for (qsizetype i = 0; i < shown.size() && i < qsizetype(m_positions.size()); ++i) {
        if (m_positions[std::size_t(i)].accepts == Accepts::Literal)
            shown[i] = shownLiteral(shown[i]);
        else if (shown[i] == u' ')
            shown[i] = m_blank;
    }
    return shown;
}

QString TFlatMaskEdit::fittedNow() const
{
    // The line edit's own text drops blanks, so the positions are read from what it shows.
    const QString shown = displayText();
    QString fitted;
    for (int i = 0; i < int(m_positions.size()); ++i) {
        if (m_positions[std::size_t(i)].accepts == Accepts::Literal) {
            fitted += literalAt(i);
            continue;
        }
        const QChar c = i < shown.size() ? shown.at(i) : m_blank;
        fitted += c == m_blank ? QChar(u' ') : c;
    }
    return fitted;
}

QString TFlatMaskEdit::Text() const
{
    if (m_positions.empty())
        return TFlatEdit::Text();
    const QString fitted = fittedNow();
    if (m_keepLiterals)
        return fitted;
    QString text;
    for (int i = 0; i < int(m_positions.size()); ++i)
        if (m_positions[std::size_t(i)].accepts != Accepts::Literal)
            text += fitted.at(i);
    return text;
}

void TFlatMaskEdit::setText(const QString &text)
{
    if (m_positions.empty()) {
        TFlatEdit::setText(text);
        return;
    }
    const QString fitted = fitToMask(text);
    if (fitted == fittedNow())
        return;
    m_modified = false;
    writeText(displayOf(fitted));
}

int TFlatMaskEdit::firstInvalidPosition() const
{
    const QString fitted = fittedNow();
    for (int i = 0; i < int(m_positions.size()); ++i)
        if (m_positions[std::size_t(i)].required && fitted.at(i) == u' ')
            return i;
    return -1;
}

bool TFlatMaskEdit::ValidateEdit()
{
    if (m_positions.empty() || !m_modified)
        return true;
    const int position = firstInvalidPosition();
    if (position < 0)
        return true;
    QApplication::beep();
    reportError(position);
    return false;
}

void TFlatMaskEdit::reportError(int position)
{
    setCursorPosition(position);
    // Whoever shows the message may move the focus: that move must not test the text again.
    m_reporting = true;
    emit erreurSaisie(MessageSaisieIncorrecte());
    m_reporting = false;
}

void TFlatMaskEdit::refocusAfterError(int position)
{
    if (!isVisible() || !isEnabled())
        return;
    m_refocusing = true;
    setFocus(Qt::OtherFocusReason);
    m_refocusing = false;
    reportError(position);
}

void TFlatMaskEdit::focusInEvent(QFocusEvent *event)
{
    TFlatEdit::focusInEvent(event);
    if (!m_entered && !m_refocusing) {
        m_textOnEntry = Text();
        m_modified = false;
    }
    m_entered = true;
}

void TFlatMaskEdit::focusOutEvent(QFocusEvent *event)
{
    TFlatEdit::focusOutEvent(event);
    if (staysInWindow(event->reason()))
        return;
    m_entered = false;
    if (m_reporting || m_positions.empty() || !m_modified)
        return;
    const int position = firstInvalidPosition();
    if (position < 0)
        return;
    QApplication::beep();
    // The focus is still moving; it is taken back, and the error reported, once the move is over.
    // Until then no other control acts on the user's input: the click that took the focus away
    // may have its release already queued behind this (a tap, a remote desktop, automation).
    holdUserInput(true);
    QTimer::singleShot(0, this, [this, position] {
        holdUserInput(false);
        refocusAfterError(position);
    });
}

void TFlatMaskEdit::holdUserInput(bool hold)
{
    if (hold == m_holdingInput)
        return;
    m_holdingInput = hold;
    if (hold)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool TFlatMaskEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Widgets only: the windows' own handling of the mouse (press and grab bookkeeping) goes on.
    if (m_holdingInput && isUserInput(event->type())
        && (watched->isWidgetType() || event->type() == QEvent::Shortcut))
        return true;
    return TFlatEdit::eventFilter(watched, event);
}

void TFlatMaskEdit::keyPressEvent(QKeyEvent *event)
{
    if (!m_positions.empty()) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (!ValidateEdit()) {
                event->accept();
                return;
            }
        } else if (event->key() == Qt::Key_Escape && m_modified) {
            setText(m_textOnEntry);
            m_modified = false;
            event->accept();
            return;
        }
    }
    TFlatEdit::keyPressEvent(event);
}
