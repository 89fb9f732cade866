#include "Erreurs.h"

namespace {

std::string MessageConversion(const std::string &texte)
{
    return "'" + texte + "' n'est pas une valeur enti\u00e8re correcte";
}

} // namespace

EConvertError::EConvertError(const std::string &texte)
    : ErreurKorvelin(MessageConversion(texte))
{
}

EZeroDivide::EZeroDivide()
    : ErreurKorvelin("Division par z\u00e9ro en virgule flottante")
{
}

EInvalidOp::EInvalidOp()
    : ErreurKorvelin("Op\u00e9ration en virgule flottante incorrecte")
{
}

EOverflow::EOverflow()
    : ErreurKorvelin("D\u00e9bordement en virgule flottante")
{
}
