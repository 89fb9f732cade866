/*
 * Checks a widget that cross-fades through a list of text lines, comparing its state and its
 * rendered image with worked-out timings. The fader is driven in three ways: step() takes one step
 * at a time, advanceTo() catches up with a given clock value, and a replaced clock lets the real
 * timer run against a time the test sets. With the fade step of 4 a line takes 25 steps and 1970
 * ms, and most expected numbers follow from that. Each test gets fresh widgets from a shared
 * fixture.
 */
#include <QImage>
#include <QTest>
#include <QTimer>

#include "TTextFader.h"

namespace {

const QColor kFond(201, 101, 51); // odd channels: truncation shows in the blend

QStringList neufLignes()
{
    QStringList lines;
    for (int i = 1; i <= 9; ++i)
        lines << QStringLiteral("Qualification numero %1 & autres titres").arg(i);
    return lines;
}

// A fader on a plain window, as in the about window.
struct Fondu
{
    QWidget fenetre;
    // The window owns and deletes the fader. It must stay declared after the window, because
    // members are initialised in order and this one is built on the window.
    TTextFader *fader = new TTextFader(&fenetre);

    explicit Fondu(const QStringList &lines = neufLignes(), QSize size = QSize(349, 25))
    {
        // The colours go on the window, not the fader, which inherits them; the background test
        // relies on that difference.
        QPalette palette = fenetre.palette();
        palette.setColor(QPalette::Window, kFond);
        palette.setColor(QPalette::WindowText, Qt::black);
        fenetre.setPalette(palette);
        fenetre.resize(401, 236);
        fader->setGeometry(26, 136, size.width(), size.height());
        QFont font(QStringLiteral("Arial"));
        // A size in pixels keeps the text height independent of the screen's resolution, which the
        // row limits in the wrapping test need.
        font.setPixelSize(13);
        fader->setFont(font);
        fader->setLines(lines);
    }

    // Steps directly, without waiting for the timer or reading a clock.
    void steps(int count)
    {
        for (int i = 0; i < count; ++i)
            fader->step();
    }
};

// Rows of the picture holding something other than the background.
QPair<int, int> lignesEncrees(const QImage &image)
{
    // Both stay -1 when every pixel is background, which is how an empty text is recognised.
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)) != kFond) {
                if (first < 0)
                    first = y;
                last = y;
                // One differing pixel is enough for a row, and the break leaves only the inner
                // loop, so the later rows are still scanned.
                break;
            }
    return {first, last};
}

} // namespace

class tst_TTextFader : public QObject
{
    Q_OBJECT
private slots:
    void startsWithAnEmptyTextFullyShown();
    void lineAfterSteps_data();
    void lineAfterSteps();
    void everyLineLasts1970msTheNinthToo();
    void crossFadeFollowsTheIntegerRule();
    void clockSaysWhichStep_data();
    void clockSaysWhichStep();
    void longSleepEndsWhereSteppingEnds();
    void sleepsWhileHiddenAndShowsWhereTheClockIs();
    void repeatCountStopsOnTheLastLine();
    void backgroundBehindTheText();
    void ampersandIsLiteralAndLongTextsWrap();
};

void tst_TTextFader::startsWithAnEmptyTextFullyShown()
{
    Fondu fondu;
    const TTextFader &fader = *fondu.fader;
    // No line is selected yet, and progress 100 means there is no fade under way: the first step,
    // due at 5 ms, starts the first line at once.
    QCOMPARE(fader.LineIndex(), -1);
    QCOMPARE(fader.Progress(), 100);
    QCOMPARE(fader.CurrentText(), QString());
    QCOMPARE(fader.Interval(), 5);
    QCOMPARE(fader.NextStepDue(), 5);
    QVERIFY(fader.Active());
    QCOMPARE(lignesEncrees(fader.image()), qMakePair(-1, -1));
}

