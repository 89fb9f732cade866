/*
 * Renders a TWavePanel and judges it by its grabbed pixels, its Offset() and its RunColors(). Each
 * test builds its own panel, and those that compare pictures stop its timer first, so the wave
 * moves only through explicit step() calls. The usual path is to resize, step, grab with image(),
 * then compare whole pictures or single columns.
 */
#include <QImage>
#include <QTest>
#include <QTimer>

#include "TWavePanel.h"

namespace {

const QColor kOlive(108, 108, 0);
const QColor kJaune(232, 232, 0);

QImage image(TWavePanel &wave)
{
    return wave.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class tst_TWavePanel : public QObject
{
    Q_OBJECT
private slots:
    void startsActiveWithTheStoredSettings();
    void runGoesUpToToColorAndBack();
    void movesOneStepSizeRightPerStep();
    void wrapsOncePastTheRightEdge_data();
    void wrapsOncePastTheRightEdge();
    void rightToLeftMirrorsTheWave();
    void captionIsDrawnOnlyWhenNotEmpty();
};

void tst_TWavePanel::startsActiveWithTheStoredSettings()
{
    TWavePanel wave;
    const auto *timer = wave.findChild<QTimer *>();
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 50);
    QCOMPARE(wave.Offset(), 0);
    wave.setActive(false);
    QVERIFY(!timer->isActive());
}

void tst_TWavePanel::runGoesUpToToColorAndBack()
{
    TWavePanel wave;
    const QList<QColor> run = wave.RunColors();
    QCOMPARE(run.front(), kOlive);
    QCOMPARE(run.back(), kOlive);
    QCOMPARE(run.at(1), QColor(113, 113, 0));
    // The brightest colour occurs once, so the indexOf() below finds the one turning point.
    QCOMPARE(run.count(kJaune), 1);
    const qsizetype peak = run.indexOf(kJaune);
    // Red climbs from 108 to 232, a gap of 124. That is no multiple of 5, so at least one rising
    // stripe moves by less than 5, hence the range instead of a fixed step.
    for (qsizetype i = 1; i < run.size(); ++i) {
        const int move = run.at(i).red() - run.at(i - 1).red();
        QVERIFY2(i <= peak ? (move > 0 && move <= 5) : (move < 0 && move >= -5),
                 qPrintable(QString("stripe %1 steps by %2").arg(i).arg(move)));
    }
}

// After a step, each column shows what the column 15 pixels to its left showed before.
void tst_TWavePanel::movesOneStepSizeRightPerStep()
{
    TWavePanel wave;
    wave.setActive(false);
    wave.resize(792, 17);
    wave.step();
    const QImage before = image(wave);
    wave.step();
    QCOMPARE(wave.Offset(), 30);
    const QImage after = image(wave);
    QVERIFY(after != before);
    // Stops 15 columns early because x + 15 must still lie inside the picture.
    for (int x = 0; x + 15 < wave.width(); ++x)
        QCOMPARE(after.pixel(x + 15, 8), before.pixel(x, 8));
    // With the start at 30, column 29 shows the end of one run and column 30 the beginning of the
    // next, both olive. The second stripe starts 15 pixels later, at 45.
    QCOMPARE(QColor(after.pixel(29, 8)), kOlive);
    QCOMPARE(QColor(after.pixel(30, 8)), kOlive);
    QCOMPARE(QColor(after.pixel(45, 8)), QColor(113, 113, 0));
}

void tst_TWavePanel::wrapsOncePastTheRightEdge_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("lastOffset");
    // 780 is 52 steps of 15; one more gives 795, past 792.
    QTest::newRow("main window's strip: 780 is the last start inside 792") << 792 << 780;
    // 135 is 9 steps; the tenth gives 150, equal to the width and so already outside.
    QTest::newRow("width a multiple of the step: the start at the edge wraps") << 150 << 135;
}

void tst_TWavePanel::wrapsOncePastTheRightEdge()
{
    QFETCH(int, width);
    QFETCH(int, lastOffset);
    TWavePanel wave;
    wave.setActive(false);
    wave.resize(width, 17);
    const QImage start = image(wave);
    for (int i = 0; i < lastOffset / 15; ++i)
        wave.step();
    QCOMPARE(wave.Offset(), lastOffset);
    wave.step();
    QCOMPARE(wave.Offset(), 0);
    QCOMPARE(image(wave), start);
}

void tst_TWavePanel::rightToLeftMirrorsTheWave()
{
    TWavePanel wave;
    wave.setActive(false);
    wave.resize(300, 17);
    wave.step();
    const QImage leftToRight = image(wave);
    // No step follows, so both pictures show the same offset and differ by direction alone.
    wave.setDirection(TWaveDirection::drRightToLeft);
    QCOMPARE(image(wave), leftToRight.mirrored(true, false));
}

void tst_TWavePanel::captionIsDrawnOnlyWhenNotEmpty()
{
    TWavePanel wave;
    wave.setActive(false);
    wave.resize(792, 17);
    const QImage plain = image(wave);
    wave.setCaption(QStringLiteral("WavePanel1"));
    QVERIFY(image(wave) != plain);
    wave.setCaption(QString());
    QCOMPARE(image(wave), plain);
}

QTEST_MAIN(tst_TWavePanel)
#include "tst_twavepanel.moc"
