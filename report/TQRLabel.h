#pragma once

#include "TQRPrintable.h"

#include <QFont>
#include <QString>

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

// A text box of a report: one line of text in its font, cut to the box the way the 96 ppi
// screen measures it, on a white background unless transparent.
class TQRLabel : public TQRPrintable
{
    Q_OBJECT
public:
    explicit TQRLabel(QObject *parent = nullptr);

    const QString &Text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    const QFont &Font() const { return m_font; }
    void setFont(const QFont &font) { m_font = font; }
    TAlignment Alignment() const { return m_alignment; }
    void setAlignment(TAlignment alignment) { m_alignment = alignment; }
    bool Transparent() const { return m_transparent; }
    void setTransparent(bool transparent) { m_transparent = transparent; }

    // The text as the box can take it: a number in exponent form too wide for the box has
    // its mantissa rounded to the digits that fit, keeping its sign and exponent; any
    // other text is unchanged. Text() keeps what was received.
    QString FittedText() const;
    // The part of FittedText() that prints: the pieces (each ending after a blank or a hyphen)
    // that fit on the first line, or the leading characters of a first piece too wide alone.
    QString PrintedLine() const;
    // The text's extent in pixels in the label's font on the 96 ppi screen.
    int ScreenTextWidth(const QString &text) const;

    void Print(QPainter &p, double scale) const override;

private:
    QString m_text;
    QFont m_font;
    TAlignment m_alignment = TAlignment::taLeftJustify;
    bool m_transparent = false;
};