void tst_TTextFader::lineAfterSteps_data()
{
    QTest::addColumn<int>("fadeStep");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("cycles");
    // Progress is the step within the line times the fade step, and the interval is the wait that
    // follows: 30 ms during the fade, 1250 ms once it reaches 100.
    QTest::newRow("first step selects the first line") << 4 << 1 << 0 << 4 << 30 << 0;
    QTest::newRow("24th step is still fading") << 4 << 24 << 0 << 96 << 30 << 0;
    QTest::newRow("25th step ends the fade and waits a line delay") << 4 << 25 << 0 << 100 << 1250 << 0;
    QTest::newRow("26th step starts the second line") << 4 << 26 << 1 << 4 << 30 << 0;
    // 9 lines of 25 steps make 225, so step 226 opens the second pass and step 451, which is 2 *
    // 225 + 1, the third. A cycle counts only when the first line comes round again.
    QTest::newRow("ninth line fully shown after 225 steps") << 4 << 225 << 8 << 100 << 1250 << 0;
    QTest::newRow("first line follows the ninth, one cycle done") << 4 << 226 << 0 << 4 << 30 << 1;
    QTest::newRow("cycles go on without end") << 4 << 451 << 0 << 4 << 30 << 2;
    // 33 steps of 3 give 99, so the fade needs one more; 34 * 3 = 102 is held at 100, and only
    // then does the long wait begin.
    QTest::newRow("a step that does not divide 100 stops at 99") << 3 << 33 << 0 << 99 << 30 << 0;
    QTest::newRow("and then at 100, not above") << 3 << 34 << 0 << 100 << 1250 << 0;
}

void tst_TTextFader::lineAfterSteps()
{
    QFETCH(int, fadeStep);
    QFETCH(int, steps);
    QFETCH(int, line);
    QFETCH(int, progress);
    QFETCH(int, interval);
    QFETCH(int, cycles);
    Fondu fondu;
    fondu.fader->setFadeStep(fadeStep);
    fondu.steps(steps);
    QCOMPARE(fondu.fader->LineIndex(), line);
    QCOMPARE(fondu.fader->CurrentText(), neufLignes().at(line));
    QCOMPARE(fondu.fader->Progress(), progress);
    QCOMPARE(fondu.fader->Interval(), interval);
    QCOMPARE(fondu.fader->Cycles(), cycles);
}

void tst_TTextFader::everyLineLasts1970msTheNinthToo()
{
    Fondu fondu;
    // Ten lines: the nine, then the first again after the ninth.
    for (int line = 0; line < 10; ++line) {
        int duration = 0;
        for (int s = 0; s < 25; ++s) {
            fondu.fader->step();
            // Interval() is read after the step because it then gives the wait before the next
            // one: 24 waits of 30 ms and one of 1250 ms make 1970 ms.
            duration += fondu.fader->Interval();
        }
        QCOMPARE(fondu.fader->LineIndex(), line % 9);
        QCOMPARE(duration, 24 * 30 + 1250);
    }
}

void tst_TTextFader::crossFadeFollowsTheIntegerRule()
{
    Fondu fondu;
    // 25 steps complete the first line, 5 more bring the second to 5 * 4 = 20 percent, and the
    // last 20 complete it. The three images are thus the two ends of one fade and a point inside
    // it.
    fondu.steps(25);
    const QImage previous = fondu.fader->image(); // first line fully shown
    fondu.steps(5);
    QCOMPARE(fondu.fader->Progress(), 20);
    const QImage blended = fondu.fader->image();
    fondu.steps(20);
    QCOMPARE(fondu.fader->Progress(), 100);
    const QImage current = fondu.fader->image(); // second line fully shown
    QVERIFY(previous != current);

    int differing = 0;
    for (int y = 0; y < blended.height(); ++y) {
        for (int x = 0; x < blended.width(); ++x) {
            const QRgb a = previous.pixel(x, y), b = current.pixel(x, y), c = blended.pixel(x, y);
            // Counts the pixels where the two lines differ; with none, the blend checks would hold
            // without proving that anything was mixed.
            differing += a != b;
            // Each product is divided separately and truncated before the sum. Adding first and
            // dividing once would give other values for some pixels.
            QCOMPARE(qRed(c), qRed(b) * 20 / 100 + qRed(a) * 80 / 100);
            QCOMPARE(qGreen(c), qGreen(b) * 20 / 100 + qGreen(a) * 80 / 100);
            QCOMPARE(qBlue(c), qBlue(b) * 20 / 100 + qBlue(a) * 80 / 100);
        }
    }
    QVERIFY(differing > 0);
    // Background behind both texts: 201 * 20 / 100 = 40 and 201 * 80 / 100 = 160, so the
    // channel reads 200 during the fade where a rounded mix would keep 201.
    QCOMPARE(qRed(blended.pixel(0, 0)), 200);
    QCOMPARE(qRed(current.pixel(0, 0)), 201);
}

