// The regional settings come from the system locale: LANG=fr_FR.UTF-8 alone
// gives French texts, with or without the C library's French locale installed.
#include "TextesValeurs.h"

#include <QCoreApplication>
#include <QTest>

class tst_ReglagesSysteme : public QObject
{
    Q_OBJECT
private slots:
    void francaisDepuisLang();
};

void tst_ReglagesSysteme::francaisDepuisLang()
{
    RelireReglagesRegionaux();
    const ReglagesRegionaux &r = Reglages();
    QCOMPARE(r.SeparateurDecimal, QChar(u','));
    QVERIFY(r.SeparateurMilliers.isSpace());
    QCOMPARE(r.SeparateurDate, QChar(u'/'));
    QCOMPARE(TexteValeur(923.076923076923), QStringLiteral("923,076923076923"));
    QCOMPARE(TexteDate(QDate(2025, 3, 5)), QStringLiteral("05/03/2025"));
}

int main(int argc, char *argv[])
{
    qunsetenv("LC_ALL");
    qunsetenv("LC_NUMERIC");
    qunsetenv("LC_TIME");
    qputenv("LANG", "fr_FR.UTF-8");
    QCoreApplication application(argc, argv);
    tst_ReglagesSysteme test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_reglagessysteme.moc"
