#pragma once

#include "TFlatEdit.h"

#include <QString>
#include <vector>

// Flat field whose text follows an edit mask such as "!99/99/0000;1;_", for dates typed digit by digit.
//
// Mask language: '0' a required digit, '9' an optional digit, '#' an optional digit or sign,
// 'L'/'l' a required/optional letter, 'A'/'a' a required/optional letter or digit, 'C'/'c' a
// required/optional character; '/' stands for the date separator, '\' makes the next character a
// literal, any other character is a literal; a leading '!' pads short groups with leading blanks.
// After the first ';', '1' keeps the literals in Text() and '0' drops them; after the second, the
// character shown in an empty position.
class TFlatMaskEdit : public TFlatEdit
{
    Q_OBJECT
public:
    static constexpr QChar kDefaultDateSeparator = u'/';

    explicit TFlatMaskEdit(QWidget *parent = nullptr);

    static QString MessageSaisieIncorrecte();

    QString EditMask() const { return m_editMask; }
    void setEditMask(const QString &mask);

    QChar DateSeparator() const { return m_dateSeparator; }
    void setDateSeparator(QChar separator);

    // With a mask: one blank for each empty position, literals as the mask says.
    QString Text() const override;
    // Fits the text to the mask; never tested against it.
    void setText(const QString &text) override;

    // Whether the user changed the text since the field was entered.
    bool Modified() const { return m_modified; }
    // Index of the first required position left blank, -1 when the text satisfies the mask.
    int firstInvalidPosition() const;

public slots:
    // Tests a text the user changed, as leaving the field does; false after beeping and reporting the error.
    bool ValidateEdit();

signals:
    void erreurSaisie(const QString &message);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Accepts { Literal, Digit, DigitOrSign, Letter, LetterOrDigit, Any };
    struct Position
    {
        Accepts accepts = Accepts::Literal;
        bool required = false;
        QChar literal; // for Literal positions; u'/' is replaced by the date separator
        bool isDateSeparator = false;
    };

    void parseMask();
    void applyMask(const QString &fitted);
    QChar literalAt(int index) const;
    static QChar shownLiteral(QChar literal);
    bool fits(QChar c, const Position &position) const;
    // Whether `c` in a program text ends the group before the literal at `index`.
    bool closesGroup(QChar c, int index) const;
    QString fitToMask(const QString &text) const;
    QString displayOf(const QString &fitted) const;
    QString fittedNow() const;
    void reportError(int position);
    void refocusAfterError(int position);
    // While an error found on leaving waits to be reported, the user's input reaches no widget.
    void holdUserInput(bool hold);

    QString m_editMask;
    QChar m_dateSeparator = kDefaultDateSeparator;
    std::vector<Position> m_positions;
    bool m_leadingBlanks = false;
    bool m_keepLiterals = true;
    QChar m_blank = u'_';

    QString m_textOnEntry;
    bool m_modified = false;
    bool m_entered = false;
    bool m_refocusing = false; // the focus comes back after an error: not a new entry
    bool m_reporting = false;  // an error is being reported: focus moves are not validated
    bool m_holdingInput = false;
};
