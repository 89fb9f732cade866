#include "PaletteLisible.h"

#include <QTest>

// Whether the windows keep the desktop's scheme or take the light palette, for schemes as the
// desktop's platform themes give them; and the contrast ratio itself on known pairs.
class tst_PaletteLisible : public QObject
{
    Q_OBJECT
private slots:
    void contrastOfKnownPairs_data();
    void contrastOfKnownPairs();
    void schemeKeptOnlyWhenReadable_data();
    void schemeKeptOnlyWhenReadable();
    void lightPaletteKeepsEveryTextReadable();
};

void tst_PaletteLisible::contrastOfKnownPairs_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    QTest::newRow("black on white is 21") << QColor(0, 0, 0) << QColor(255, 255, 255) << 21.0;
    QTest::newRow("a colour against itself is 1") << QColor(70, 70, 0) << QColor(70, 70, 0) << 1.0;
    QTest::newRow("order does not matter") << QColor(255, 255, 255) << QColor(0, 0, 0) << 21.0;
    // The dark scheme's text on the fields' white: what made the results unreadable.
    QTest::newRow("light grey on white") << QColor(240, 240, 240) << QColor(255, 255, 255) << 1.1396;
    QTest::newRow("mid grey on white") << QColor(118, 118, 118) << QColor(255, 255, 255) << 4.5422;
}

void tst_PaletteLisible::contrastOfKnownPairs()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    QVERIFY2(qAbs(Contraste(a, b) - ratio) < 0.001, qPrintable(QString::number(Contraste(a, b))));
}

namespace {

QPalette schema(QColor texte, QColor face, QColor champ, QColor texteChamp)
{
    QPalette p(texte, face, face.lighter(), face.darker(), face.darker(150), texte, face);
    p.setColor(QPalette::Base, champ);
    p.setColor(QPalette::Text, texteChamp);
    p.setColor(QPalette::ButtonText, texte);
    return p;
}

} // namespace

void tst_PaletteLisible::schemeKeptOnlyWhenReadable_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<bool>("gardee");
    QTest::newRow("Qt's light default") << QPalette(QColor(239, 239, 239)) << true;
    QTest::newRow("light, black texts on a grey face")
        << schema(Qt::black, QColor(246, 245, 244), Qt::white, Qt::black) << true;
    QTest::newRow("high contrast, black on white") << schema(Qt::black, Qt::white, Qt::white, Qt::black) << true;
    QTest::newRow("dark: light texts on a dark face")
        << schema(QColor(238, 238, 236), QColor(53, 53, 53), QColor(45, 45, 45), QColor(238, 238, 236)) << false;
    QTest::newRow("high contrast inverse, white on black")
        << schema(Qt::white, Qt::black, Qt::black, Qt::white) << false;
    // Dark texts but a face too dark for the navy and maroon labels.
    QTest::newRow("dark face with dark field texts")
        << schema(Qt::white, QColor(60, 60, 60), Qt::white, Qt::black) << false;
    // A light face, but field texts too light for the fixed white fields.
    QTest::newRow("light face, light field texts")
        << schema(Qt::black, QColor(239, 239, 239), QColor(40, 40, 40), QColor(220, 220, 220)) << false;
}

void tst_PaletteLisible::schemeKeptOnlyWhenReadable()
{
    QFETCH(QPalette, palette);
    QFETCH(bool, gardee);
    const QPalette lisible = PaletteLisible(palette);
    QCOMPARE(lisible == palette, gardee);
    if (!gardee)
        QCOMPARE(lisible, PaletteClaire());
}

void tst_PaletteLisible::lightPaletteKeepsEveryTextReadable()
{
    // The light palette itself passes its own rule: taken once, it is kept.
    const QPalette claire = PaletteClaire();
    QCOMPARE(PaletteLisible(claire), claire);
    QVERIFY(Contraste(claire.color(QPalette::HighlightedText), claire.color(QPalette::Highlight)) >= 4.5);
}

QTEST_MAIN(tst_PaletteLisible)
#include "tst_palettelisible.moc"