void tst_TTextFader::clockSaysWhichStep_data()
{
    QTest::addColumn<qint64>("clock");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("cycles");
    // Step k of a line is due 5 + 1970 * line + 30 * k ms after creation.
    QTest::newRow("before the first step") << qint64(4) << -1 << 100 << 0;
    QTest::newRow("first step at 5 ms") << qint64(5) << 0 << 4 << 0;
    QTest::newRow("one ms before the 25th step") << qint64(5 + 719) << 0 << 96 << 0;
    QTest::newRow("25th step ends the fade") << qint64(5 + 720) << 0 << 100 << 0;
    QTest::newRow("line held until 1970 ms") << qint64(5 + 1969) << 0 << 100 << 0;
    QTest::newRow("second line at 1970 ms") << qint64(5 + 1970) << 1 << 4 << 0;
    // 300 ms into the line, 300 / 30 = 10 steps have followed its first, so it is at its 11th: 11
    // * 4 = 44.
    QTest::newRow("ninth line") << qint64(5 + 8 * 1970 + 300) << 8 << 44 << 0;
    QTest::newRow("first line again after nine lines") << qint64(5 + 9 * 1970) << 0 << 4 << 1;
    // A pass lasts 9 * 1970 = 17730 ms. 4873 passes take 86398290 ms and leave 2010 of the
    // 86400300, which is 40 ms into the second line and so its second step.
    QTest::newRow("a day later") << qint64(5 + 86400000 + 300) << 1 << 8 << 4873;
}

void tst_TTextFader::clockSaysWhichStep()
{
    QFETCH(qint64, clock);
    QFETCH(int, line);
    QFETCH(int, progress);
    QFETCH(int, cycles);
    Fondu fondu;
    fondu.fader->advanceTo(clock);
    QCOMPARE(fondu.fader->LineIndex(), line);
    QCOMPARE(fondu.fader->Progress(), progress);
    QCOMPARE(fondu.fader->Cycles(), cycles);
    // Every step due by this clock has been taken, so the next lies strictly in the future.
    QVERIFY(fondu.fader->NextStepDue() > clock);
}

void tst_TTextFader::longSleepEndsWhereSteppingEnds()
{
    // A fader that sleeps skips whole passes; one that follows each step must end in the same state.
    for (const qint64 clock : {qint64(5 + 3 * 9 * 1970 + 1000), qint64(5 + 7 * 9 * 1970 + 1260), qint64(987654)}) {
        // The first two clocks fall in the held part of the first line. 987654 falls 679 ms into
        // the seventh line, at 92 percent, so it also tests a skip that ends in the middle of a
        // fade.
        Fondu endormi, suivi;
        endormi.fader->advanceTo(500); // first line fully shown: passes may be skipped from here
        endormi.fader->advanceTo(clock);
        // 7 ms is shorter than the 30 ms between fade steps, so each call here takes at most one
        // step.
        for (qint64 t = 0; t <= clock; t += 7)
            suivi.fader->advanceTo(t);
        // The loop may stop up to 6 ms short of the clock.
        suivi.fader->advanceTo(clock);
        QCOMPARE(endormi.fader->LineIndex(), suivi.fader->LineIndex());
        QCOMPARE(endormi.fader->Progress(), suivi.fader->Progress());
        QCOMPARE(endormi.fader->Cycles(), suivi.fader->Cycles());
        QCOMPARE(endormi.fader->NextStepDue(), suivi.fader->NextStepDue());
        // In the middle of a fade the image also holds part of the line before, so skipping passes
        // must leave the right previous text as well.
        QCOMPARE(endormi.fader->image(), suivi.fader->image());
    }
}

