/*
 * Tests a flat combo box through its public calls, real key and mouse events, and pixels of what
 * it paints. Each test builds its own combo, so they share no state and can run in any order. They
 * separate two paths: an index set by the program must change the text without a signal, while a
 * choice by the user must signal with the new text already readable. The drawing tests compare
 * exact colours and positions, so they depend on the sizes set here.
 */
#include "TFlatComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr QColor kPaleYellow{255, 248, 179};

// Adding items to an empty QComboBox makes the first one current, so the index is put back to -1
// and each test starts with nothing chosen.
void remplir(TFlatComboBox &combo)
{
    combo.addItems({QStringLiteral("Masculin"), QStringLiteral("Féminin")});
    combo.setItemIndex(-1);
}

// The texts the handler reads, at the moment each change arrives.
void textesLus(TFlatComboBox &combo, QStringList *lus)
{
    // Text() is read inside the handler, so a signal sent before the new text is in place would
    // record the old one. The list must outlive the changes it records.
    QObject::connect(&combo, &TFlatComboBox::changed, &combo, [&combo, lus] { lus->append(combo.Text()); });
}

} // namespace

// Qt Test runs the private slots one by one; a slot with a _data partner runs once for each row of
// that table.
class tst_TFlatComboBox : public QObject
{
    Q_OBJECT

private slots:
    void indexGivesText_data();
    void indexGivesText();
    void programWritesAreSilent();
    void keyboardSelection_data();
    void keyboardSelection();
    void mouseSelection();
    void rowsAreOwnerDrawn();
    void flatLook();
};

void tst_TFlatComboBox::indexGivesText_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");

    QTest::newRow("first item") << 0 << "Masculin";
    QTest::newRow("second item") << 1 << "Féminin";
    QTest::newRow("no item") << -1 << "";
}

void tst_TFlatComboBox::indexGivesText()
{
    QFETCH(int, index);
    QFETCH(QString, text);

    TFlatComboBox combo;
    remplir(combo);
    // 1 - |index| gives 1 for 0, and 0 for both 1 and -1, so the write under test is a real move.
    combo.setItemIndex(1 - qAbs(index)); // start elsewhere
    combo.setItemIndex(index);
    QCOMPARE(combo.ItemIndex(), index);
    QCOMPARE(combo.Text(), text);
}

void tst_TFlatComboBox::programWritesAreSilent()
{
    TFlatComboBox combo;
    remplir(combo);
    QSignalSpy changed(&combo, &TFlatComboBox::changed);
    // Each step differs from the one before, the first one from -1, so none is silent merely for
    // lack of a change.
    for (int index : {0, 1, 0, -1, 1})
        combo.setItemIndex(index);
    QCOMPARE(changed.count(), 0);
}

void tst_TFlatComboBox::keyboardSelection_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("read");

    QTest::newRow("down from Masculin picks Féminin") << 0 << int(Qt::Key_Down) << QStringList{"Féminin"};
    QTest::newRow("up from Féminin picks Masculin") << 1 << int(Qt::Key_Up) << QStringList{"Masculin"};
    QTest::newRow("down from none picks Masculin") << -1 << int(Qt::Key_Down) << QStringList{"Masculin"};
    // An empty list means that no signal may arrive at all, not one with an unchanged text.
    QTest::newRow("up at the first item picks nothing") << 0 << int(Qt::Key_Up) << QStringList{};
    QTest::newRow("down at the last item picks nothing") << 1 << int(Qt::Key_Down) << QStringList{};
}

void tst_TFlatComboBox::keyboardSelection()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(QStringList, read);

    TFlatComboBox combo;
    remplir(combo);
    combo.setItemIndex(start);
    QStringList lus;
    // Connected after the start index is set, so only the key press can add to the list.
    textesLus(combo, &lus);
    QTest::keyClick(&combo, Qt::Key(key));
    QCOMPARE(lus, read);
}

