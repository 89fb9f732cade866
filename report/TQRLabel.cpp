#include "TQRLabel.h"

#include "Chiffres.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace {

// A paint device of 96 pixels per inch whatever the screen, so texts are cut the same on
// every machine. 3780 dots per metre is 96.01 ppi, which Qt rounds to 96.
const QPaintDevice &ecran96()
{
    static const QImage ecran = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return ecran;
}

// A line may end this far below its box, in tenths of a millimetre, and still print.
constexpr double kDepassementPermis = 1.0;

// A blank ends a piece, and so does a hyphen between two words. A minus sign is no break:
// before a digit it is a number's sign or its exponent's ("-37,5", "5,1E-17"), which must
// stay with its digits, and at the start of a word it joins nothing to break away from.
bool finDeMorceau(const QString &texte, qsizetype i)
{
    const QChar c = texte.at(i);
    if (c == u' ')
        return true;
    if (c != u'-')
        return false;
    const bool debutDeMot = i == 0 || texte.at(i - 1) == u' ';
    const bool avantUnChiffre = i + 1 < texte.size() && texte.at(i + 1).isDigit();
    return !debutDeMot && !avantUnChiffre;
}

} // namespace

TQRLabel::TQRLabel(QObject *parent)
    : TQRPrintable(parent)
{
}

int TQRLabel::ScreenTextWidth(const QString &text) const
{
    return QFontMetrics(m_font, &ecran96()).horizontalAdvance(text);
}

QString TQRLabel::FittedText() const
{
    const int largeurBoite = ScreenPixels(Width());
    const auto tient = [&](const std::string &s) {
        return ScreenTextWidth(QString::fromStdString(s)) + 1 <= largeurBoite;
    };
    return QString::fromStdString(ExposantQuiTient(m_text.toStdString(), tient));
}

QString TQRLabel::PrintedLine() const
{
    const int largeurBoite = ScreenPixels(Width());
    // The measure adds one pixel to the text's extent.
    const auto mesure = [this](const QString &s) { return ScreenTextWidth(s) + 1; };
    const QString texte = FittedText();

    QString ligne;
    qsizetype debut = 0;
    while (debut < texte.size()) {
        qsizetype fin = debut;
        while (fin < texte.size() && !finDeMorceau(texte, fin))
            ++fin;
        if (fin < texte.size())
            ++fin; // the blank or hyphen ends its piece
        const QString avec = ligne + texte.mid(debut, fin - debut);
        if (mesure(avec) > largeurBoite)
            break;
        ligne = avec;
        debut = fin;
    }
    if (!ligne.isEmpty() || texte.isEmpty())
        return ligne;

    // The first piece alone is too wide: its leading characters, the rest of it dropped.
    for (qsizetype i = 0; i < texte.size() && !finDeMorceau(texte, i);) {
        const qsizetype pas = texte.at(i).isHighSurrogate() && i + 1 < texte.size() ? 2 : 1;
        const QString avec = ligne + texte.mid(i, pas);
        if (mesure(avec) >= largeurBoite)
            break;
        ligne = avec;
        i += pas;
    }
    return ligne;
}

void TQRLabel::Print(QPainter &p, double scale) const
{
    const QRectF boite = DeviceRect(scale);
    if (!m_transparent)
        p.fillRect(boite, Qt::white);
    if (QFontMetricsF(m_font, p.device()).height() > boite.height() + kDepassementPermis * scale)
        return; // no room for one line: nothing of the text prints
    QString ligne = PrintedLine();
    // Where the text was broken at a blank, the blank is the break, not part of the line.
    if (ligne.size() < FittedText().size())
        while (ligne.endsWith(u' '))
            ligne.chop(1);
    if (ligne.isEmpty())
        return;

    int drapeaux = Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
    switch (m_alignment) {
    case TAlignment::taLeftJustify: drapeaux |= Qt::AlignLeft; break;
    case TAlignment::taRightJustify: drapeaux |= Qt::AlignRight; break;
    case TAlignment::taCenter: drapeaux |= Qt::AlignHCenter; break;
    }
    p.save();
    p.setFont(m_font);
    p.setPen(Qt::black);
    p.drawText(boite, drapeaux, ligne);
    p.restore();
}
