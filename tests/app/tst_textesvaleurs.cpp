// Value texts with French regional settings, integer reading and dates.
#include "Dialogues.h"
#include "Erreurs.h"
#include "TextesValeurs.h"

#include <QTest>

// Checks how numbers and dates become text and how text becomes a whole number. The formatting
// functions take only the value and read the regional settings from shared program state, which
// DefinirReglagesRegionaux replaces. QtTest calls init before each case and each data row, so the
// French settings are back every time and a case may install others without undoing them. The last
// case reads settings from many locales and checks both the parsed fields and the dates they
// produce.
class tst_TextesValeurs : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void texteValeur_data();
    void texteValeur();
    void texteMarqueGroupeLesMilliers();
    void entierDuTexte_data();
    void entierDuTexte();
    void erreurDeConversion_data();
    void erreurDeConversion();
    void texteDate_data();
    void texteDate();
    void reglagesDesLocales_data();
    void reglagesDesLocales();
};

void tst_TextesValeurs::init()
{
    // The locale is named outright, so the results do not depend on the machine's own settings.
    DefinirReglagesRegionaux(LireReglagesRegionaux(QLocale(QLocale::French, QLocale::France)));
}

void tst_TextesValeurs::texteValeur_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("texte");
    // This value and the next carry 15 significant digits, and all of them have to come back.
    QTest::newRow("decimal comma") << 923.076923076923 << "923,076923076923";
    QTest::newRow("no thousands separator in fields") << 2886.75134594813 << "2886,75134594813";
    QTest::newRow("whole number") << 1000.0 << "1000";
    // The exponent is written with a capital E and without zero padding, and the regional mark
    // goes into the mantissa.
    QTest::newRow("exponent form keeps the comma") << 1.5e-7 << "1,5E-7";
}

void tst_TextesValeurs::texteValeur()
{
    QFETCH(double, x);
    QFETCH(QString, texte);
    QCOMPARE(TexteValeur(x), texte);
}

void tst_TextesValeurs::texteMarqueGroupeLesMilliers()
{
    // Taken from the settings and not written out, since Unicode has more than one no-break space;
    // isSpace() accepts U+00A0 as well as U+202F.
    const QChar milliers = Reglages().SeparateurMilliers;
    QVERIFY(milliers.isSpace());
    // Marks are grouped and rounded to two decimals: 2886.7513... ends in 886,75 and 410.7064...
    // becomes 410,71.
    QCOMPARE(TexteMarque(2886.75134594813), QStringLiteral("2") + milliers + QStringLiteral("886,75"));
    QCOMPARE(TexteMarque(410.706415051747), QStringLiteral("410,71"));
    // Default-constructed settings use '.' for decimals and ',' for thousands. TexteValeur still
    // does not group, even with these installed.
    ReglagesRegionaux anglais;
    DefinirReglagesRegionaux(anglais);
    QCOMPARE(TexteMarque(2886.75134594813), QStringLiteral("2,886.75"));
    QCOMPARE(TexteValeur(2886.75134594813), QStringLiteral("2886.75134594813"));
}

void tst_TextesValeurs::entierDuTexte_data()
{
    QTest::addColumn<QString>("texte");
    QTest::addColumn<int>("valeur");
    QTest::newRow("plain") << "65" << 65;
    QTest::newRow("leading blank skipped") << " 65" << 65;
    QTest::newRow("plus sign") << "+65" << 65;
    QTest::newRow("dollar hexadecimal") << "$41" << 65;
    QTest::newRow("0x hexadecimal") << "0x41" << 65;
    QTest::newRow("X hexadecimal") << "X41" << 65;
    // Eight hexadecimal digits are taken as a 32-bit pattern, so this is -1 and not an overflow.
    QTest::newRow("eight F is minus one") << "$FFFFFFFF" << -1;
    // Nine digits are written but only two count: 4 * 16 + 1 = 65. Nine significant digits, as in
    // $123456789, are refused.
    QTest::newRow("leading zeros do not count in hex") << "$000000041" << 65;
    QTest::newRow("leading zeros in decimal") << "007" << 7;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("largest") << "2147483647" << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, so the minimum cannot be
    // spelled as one negated int literal.
    QTest::newRow("smallest") << "-2147483648" << int(-2147483647 - 1);
}

