// The regional settings come from the environment (LANG, LC_NUMERIC, LC_TIME, LC_ALL)
// as the program starts: each case starts this program again as a child in that
// environment, with the C library's locales out of reach (LOCPATH on an empty
// folder), and reads back the settings and the main window's two date fields.
#include "Application.h"
#include "Principal.h"
#include "TextesValeurs.h"

#include "TFlatMaskEdit.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {

// Runs one executable in two roles. Given the single argument defined here, main builds the real
// application and main form and prints key=value lines; otherwise it runs the QtTest cases. Each
// data row starts the same executable again with a cleaned environment, parses those lines and
// compares them with the row's columns. The keys written by the child and those looked up by the
// parent have to match.
constexpr const char *kEnfant = "--enfant";

// The child: the program's own start-up in the environment it was given.
int Enfant(int argc, char *argv[])
{
    TApplication application(argc, argv);
    TForm1 fenetre;
    const ReglagesRegionaux &r = Reglages();
    QTextStream sortie(stdout);
    // One key=value pair per line, the shape the parent splits on. The parent decodes the bytes as
    // UTF-8, so a separator such as U+066B has to leave in that encoding even under LANG=C.
    sortie << "decimal=" << r.SeparateurDecimal << '\n'
           << "milliers=" << r.SeparateurMilliers << '\n'
           << "valeur=" << TexteValeur(-37.5) << '\n'
           << "date=" << r.SeparateurDate << '\n'
           << "format=" << r.FormatDateCourte << '\n'
           << "naissance=" << fenetre.EditNAISSANCE->Text() << '\n'
           << "examen=" << fenetre.EditEXAMEN->Text() << '\n'
           << "jour=" << QDate::currentDate().toString(Qt::ISODate) << '\n';
    // No event loop runs: the form is built and read, then the process ends. The stream flushes
    // its buffer when it is destroyed on return.
    return 0;
}

using Variables = QList<QPair<QString, QString>>;

} // namespace

class tst_ReglagesSysteme : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void reglagesDeLEnvironnement_data();
    void reglagesDeLEnvironnement();

private:
    // A member, so that the empty folder lasts for every row; it is removed with the test object.
    QTemporaryDir m_sansLocales;
};

void tst_ReglagesSysteme::initTestCase()
{
    QVERIFY(m_sansLocales.isValid());
}

void tst_ReglagesSysteme::reglagesDeLEnvironnement_data()
{
    QTest::addColumn<Variables>("variables");
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QChar>("milliers");
    QTest::addColumn<QChar>("date");
    QTest::addColumn<QString>("format");

    // These rows set LANG alone, so numbers and dates both have to fall back on it.
    const auto lang = [](const char *valeur) { return Variables{{QStringLiteral("LANG"), QString::fromLatin1(valeur)}}; };
    const QChar virguleArabe(u'\u066b');
    const QChar milliersArabe(u'\u066c');
    const QChar espaceFine(u'\u202f'); // narrow no-break space
    QTest::newRow("fr_FR") << lang("fr_FR.UTF-8") << QChar(u',') << espaceFine << QChar(u'/') << "dd/mm/yyyy";
    QTest::newRow("de_DE") << lang("de_DE.UTF-8") << QChar(u',') << QChar(u'.') << QChar(u'.') << "dd/mm/yy";
    QTest::newRow("de_CH") << lang("de_CH.UTF-8") << QChar(u'.') << QChar(u'\u2019') << QChar(u'.') << "dd/mm/yy";
    QTest::newRow("fr_CH") << lang("fr_CH.UTF-8") << QChar(u',') << espaceFine << QChar(u'.') << "dd/mm/yy";
    QTest::newRow("nl_NL") << lang("nl_NL.UTF-8") << QChar(u',') << QChar(u'.') << QChar(u'-') << "dd/mm/yyyy";
    // The format column always writes '/' as a placeholder; the date column holds what replaces
    // it. Here 5 March 2025 would read 2025-03-05.
    QTest::newRow("fr_CA") << lang("fr_CA.UTF-8") << QChar(u',') << QChar(u'\u00a0') << QChar(u'-') << "yyyy/mm/dd";
    QTest::newRow("en_US") << lang("en_US.UTF-8") << QChar(u'.') << QChar(u',') << QChar(u'/') << "m/d/yy";
    QTest::newRow("C") << lang("C") << QChar(u'.') << QChar(u',') << QChar(u'/') << "m/d/yy";
    QTest::newRow("POSIX") << lang("POSIX") << QChar(u'.') << QChar(u',') << QChar(u'/') << "m/d/yy";
    QTest::newRow("nothing set") << Variables{} << QChar(u'.') << QChar(u',') << QChar(u'/') << "m/d/yy";
    QTest::newRow("ar_SA") << lang("ar_SA.UTF-8") << virguleArabe << milliersArabe << QChar(u'/') << "d/m/yyyy";
    QTest::newRow("ar_EG") << lang("ar_EG.UTF-8") << virguleArabe << milliersArabe << QChar(u'/') << "d/m/yyyy";
    QTest::newRow("ps_AF") << lang("ps_AF.UTF-8") << virguleArabe << milliersArabe << QChar(u'/') << "yyyy/m/d";
    QTest::newRow("fa_IR") << lang("fa_IR.UTF-8") << virguleArabe << milliersArabe << QChar(u'/') << "yyyy/m/d";
    QTest::newRow("hi_IN") << lang("hi_IN.UTF-8") << QChar(u'.') << QChar(u',') << QChar(u'/') << "d/m/yy";
    // LANG's own values would be '.', ',' and '/', so each expected separator shows that the
    // specific variable won over LANG.
    QTest::newRow("numbers and dates from their own variables")
        << Variables{{"LANG", "en_US.UTF-8"}, {"LC_NUMERIC", "fr_FR.UTF-8"}, {"LC_TIME", "de_DE.UTF-8"}}
        << QChar(u',') << espaceFine << QChar(u'.') << "dd/mm/yy";
    QTest::newRow("LC_ALL above the others")
        << Variables{{"LANG", "en_US.UTF-8"}, {"LC_TIME", "en_US.UTF-8"}, {"LC_ALL", "nl_NL.UTF-8"}}
        << QChar(u',') << QChar(u'.') << QChar(u'-') << "dd/mm/yyyy";
}