void tst_TTextFader::sleepsWhileHiddenAndShowsWhereTheClockIs()
{
    // On a hand-driven clock. Lines are selected at 5, 1975, 3945, 5915 ms...: a line lasts
    // 24 fade steps of 30 ms and a line delay of 1250 ms.
    Fondu fondu;
    qint64 maintenant = 0;
    // The lambda captures the variable by reference, so assigning to it later moves the fader's
    // clock. Time stands still between assignments, which makes the exact progress below
    // predictable.
    fondu.fader->setClock([&maintenant] { return maintenant; });
    const auto *timer = fondu.fader->findChild<QTimer *>();
    // Hidden, it takes no step and its timer sleeps, though it is active.
    maintenant = 400;
    // Gives a timer that was wrongly left running the chance to fire.
    QCoreApplication::processEvents();
    QVERIFY(fondu.fader->Active());
    QVERIFY(!timer->isActive());
    QCOMPARE(fondu.fader->LineIndex(), -1);
    // Shown, it has at once the line and the blend its clock has reached, and runs on.
    fondu.fenetre.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fondu.fenetre));
    QCOMPARE(fondu.fader->LineIndex(), 0);
    // 395 / 30 = 13 steps after the first, so the 14th: 56 percent.
    QCOMPARE(fondu.fader->Progress(), 4 * ((400 - 5) / 30 + 1));
    QVERIFY(timer->isActive());
    QCOMPARE(fondu.fader->grab().toImage().convertToFormat(QImage::Format_RGB32),
             fondu.fader->image().convertToFormat(QImage::Format_RGB32));
    // The timer, due within a fade step, finds the clock past the second line's start.
    maintenant = 2000;
    // The macro runs the event loop until the timer has fired. The second line started at 1975 ms,
    // so a clock of 2000 is past it.
    QTRY_COMPARE_WITH_TIMEOUT(fondu.fader->LineIndex(), 1, 3000);
    fondu.fenetre.hide();
    QVERIFY(!timer->isActive());
    maintenant = 2000 + 2 * 1970;
    QCoreApplication::processEvents();
    // The clock now reads 5940, but a hidden fader does not follow it.
    QCOMPARE(fondu.fader->LineIndex(), 1);
    // Shown again two lines' time later: the line the clock has reached, not the first one again.
    fondu.fenetre.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fondu.fenetre));
    // The fourth line started at 5915 ms, just before 5940.
    QCOMPARE(fondu.fader->LineIndex(), 3);
}

void tst_TTextFader::repeatCountStopsOnTheLastLine()
{
    Fondu fondu({QStringLiteral("un"), QStringLiteral("deux")});
    fondu.fader->setRepeatCount(1);
    fondu.steps(50);
    QCOMPARE(fondu.fader->LineIndex(), 1);
    // 50 steps show both lines in full, but the fader is still active: the end is found only when
    // the next step would start the first line again. That step counts the cycle and leaves the
    // last line in place.
    QVERIFY(fondu.fader->Active());
    fondu.fader->step();
    QCOMPARE(fondu.fader->LineIndex(), 1);
    QCOMPARE(fondu.fader->Progress(), 100);
    QCOMPARE(fondu.fader->Cycles(), 1);
    QVERIFY(!fondu.fader->Active());
    QVERIFY(!fondu.fader->findChild<QTimer *>()->isActive());
}

void tst_TTextFader::backgroundBehindTheText()
{
    Fondu fondu;
    QPalette own = fondu.fader->palette();
    own.setColor(QPalette::Window, Qt::green);
    fondu.fader->setPalette(own);
    // No step has been taken, so the text is empty and the corner is pure background. By default
    // the window's colour shows, not the fader's own green; turning transparency off swaps them
    // without a step.
    QCOMPARE(QColor(fondu.fader->image().pixel(0, 0)), kFond);
    fondu.fader->setTransparent(false);
    QCOMPARE(QColor(fondu.fader->image().pixel(0, 0)), QColor(Qt::green));
}

void tst_TTextFader::ampersandIsLiteralAndLongTextsWrap()
{
    const auto shown = [](const QString &text, QSize size, bool wrap) {
        Fondu fondu({text}, size);
        fondu.fader->setWordWrap(wrap);
        // 25 steps complete the only line, so no trace of the empty starting text is mixed in.
        fondu.steps(25);
        return fondu.fader->image();
    };
    // An ampersand read as a shortcut mark would not be drawn as a character of its own.
    QVERIFY(shown(QStringLiteral("A&B"), QSize(349, 25), true) != shown(QStringLiteral("AB"), QSize(349, 25), true));

    const QString longText = QStringLiteral("Ancien interne des hopitaux, ancien chef de clinique, attache des hopitaux");
    const auto [wrapTop, wrapBottom] = lignesEncrees(shown(longText, QSize(349, 60), true));
    const auto [lineTop, lineBottom] = lignesEncrees(shown(longText, QSize(349, 60), false));
    // With a 13 pixel font, ink less than 16 rows apart is one row of text and more than that is
    // at least two.
    QVERIFY(lineBottom - lineTop < 16);
    QVERIFY2(wrapBottom - wrapTop > 16, "the text is broken into two rows");
    // Centred block: as much room above as below, give or take the rounding and the glyphs.
    QVERIFY(qAbs(wrapTop - (60 - 1 - wrapBottom)) <= 4);
}

QTEST_MAIN(tst_TTextFader)
#include "tst_ttextfader.moc"