void tst_TextesValeurs::entierDuTexte()
{
    QFETCH(QString, texte);
    QFETCH(int, valeur);
    QCOMPARE(EntierDuTexte(texte), valeur);
}

void tst_TextesValeurs::erreurDeConversion_data()
{
    QTest::addColumn<QString>("texte");
    // Blanks are skipped in front only; one after the digits makes the whole text invalid.
    QTest::newRow("trailing blank") << "65 ";
    QTest::newRow("sign before hexadecimal") << "-$41";
    QTest::newRow("empty") << "";
    QTest::newRow("blanks only") << "   ";
    QTest::newRow("one past the largest") << "2147483648";
    QTest::newRow("one past the smallest") << "-2147483649";
    QTest::newRow("decimal comma") << "6,5";
    QTest::newRow("nine hex digits") << "$123456789";
    QTest::newRow("sign alone") << "-";
    QTest::newRow("prefix alone") << "0x";
    QTest::newRow("blank after the sign") << "- 5";
    QTest::newRow("not a hex digit") << "$4G";
    // The NUL must not cut the message after the 6, and the last U+DC00, which has no partner,
    // must not be replaced.
    QTest::newRow("NUL and lone surrogates kept whole")
        << QStringLiteral("6") + QChar(u'\0') + QStringLiteral("5") + QChar(0xDBFF) + QChar(0xDC00) + QChar(0xDC00);
}

void tst_TextesValeurs::erreurDeConversion()
{
    QFETCH(QString, texte);
    try {
        EntierDuTexte(texte);
        // Reached only when the call throws nothing, which fails the row.
        QFAIL("EConvertError expected");
    } catch (const EConvertError &e) {
        // The message quotes the text as it was given, blanks included: "65 " appears as '65 '
        // with its trailing blank.
        QCOMPARE(MessageErreur(QString::fromStdU16String(e.message())),
                 QStringLiteral("'%1' n'est pas une valeur entière correcte.").arg(texte));
    }
}

void tst_TextesValeurs::texteDate_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QChar>("separateur");
    QTest::addColumn<QString>("texte");
    QTest::newRow("French short form") << "dd/mm/yyyy" << QChar(u'/') << "05/03/2025";
    QTest::newRow("fallback form") << "m/d/yy" << QChar(u'/') << "3/5/25";
    QTest::newRow("letters in any case, other separator") << "DD/MM/YY" << QChar(u'.') << "05.03.25";
    // Only '/' stands for the separator; a hyphen in the format is copied, so the '/' passed here
    // never appears.
    QTest::newRow("other characters copied") << "yyyy-mm-dd" << QChar(u'/') << "2025-03-05";
}

void tst_TextesValeurs::texteDate()
{
    QFETCH(QString, format);
    QFETCH(QChar, separateur);
    QFETCH(QString, texte);
    // Starts from a copy of the current settings, so only the two date fields differ from the
    // French ones.
    ReglagesRegionaux r = Reglages();
    r.FormatDateCourte = format;
    r.SeparateurDate = separateur;
    DefinirReglagesRegionaux(r);
    // Day and month are different single digits, so a swapped order or a missing zero shows in the
    // text.
    QCOMPARE(TexteDate(QDate(2025, 3, 5)), texte);
}

