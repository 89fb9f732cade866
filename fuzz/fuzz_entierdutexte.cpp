// EntierDuTexte against a reading of its rules written apart from it: the value, or
// EConvertError with the whole text quoted in the message, and nothing else.
#include "Ecart.h"

#include "Erreurs.h"
#include "TextesValeurs.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

bool Decimal(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool Hexadecimal(QChar c)
{
    return Decimal(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Digits with their leading zeros removed ("0" stays "0").
QString SansZerosEnTete(const QString &chiffres)
{
    qsizetype i = 0;
    while (i + 1 < chiffres.size() && chiffres.at(i) == u'0')
        ++i;
    return chiffres.mid(i);
}

// The rules, one after the other; no value means the text is refused.
std::optional<std::int32_t> Lecture(const QString &texte)
{
    // 1 and 2: blanks (code 32 only) skipped; nothing left is an error.
    qsizetype debut = 0;
    while (debut < texte.size() && texte.at(debut) == u' ')
        ++debut;
    const QString reste = texte.mid(debut);
    if (reste.isEmpty())
        return std::nullopt;

    // 3: a sign, then decimal digits only.
    if (reste.front() == u'-' || reste.front() == u'+') {
        const QString chiffres = reste.mid(1);
        if (chiffres.isEmpty() || !std::all_of(chiffres.begin(), chiffres.end(), Decimal))
            return std::nullopt;
        const QString utiles = SansZerosEnTete(chiffres);
        if (utiles.size() > 10)
            return std::nullopt;
        const long long valeur = (reste.front() == u'-' ? -1 : 1) * utiles.toLongLong();
        if (valeur < INT32_MIN || valeur > INT32_MAX)
            return std::nullopt;
        return std::int32_t(valeur);
    }

    // 4: "$", "x", "X", "0x" or "0X", then one to eight significant hexadecimal digits.
    qsizetype prefixe = 0;
    if (reste.startsWith(u'$') || reste.startsWith(u'x') || reste.startsWith(u'X'))
        prefixe = 1;
    else if (reste.startsWith(QLatin1String("0x")) || reste.startsWith(QLatin1String("0X")))
        prefixe = 2;
    if (prefixe > 0) {
        const QString chiffres = reste.mid(prefixe);
        if (chiffres.isEmpty() || !std::all_of(chiffres.begin(), chiffres.end(), Hexadecimal))
            return std::nullopt;
        const QString utiles = SansZerosEnTete(chiffres);
        if (utiles.size() > 8)
            return std::nullopt;
        return std::int32_t(std::uint32_t(utiles.toULongLong(nullptr, 16)));
    }

    // 5 and 6: decimal digits only, within the signed 32-bit range.
    if (!std::all_of(reste.begin(), reste.end(), Decimal))
        return std::nullopt;
    const QString utiles = SansZerosEnTete(reste);
    if (utiles.size() > 10 || utiles.toLongLong() > INT32_MAX)
        return std::nullopt;
    return std::int32_t(utiles.toLongLong());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *octets, std::size_t taille)
{
    const QString texte = TexteDesOctets(octets, taille);
    const std::optional<std::int32_t> attendu = Lecture(texte);
    const QString message = QStringLiteral("'") + texte + QStringLiteral("' n'est pas une valeur enti\u00e8re correcte");
    const QString attenduTexte = attendu ? QString::number(*attendu) : QStringLiteral("EConvertError ") + Visible(message);
    try {
        const std::int32_t obtenu = EntierDuTexte(texte);
        if (!attendu || *attendu != obtenu)
            Ecart("EntierDuTexte", Visible(texte), attenduTexte, QString::number(obtenu));
    } catch (const EConvertError &erreur) {
        const QString obtenu = QString::fromStdU16String(erreur.message());
        if (attendu || obtenu != message)
            Ecart("EntierDuTexte", Visible(texte), attenduTexte, QStringLiteral("EConvertError ") + Visible(obtenu));
    }
    return 0;
}