void tst_ReglagesSysteme::reglagesDeLEnvironnement()
{
    // The alias keeps the comma of QPair<QString, QString> out of the macro, which would take it
    // for an argument separator.
    QFETCH(Variables, variables);
    QFETCH(QChar, decimal);
    QFETCH(QChar, milliers);
    QFETCH(QChar, date);
    QFETCH(QString, format);

    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    // The host's own locale variables go first, or they would show through in rows such as
    // "nothing set". keys() returns a separate list, so removing inside the loop is harmless.
    for (const QString &nom : environnement.keys())
        if (nom == u"LANG" || nom == u"LANGUAGE" || nom.startsWith(u"LC_"))
            environnement.remove(nom);
    for (const auto &[nom, valeur] : variables)
        environnement.insert(nom, valeur);
    // Qt's own locale data answers; the C library's locales are not needed.
    environnement.insert(QStringLiteral("LOCPATH"), m_sansLocales.path());
    // The child builds a real form, and this platform lets it do so without a display.
    environnement.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess enfant;
    enfant.setProcessEnvironment(environnement);
    // Exactly one argument, because main takes the child path only when argc is 2.
    enfant.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kEnfant)});
    QVERIFY(enfant.waitForFinished(30000));
    QCOMPARE(enfant.exitCode(), 0);
    QMap<QString, QString> lu;
    // Only the first '=' separates, so "decimal=," gives the key "decimal" and the value ",". The
    // final newline leaves an empty piece, stored under an empty key that is never looked up.
    for (const QString &ligne : QString::fromUtf8(enfant.readAllStandardOutput()).split(u'\n'))
        lu.insert(ligne.section(u'=', 0, 0), ligne.section(u'=', 1));

    QCOMPARE(lu.value("decimal"), QString(decimal));
    QCOMPARE(lu.value("milliers"), QString(milliers));
    // The digits and the minus sign stay ASCII in all rows; only the decimal mark changes, as in
    // -37,5 for fr_FR.
    QCOMPARE(lu.value("valeur"), QStringLiteral("-37") + decimal + QStringLiteral("5"));
    QCOMPARE(lu.value("date"), QString(date));
    QCOMPARE(lu.value("format"), format);
    // The program's birth date and today's date read in the mask's order, whole, with the
    // regional separator.
    const QString sep(date);
    QCOMPARE(lu.value("naissance"), QStringLiteral("14") + sep + QStringLiteral("04") + sep + QStringLiteral("1974"));
    // The child's own date is the reference, so midnight passing while the parent waits does not
    // shift the expected text.
    const QDate jour = QDate::fromString(lu.value("jour"), Qt::ISODate);
    QVERIFY(jour.isValid());
    // The quotes make toString copy the separator literally: with '.' the pattern becomes
    // dd'.'MM'.'yyyy.
    QCOMPARE(lu.value("examen"), jour.toString(QStringLiteral("dd'%1'MM'%1'yyyy").arg(sep)));
}

int main(int argc, char *argv[])
{
    // Decided before any application object exists: a process may hold only one, and the child
    // needs the full TApplication.
    if (argc == 2 && qstrcmp(argv[1], kEnfant) == 0)
        return Enfant(argc, argv);
    QCoreApplication application(argc, argv);
    tst_ReglagesSysteme test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_reglagessysteme.moc"