void tst_TextesValeurs::reglagesDesLocales_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QChar>("date");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("texteDate");  // 5 March 2025 in the short form
    QTest::addColumn<QString>("texteChamp"); // the same date for a dd/mm/yyyy field

    const QChar virguleArabe(u'\u066b');
    QTest::newRow("France") << "fr_FR" << QChar(u',') << QChar(u'/') << "dd/mm/yyyy" << "05/03/2025" << "05/03/2025";
    QTest::newRow("United Kingdom, same shape") << "en_GB" << QChar(u'.') << QChar(u'/') << "dd/mm/yyyy" << "05/03/2025" << "05/03/2025";
    QTest::newRow("Germany, two-digit year") << "de_DE" << QChar(u',') << QChar(u'.') << "dd/mm/yy" << "05.03.25" << "05.03.2025";
    QTest::newRow("German Switzerland") << "de_CH" << QChar(u'.') << QChar(u'.') << "dd/mm/yy" << "05.03.25" << "05.03.2025";
    QTest::newRow("French Switzerland") << "fr_CH" << QChar(u',') << QChar(u'.') << "dd/mm/yy" << "05.03.25" << "05.03.2025";
    QTest::newRow("Netherlands, hyphen") << "nl_NL" << QChar(u',') << QChar(u'-') << "dd/mm/yyyy" << "05-03-2025" << "05-03-2025";
    QTest::newRow("Poland, day without zero") << "pl_PL" << QChar(u',') << QChar(u'.') << "d/mm/yyyy" << "5.03.2025" << "05.03.2025";
    QTest::newRow("French Canada, year first") << "fr_CA" << QChar(u',') << QChar(u'-') << "yyyy/mm/dd" << "2025-03-05" << "05-03-2025";
    // Each '/' becomes a dot and the blanks stay, the closing '/' included, which gives the final
    // dot of "2025. 03. 05.".
    QTest::newRow("Hungary, dot and blank") << "hu_HU" << QChar(u',') << QChar(u'.') << "yyyy/ mm/ dd/" << "2025. 03. 05." << "05.03.2025";
    QTest::newRow("United States, month first") << "en_US" << QChar(u'.') << QChar(u'/') << "m/d/yy" << "3/5/25" << "05/03/2025";
    QTest::newRow("India, two-digit year") << "hi_IN" << QChar(u'.') << QChar(u'/') << "d/m/yy" << "5/3/25" << "05/03/2025";
    // Qt's Arabic forms carry right-to-left marks around the slashes: invisible, not separators.
    QTest::newRow("Saudi Arabia, marks ignored") << "ar_SA" << virguleArabe << QChar(u'/') << "d/m/yyyy" << "5/3/2025" << "05/03/2025";
    QTest::newRow("Egypt, marks ignored") << "ar_EG" << virguleArabe << QChar(u'/') << "d/m/yyyy" << "5/3/2025" << "05/03/2025";
    QTest::newRow("Afghanistan, year first") << "ps_AF" << virguleArabe << QChar(u'/') << "yyyy/m/d" << "2025/3/5" << "05/03/2025";
    QTest::newRow("Iran, year first") << "fa_IR" << virguleArabe << QChar(u'/') << "yyyy/m/d" << "2025/3/5" << "05/03/2025";
    // A form with a month name or quoted text cannot be read: form and separator both fall back.
    QTest::newRow("C, month name") << "C" << QChar(u'.') << QChar(u'/') << "m/d/yy" << "3/5/25" << "05/03/2025";
    // The decimal comma still comes from the locale; a date form that cannot be read does not
    // affect it.
    QTest::newRow("Bulgaria, quoted text") << "bg_BG" << QChar(u',') << QChar(u'/') << "m/d/yy" << "3/5/25" << "05/03/2025";
}

void tst_TextesValeurs::reglagesDesLocales()
{
    QFETCH(QString, locale);
    QFETCH(QChar, decimal);
    QFETCH(QChar, date);
    QFETCH(QString, format);
    QFETCH(QString, texteDate);
    QFETCH(QString, texteChamp);
    const ReglagesRegionaux r = LireReglagesRegionaux(QLocale(locale));
    QCOMPARE(r.SeparateurDecimal, decimal);
    QCOMPARE(r.SeparateurDate, date);
    QCOMPARE(r.FormatDateCourte, format);
    // Reading a locale only returns its settings. They have to be installed before the two calls
    // below, which take nothing but the date.
    DefinirReglagesRegionaux(r);
    const QDate jour(2025, 3, 5);
    QCOMPARE(TexteDate(jour), texteDate);
    // A field keeps day, month and four-digit year whatever the short form: en_US gives 3/5/25
    // above and 05/03/2025 here.
    QCOMPARE(TexteDateChamp(jour), texteChamp);
}

// No case opens a window, so a core application is enough.
QTEST_GUILESS_MAIN(tst_TextesValeurs)
#include "tst_textesvaleurs.moc"
