/*
 * Turns numbers and dates into text, and text into integers. The regional settings live in one
 * static object, filled from the system locale on first use: the formatting functions read it
 * through Reglages(), and a reread or an explicit definition overwrites it in place. Qt's date
 * pattern is first reduced to a small day, month and year form with a neutral slash, which
 * TexteDate later walks run by run. Integer parsing depends on no setting and reports bad input by
 * throwing.
 */
#include "TextesValeurs.h"

#include "Chiffres.h"
#include "Erreurs.h"

#include <optional>

namespace {

// The layout of the date fields' mask, in the letters of FormatDateCourte.
const QString kFormeDuChamp = QStringLiteral("dd/mm/yyyy");

// Returned by reference so that the settings can be replaced in place: a reference obtained
// earlier from Reglages() stays valid and shows the new values.
ReglagesRegionaux &ReglagesCourants()
{
    static ReglagesRegionaux reglages = LireReglagesRegionaux(QLocale::system());
    return reglages;
}

// The size counts UTF-16 units, so an empty text and a character outside the basic plane (two
// units) both give nothing, and the caller takes its fallback.
std::optional<QChar> UnSeulCaractere(const QString &texte)
{
    if (texte.size() != 1)
        return std::nullopt;
    return texte.front();
}

// Qt's short date format ("dd/MM/yyyy", "M/d/yy", "dd.MM.yy") in day, month and
// year letters with the date separator as "/"; nothing when it holds other fields.
std::optional<QString> FormatDateDepuisQt(const QString &formatQt, QChar separateur)
{
    QString format;
    for (qsizetype i = 0; i < formatQt.size();) {
        const QChar c = formatQt.at(i);
        qsizetype n = 1;
        while (i + n < formatQt.size() && formatQt.at(i + n) == c)
            ++n;
        // A run of another length fails these three tests and falls to the letter test, which
        // rejects the whole form: "ddd" or "MMM" would need day or month names. With "." as
        // separator, "dd.MM.yy" becomes "dd/mm/yy".
        if (c == u'd' && n <= 2)
            format += QString(n, u'd');
        else if (c == u'M' && n <= 2)
            format += QString(n, u'm');
        else if (c == u'y' && (n == 2 || n == 4))
            format += QString(n, u'y');
        else if (c.isLetter() || c == u'\'')
            return std::nullopt;
        else if (c == separateur)
            format += QString(n, u'/');
        else
            format += QString(n, c);
        i += n;
    }
    if (!format.contains(u'd') || !format.contains(u'm') || !format.contains(u'y'))
        return std::nullopt;
    return format;
}

std::string VersUtf8(QChar c)
{
    return QString(c).toStdString();
}

// A separator as UTF-8 for the value texts, converted again only when the regional character
// changes: each text would otherwise pay for a conversion of its separators.
enum class Separateur { Decimal, Milliers };
// Each separator has its own slot, indexed by the enum, so TexteMarque can hold both references at
// once. A reference keeps its text until the same thread asks for that slot with another
// character.
const std::string &Utf8DuSeparateur(Separateur quel, QChar c)
{
    // U+FFFF is not a character, so the first request for an ordinary separator differs from it
    // and fills the slot.
    thread_local QChar derniers[2] = {QChar(0xFFFF), QChar(0xFFFF)};
    thread_local std::string textes[2];
    const auto i = static_cast<std::size_t>(quel);
    if (derniers[i] != c) {
        derniers[i] = c;
        textes[i] = VersUtf8(c);
    }
    return textes[i];
}

// ASCII digits only: the callers subtract '0' to get the value, which would be wrong for the
// digits of other scripts that QChar::isDigit accepts.
bool EstChiffre(QChar c)
{
    return c >= u'0' && c <= u'9';
}

int ValeurHexa(QChar c)
{
    if (EstChiffre(c))
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

} // namespace

ReglagesRegionaux LireReglagesRegionaux(const QLocale &locale)
{
    ReglagesRegionaux reglages;
    const ReglagesRegionaux repli;
    reglages.SeparateurDecimal = UnSeulCaractere(locale.decimalPoint()).value_or(repli.SeparateurDecimal);
    reglages.SeparateurMilliers = UnSeulCaractere(locale.groupSeparator()).value_or(repli.SeparateurMilliers);

    // Qt's forms may carry invisible direction marks (the Arabic ones surround each
    // slash with right-to-left marks): they are no part of the layout.
    QString formatQt = locale.dateFormat(QLocale::ShortFormat);
    formatQt.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
    // The first character that is not a letter is the separator: "." in "dd.MM.yy". It stays empty
    // for a form made of letters alone.
    std::optional<QChar> separateur;
    for (const QChar c : std::as_const(formatQt)) {
        if (!c.isLetter()) {
            separateur = c;
            break;
        }
    }
    // The separator is read from the form: a form that cannot be read gives both fallbacks.
    const std::optional<QString> format = FormatDateDepuisQt(formatQt, separateur.value_or(repli.SeparateurDate));
    reglages.SeparateurDate = format ? separateur.value_or(repli.SeparateurDate) : repli.SeparateurDate;
    reglages.FormatDateCourte = format.value_or(repli.FormatDateCourte);
    return reglages;
}

const ReglagesRegionaux &Reglages()
{
    return ReglagesCourants();
}

void RelireReglagesRegionaux()
{
    ReglagesCourants() = LireReglagesRegionaux(QLocale::system());
}

void DefinirReglagesRegionaux(const ReglagesRegionaux &reglages)
{
    ReglagesCourants() = reglages;
}

QString TexteValeur(Etendu x)
{
    const std::string &decimal = Utf8DuSeparateur(Separateur::Decimal, Reglages().SeparateurDecimal);
    return QString::fromStdString(FormeGenerale(x, decimal));
}

QString TexteMarque(Etendu x)
{
    const ReglagesRegionaux &r = Reglages();
    return QString::fromStdString(FormeMarque(x, Utf8DuSeparateur(Separateur::Decimal, r.SeparateurDecimal),
                                              Utf8DuSeparateur(Separateur::Milliers, r.SeparateurMilliers)));
}

qint32 EntierDuTexte(const QString &texte)
{
    // Built only on failure, and from the whole text, blanks and prefix included, wherever the
    // parsing stopped.
    const auto erreur = [&texte]() { return EConvertError(texte.toStdU16String()); };
    qsizetype i = 0;
    while (i < texte.size() && texte.at(i) == u' ')
        ++i;
    if (i == texte.size())
        throw erreur();

    const QChar premier = texte.at(i);
    const bool signe = premier == u'-' || premier == u'+';
    // A sign rules out hexadecimal: "-$41" goes on to the decimal branch, which refuses the "$". A
    // lone "0" is decimal too.
    const bool hexa = !signe
        && (premier == u'$' || premier == u'x' || premier == u'X'
            || (premier == u'0' && i + 1 < texte.size()
                && (texte.at(i + 1) == u'x' || texte.at(i + 1) == u'X')));

    if (hexa) {
        i += premier == u'0' ? 2 : 1;
        if (i == texte.size())
            throw erreur();
        quint32 motif = 0;
        int significatifs = 0;
        constexpr int kChiffresHexaMax = 8; // a 32-bit pattern
        for (; i < texte.size(); ++i) {
            const int v = ValeurHexa(texte.at(i));
            if (v < 0)
                throw erreur();
            // Leading zeros do not count, so "$0000000041" still gives 65, while a ninth
            // significant digit, which would push bits out of the pattern, is refused.
            if (significatifs > 0 || v != 0)
                ++significatifs;
            if (significatifs > kChiffresHexaMax)
                throw erreur();
            motif = (motif << 4U) | static_cast<quint32>(v);
        }
        // The pattern is taken as two's complement: "$FFFFFFFF" gives -1.
        return static_cast<qint32>(motif);
    }

    const bool negatif = premier == u'-';
    if (signe)
        ++i;
    if (i == texte.size())
        throw erreur();
    // Accumulate the magnitude; the range ends at 2^31 for negative values.
    const qint64 limite = negatif ? qint64{2147483648} : qint64{2147483647};
    // Wider than the result, and checked after each digit: the value is at most 2^31 before it is
    // multiplied by ten, so it cannot overflow however long the text is.
    qint64 valeur = 0;
    for (; i < texte.size(); ++i) {
        const QChar c = texte.at(i);
        if (!EstChiffre(c))
            throw erreur();
        valeur = valeur * 10 + (c.unicode() - u'0');
        if (valeur > limite)
            throw erreur();
    }
    return static_cast<qint32>(negatif ? -valeur : valeur);
}

// With "m/d/yy", 5 March 2025 gives "3/5/25" if the separator is "/". An invalid QDate has 0 for
// its three parts and is written with zeros rather than refused.
QString TexteDate(const QDate &date)
{
    const ReglagesRegionaux &r = Reglages();
    const QString &format = r.FormatDateCourte;
    QString texte;
    for (qsizetype i = 0; i < format.size();) {
        // Letters count in either case, since DefinirReglagesRegionaux stores a form without
        // checking it.
        const QChar c = format.at(i).toLower();
        qsizetype n = 1;
        while (i + n < format.size() && format.at(i + n).toLower() == c)
            ++n;
        if (c == u'd') {
            texte += n >= 2 ? QStringLiteral("%1").arg(date.day(), 2, 10, QChar(u'0'))
                            : QString::number(date.day());
        } else if (c == u'm') {
            texte += n >= 2 ? QStringLiteral("%1").arg(date.month(), 2, 10, QChar(u'0'))
                            : QString::number(date.month());
        } else if (c == u'y') {
            texte += n <= 2 ? QStringLiteral("%1").arg(date.year() % 100, 2, 10, QChar(u'0'))
                            : QStringLiteral("%1").arg(date.year(), 4, 10, QChar(u'0'));
        } else if (c == u'/') {
            texte += QString(n, r.SeparateurDate);
        } else {
            texte += format.mid(i, n);
        }
        i += n;
    }
    return texte;
}

QString TexteDateChamp(const QDate &date)
{
    const ReglagesRegionaux &r = Reglages();
    if (r.FormatDateCourte.compare(kFormeDuChamp, Qt::CaseInsensitive) == 0)
        return TexteDate(date);
    const auto deuxChiffres = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')); };
    return deuxChiffres(date.day()) + r.SeparateurDate + deuxChiffres(date.month()) + r.SeparateurDate
           + QStringLiteral("%1").arg(date.year(), 4, 10, QChar(u'0'));
}