void tst_TFlatComboBox::mouseSelection()
{
    TFlatComboBox combo;
    remplir(combo);
    combo.setItemIndex(0);
    combo.resize(105, 19);
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    QStringList lus;
    textesLus(combo, &lus);

    combo.showPopup();
    QAbstractItemView *list = combo.view();
    QTRY_VERIFY(list->isVisible());
    // visualRect() answers in viewport coordinates, so the mouse events go to the viewport and not
    // to the view.
    const QPoint row = list->visualRect(list->model()->index(1, 0)).center();
    QTest::mouseMove(list->viewport(), row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    QTRY_VERIFY(!list->isVisible());
    // Comparing the whole list also checks that one click gives exactly one change.
    QCOMPARE(lus, QStringList{QStringLiteral("Féminin")});
    QCOMPARE(combo.ItemIndex(), 1);
}

void tst_TFlatComboBox::rowsAreOwnerDrawn()
{
    TFlatComboBox combo;
    remplir(combo);
    QCOMPARE(combo.ItemHeight(), 13);
    QCOMPARE(combo.view()->sizeHintForRow(0), 13);
    combo.setItemHeight(16);
    QCOMPARE(combo.view()->sizeHintForRow(1), 16);

    combo.setColor(kPaleYellow);
    QPalette pal = combo.palette();
    // Ink is found by darkness, so the text must be black: its grey is 0, against 239 for the pale
    // yellow.
    pal.setColor(QPalette::Text, Qt::black);
    combo.setPalette(pal);
    QImage image(60, 13, QImage::Format_RGB32);
    // Red has a grey of 87, below the limit of 128, so a column left unpainted counts as ink and
    // fails the test.
    image.fill(Qt::red);
    {
        // The inner block ends this painter before the pixels are read and before another one
        // opens on the same image.
        QPainter painter(&image);
        combo.paintItem(painter, image.rect(), 0, false);
    }
    // Background all across the row; the text's ink starts 2 pixels in, not before.
    int firstInk = -1;
    // Goes column by column from the left; the break leaves only the inner loop, and firstInk then
    // stops the outer one. Without any ink it stays -1 and the check fails.
    for (int x = 0; x < image.width() && firstInk < 0; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                firstInk = x;
                break;
            }
    QVERIFY2(firstInk >= 2 && firstInk <= 4, qPrintable(QString::number(firstInk)));
    QCOMPARE(image.pixelColor(0, 0), kPaleYellow);
    QCOMPARE(image.pixelColor(59, 12), kPaleYellow);

    // A selected row is filled with the highlight.
    {
        QPainter painter(&image);
        combo.paintItem(painter, image.rect(), 1, true);
    }
    QCOMPARE(image.pixelColor(0, 0), combo.palette().color(QPalette::Highlight));
}

void tst_TFlatComboBox::flatLook()
{
    TFlatComboBox combo;
    remplir(combo);
    combo.setColor(kPaleYellow);
    combo.resize(105, 19);
    const QImage image = combo.grab().toImage();
    const QColor border(160, 150, 131);
    for (const QPoint &p : {QPoint(0, 0), QPoint(104, 18), QPoint(50, 0), QPoint(0, 9)})
        QCOMPARE(image.pixelColor(p), border);
    QCOMPARE(image.pixelColor(1, 1), kPaleYellow);
    QCOMPARE(image.pixelColor(2, 9), kPaleYellow);
    // The arrow button, 15 wide against the right border: white with a black arrow at its centre.
    const QRect button = TFlatComboBox::arrowButtonRect(combo.rect());
    // 89 + 15 = 104, so the button covers columns 89 to 103 and leaves column 104 to the border;
    // rows 1 to 17 likewise leave 0 and 18.
    QCOMPARE(button, QRect(89, 1, 15, 17));
    QCOMPARE(image.pixelColor(button.topLeft()), QColor(Qt::white));
    QCOMPARE(image.pixelColor(button.bottomRight()), QColor(Qt::white));
    // The centre is (96, 9), so the pixel read is (96, 10).
    QCOMPARE(image.pixelColor(button.center().x(), button.center().y() + 1), QColor(Qt::black));
}

QTEST_MAIN(tst_TFlatComboBox)
#include "tst_tflatcombobox.moc"
