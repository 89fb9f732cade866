/*
 * Builds the French messages of the program's exceptions and gives each one two forms. The
 * constructors pass UTF-16 text to ErreurKorvelin, which keeps a copy and hands a UTF-8 conversion
 * to std::runtime_error. The conversion walks the code units, joins surrogate pairs and encodes
 * each resulting code point.
 */
#include "Erreurs.h"

namespace {

constexpr char16_t kRemplacement = u'\uFFFD';

bool EstSurrogatHaut(char32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool EstSurrogatBas(char32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Expects a code point up to 0x10FFFF that is not a surrogate, which VersUtf8 ensures. For 0xE9
// the second branch writes the bytes C3 A9.
void AjouterUtf8(std::string &sortie, char32_t c)
{
    if (c < 0x80) {
        sortie += static_cast<char>(c);
    } else if (c < 0x800) {
        sortie += static_cast<char>(0xC0 | (c >> 6));
        sortie += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        sortie += static_cast<char>(0xE0 | (c >> 12));
        sortie += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        sortie += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        sortie += static_cast<char>(0xF0 | (c >> 18));
        sortie += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        sortie += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        sortie += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::u16string MessageConversion(const std::u16string &texte)
{
    return u"'" + texte + u"' n'est pas une valeur enti\u00e8re correcte";
}

// UTF-8 for what(): a lone surrogate becomes U+FFFD.
std::string VersUtf8(const std::u16string &texte)
{
    std::string sortie;
    sortie.reserve(texte.size());
    for (std::size_t i = 0; i < texte.size(); ++i) {
        char32_t c = texte[i];
        if (EstSurrogatHaut(c) && i + 1 < texte.size() && EstSurrogatBas(texte[i + 1])) {
            // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of i
            // then passes the low half, which would otherwise be taken as a lone surrogate and
            // replaced.
            c = 0x10000 + ((c - 0xD800) << 10) + (texte[i + 1] - 0xDC00);
            ++i;
        } else if (EstSurrogatHaut(c) || EstSurrogatBas(c)) {
            c = kRemplacement;
        }
        AjouterUtf8(sortie, c);
    }
    return sortie;
}

} // namespace

ErreurKorvelin::ErreurKorvelin(const std::u16string &message)
    : std::runtime_error(VersUtf8(message))
    , m_message(message)
{
}

EConvertError::EConvertError(const std::u16string &texte)
    : ErreurKorvelin(MessageConversion(texte))
{
}

EZeroDivide::EZeroDivide()
    : ErreurKorvelin(u"Division par z\u00e9ro en virgule flottante")
{
}

EInvalidOp::EInvalidOp()
    : ErreurKorvelin(u"Op\u00e9ration en virgule flottante incorrecte")
{
}

EOverflow::EOverflow()
    : ErreurKorvelin(u"D\u00e9bordement en virgule flottante")
{
}
