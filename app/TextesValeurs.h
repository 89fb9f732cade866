#pragma once

#include "Etendu.h"

#include <QDate>
#include <QLocale>
#include <QString>

// The regional settings that the value texts depend on, read from the system.
struct ReglagesRegionaux
{
    QChar SeparateurDecimal = u'.';
    QChar SeparateurMilliers = u',';
    QChar SeparateurDate = u'/';
    // Day, month and year letters (d, dd, m, mm, yy, yyyy) with "/" standing for SeparateurDate.
    QString FormatDateCourte = QStringLiteral("m/d/yy");

    bool operator==(const ReglagesRegionaux &) const = default;
};

// The settings of a locale; a separator that is not one character, or a short
// date form that cannot be read, takes its fallback.
ReglagesRegionaux LireReglagesRegionaux(const QLocale &locale);

// The program's current settings: read from QLocale::system() on first use and
// again by RelireReglagesRegionaux(), which the application calls when the
// system announces a locale change.
const ReglagesRegionaux &Reglages();
void RelireReglagesRegionaux();
void DefinirReglagesRegionaux(const ReglagesRegionaux &reglages);

// General form with 15 significant digits and the regional decimal separator:
// "923,076923076923", "1000", "1E-5". Never fails.
QString TexteValeur(Etendu x);

// A bar's value mark, form "#,##0.##": "410,71", "2 886,75" (regional thousands separator).
QString TexteMarque(Etendu x);

// The text as a signed 32-bit integer: optional leading blanks, then a signed
// decimal number or an unsigned hexadecimal one ("$41", "0x41"). EConvertError
// with the whole text otherwise.
qint32 EntierDuTexte(const QString &texte);

// The date in the short date form of the regional settings ("05/03/2025").
QString TexteDate(const QDate &date);

// The date for a field whose mask is dd/mm/yyyy: TexteDate when the short date form
// has that shape; otherwise, rather than a date the mask would cut or misread, the
// day, month and year with two, two and four digits in the mask's order, separated
// by the regional date separator ("05.03.2025" where the short form is "05.03.25").
QString TexteDateChamp(const QDate &date);
