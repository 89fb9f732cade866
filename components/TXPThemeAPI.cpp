/*
 * Hands the object to its parent, if any, for deletion.
 */
#include "TXPThemeAPI.h"

TXPThemeAPI::TXPThemeAPI(QObject *parent)
    : QObject(parent)
{
}
