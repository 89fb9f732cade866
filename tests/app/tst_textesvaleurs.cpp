// Value texts with French regional settings, integer reading and dates.
#include "Dialogues.h"
#include "Erreurs.h"
#include "TextesValeurs.h"

#include <QTest>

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
    DefinirReglagesRegionaux(LireReglagesRegionaux(QLocale(QLocale::French, QLocale::France)));
}

void tst_TextesValeurs::texteValeur_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("texte");
    QTest::newRow("decimal comma") << 923.076923076923 << "923,076923076923";
    QTest::newRow("no thousands separator in fields") << 2886.75134594813 << "2886,75134594813";
    QTest::newRow("whole number") << 1000.0 << "1000";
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
    const QChar milliers = Reglages().SeparateurMilliers;
    QVERIFY(milliers.isSpace());
    QCOMPARE(TexteMarque(2886.75134594813), QStringLiteral("2") + milliers + QStringLiteral("886,75"));
    QCOMPARE(TexteMarque(410.706415051747), QStringLiteral("410,71"));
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
    QTest::newRow("eight F is minus one") << "$FFFFFFFF" << -1;
    QTest::newRow("leading zeros do not count in hex") << "$000000041" << 65;
    QTest::newRow("leading zeros in decimal") << "007" << 7;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("largest") << "2147483647" << 2147483647;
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
    QTest::newRow("NUL and lone surrogates kept whole")
        << QStringLiteral("6") + QChar(u'\0') + QStringLiteral("5") + QChar(0xDBFF) + QChar(0xDC00) + QChar(0xDC00);
}

void tst_TextesValeurs::erreurDeConversion()
{
    QFETCH(QString, texte);
    try {
        EntierDuTexte(texte);
        QFAIL("EConvertError expected");
    } catch (const EConvertError &e) {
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
    QTest::newRow("other characters copied") << "yyyy-mm-dd" << QChar(u'/') << "2025-03-05";
}

void tst_TextesValeurs::texteDate()
{
    QFETCH(QString, format);
    QFETCH(QChar, separateur);
    QFETCH(QString, texte);
    ReglagesRegionaux r = Reglages();
    r.FormatDateCourte = format;
    r.SeparateurDate = separateur;
    DefinirReglagesRegionaux(r);
    QCOMPARE(TexteDate(QDate(2025, 3, 5)), texte);
}

void tst_TextesValeurs::reglagesDesLocales_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QChar>("date");
    QTest::addColumn<QString>("format");
    QTest::newRow("France") << QLocale(QLocale::French, QLocale::France) << QChar(u',') << QChar(u'/') << "dd/mm/yyyy";
    QTest::newRow("Germany") << QLocale(QLocale::German, QLocale::Germany) << QChar(u',') << QChar(u'.') << "dd/mm/yy";
    QTest::newRow("United States") << QLocale(QLocale::English, QLocale::UnitedStates) << QChar(u'.') << QChar(u'/') << "m/d/yy";
}

void tst_TextesValeurs::reglagesDesLocales()
{
    QFETCH(QLocale, locale);
    QFETCH(QChar, decimal);
    QFETCH(QChar, date);
    QFETCH(QString, format);
    const ReglagesRegionaux r = LireReglagesRegionaux(locale);
    QCOMPARE(r.SeparateurDecimal, decimal);
    QCOMPARE(r.SeparateurDate, date);
    QCOMPARE(r.FormatDateCourte, format);
}

QTEST_GUILESS_MAIN(tst_TextesValeurs)
#include "tst_textesvaleurs.moc"
