/*
 * Tests a flat line edit: its change signal, capitals, frame and colours, the shortened display of
 * long exponents, drag on press, and its context menu. Fields are driven by program writes, key
 * and mouse events or direct context-menu events, then judged by their text, caret, focus and
 * signals, or by a grabbed image. The display tests rest on a split between the text held, which
 * Text() and a selection return, and the text drawn, which shownText() returns. Tests of focus
 * need an active window, so they wait for it before going on.
 */
#include "TFlatEdit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr QColor kPaleYellow{255, 248, 179};

// Records the context-menu requests that reach it, as the main window's menu would.
class Fenetre : public QWidget
{
public:
    int menusDemandes = 0;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        ++menusDemandes;
        // An accepted request goes no further up the parents; the count above is what the test
        // reads.
        event->accept();
    }
};

// keyClicks() takes Latin-1 letters only; the field must also see accented ones.
void taper(QWidget *widget, const QString &texte)
{
    // Sends one event for each character, with the letter carried by the event's text and not by
    // its key code. This lets a caller expect as many changes as there are characters.
    for (const QChar c : texte)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Does nothing when no popup is open, since activePopupWidget() then returns null.
void fermerMenu()
{
    if (QWidget *menu = QApplication::activePopupWidget())
        menu->close();
}

} // namespace

class tst_TFlatEdit : public QObject
{
    Q_OBJECT

private slots:
    void writes_data();
    void writes();
    void upperCase_data();
    void upperCase();
    void upperCaseKeepsTheCaret_data();
    void upperCaseKeepsTheCaret();
    void flatLook_data();
    void flatLook();
    void exponentKeptInView_data();
    void exponentKeptInView();
    void selectionOfShortenedText_data();
    void selectionOfShortenedText();
    void dragOnPress();
    void pressWithoutDragTakesFocus();
    void rightClickOpensOwnMenuOnly();
};

void tst_TFlatEdit::writes_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("written");
    // Counts the signals of the second write only; the first write just sets the scene.
    QTest::addColumn<int>("changes");

    QTest::newRow("a different text raises one change") << QStringLiteral("INTERVALLE") << QStringLiteral("DUPONT") << 1;
    QTest::newRow("the same text raises nothing") << QStringLiteral("Lorvane") << QStringLiteral("Lorvane") << 0;
    QTest::newRow("emptying raises one change") << QStringLiteral("Lorvane") << QString() << 1;
    QTest::newRow("empty over empty raises nothing") << QString() << QString() << 0;
    QTest::newRow("trailing blank counts as a change") << QStringLiteral("Prénom") << QStringLiteral("Prénom ") << 1;
}

void tst_TFlatEdit::writes()
{
    QFETCH(QString, before);
    QFETCH(QString, written);
    QFETCH(int, changes);

    TFlatEdit edit;
    edit.setText(before);
    // The spy starts after the first setText(), which may itself raise a change and would spoil
    // the count.
    QSignalSpy changed(&edit, &TFlatEdit::changed);
    edit.setText(written);
    QCOMPARE(edit.Text(), written);
    QCOMPARE(changed.count(), changes);
}

void tst_TFlatEdit::upperCase_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("held");

    QTest::newRow("lower case letters are held in capitals") << QStringLiteral("dupont") << QStringLiteral("DUPONT");
    QTest::newRow("accented letters too") << QStringLiteral("hélène") << QStringLiteral("HÉLÈNE");
    QTest::newRow("digits and blanks unchanged") << QStringLiteral("a 1-b") << QStringLiteral("A 1-B");
    // QString::toUpper() turns ß into "SS", two characters for one. The field must replace letter
    // by letter, so the seven typed letters stay seven.
    QTest::newRow("sharp s has no single capital and stays") << QStringLiteral("meißner") << QStringLiteral("MEIßNER");
}

void tst_TFlatEdit::upperCase()
{
    QFETCH(QString, typed);
    QFETCH(QString, held);

    TFlatEdit edit;
    // Set before typing, so each letter is converted as it comes in; the end of this test covers
    // the opposite order.
    edit.setCharCase(TCharCase::ecUpperCase);
    QSignalSpy changed(&edit, &TFlatEdit::changed);
    taper(&edit, typed);
    QCOMPARE(edit.Text(), held);
    QCOMPARE(edit.displayText(), held);
    // Replacing the text as a whole could move the caret; after typing it must still stand at the
    // end.
    QCOMPARE(edit.cursorPosition(), int(held.size()));
    // One change a keystroke: the capital replaces the letter inside the same edit.
    QCOMPARE(changed.count(), typed.size());

    // Emptied first so that insert() starts from nothing. Typing, insert() and setText() are
    // separate ways in, and the capitals must hold on each of them.
    edit.setText(QString());
    edit.insert(typed); // the path of a paste
    QCOMPARE(edit.Text(), held);

    edit.setText(typed);
    QCOMPARE(edit.Text(), held);

    // Here the text comes first and the mode second: switching to capitals must also convert what
    // the field already holds.
    TFlatEdit later;
    later.setText(typed);
    later.setCharCase(TCharCase::ecUpperCase);
    QCOMPARE(later.Text(), held);
}

void tst_TFlatEdit::upperCaseKeepsTheCaret_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("held");

    // The ß goes in after "MEI", at caret 3, and the caret must end at 4. Turning it into "SS"
    // would give another text and one position more.
    QTest::newRow("inserted inside a name") << QStringLiteral("MEINER") << 3 << QStringLiteral("ß") << QStringLiteral("MEIßNER");
    // Seven characters typed from caret 5 must leave it at 12, the length of "GROSS STRAßE".
    QTest::newRow("typed after a name") << QStringLiteral("GROSS") << 5 << QStringLiteral(" straße") << QStringLiteral("GROSS STRAßE");
}

void tst_TFlatEdit::upperCaseKeepsTheCaret()
{
    QFETCH(QString, before);
    QFETCH(int, caret);
    QFETCH(QString, typed);
    QFETCH(QString, held);

    TFlatEdit edit;
    edit.setCharCase(TCharCase::ecUpperCase);
    edit.setText(before);
    // Must follow setText(), which moves the caret to the end of the new text.
    edit.setCursorPosition(caret);
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.Text(), held);
    // The caret stands right after what was typed.
    QCOMPARE(edit.cursorPosition(), caret + int(typed.size()));
}

void tst_TFlatEdit::flatLook_data()
{
    // "flat" is the colour without focus and "focused" the one with it. "expected" is the
    // background to be found for the focus state of the row.
    QTest::addColumn<QColor>("flat");
    QTest::addColumn<QColor>("focused");
    QTest::addColumn<bool>("withFocus");
    QTest::addColumn<QColor>("expected");

    QTest::newRow("white field") << QColor(Qt::white) << QColor(Qt::white) << false << QColor(Qt::white);
    QTest::newRow("pale yellow field") << kPaleYellow << kPaleYellow << false << kPaleYellow;
    QTest::newRow("pale yellow keeps its colour with the focus") << kPaleYellow << kPaleYellow << true << kPaleYellow;
    QTest::newRow("focus colour shows while focused") << QColor(Qt::white) << kPaleYellow << true << kPaleYellow;
    QTest::newRow("idle colour shows without focus") << QColor(Qt::white) << kPaleYellow << false << QColor(Qt::white);
}

void tst_TFlatEdit::flatLook()
{
    QFETCH(QColor, flat);
    QFETCH(QColor, focused);
    QFETCH(bool, withFocus);
    QFETCH(QColor, expected);

    QWidget window;
    // The window owns both fields as their parent, so neither is deleted here.
    auto *edit = new TFlatEdit(&window);
    edit->setGeometry(10, 10, 105, 19);
    edit->setColorFlat(flat);
    edit->setColorFocused(focused);
    edit->setText(QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW")); // text wider than the field
    // A second field gives the focus somewhere to go in the rows where the tested one must not
    // have it.
    auto *other = new TFlatEdit(&window);
    other->setGeometry(10, 40, 105, 19);
    window.show();
    window.activateWindow();
    // hasFocus() is true only in the active window, so the focus is set and checked after
    // activation.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    (withFocus ? edit : other)->setFocus();
    QCOMPARE(edit->hasFocus(), withFocus);

    const QImage image = edit->grab().toImage();
    const QColor border(160, 150, 131);
    // A field of 105 by 19 ends at pixel (104, 18): these are its four corners and a point on the
    // top and left edges.
    for (const QPoint &p : {QPoint(0, 0), QPoint(104, 0), QPoint(0, 18), QPoint(104, 18), QPoint(50, 0), QPoint(0, 9)})
        QCOMPARE(image.pixelColor(p), border);
    // The two-pixel margin keeps the background colour, even where the text would reach.
    for (const QPoint &p : {QPoint(1, 1), QPoint(2, 2), QPoint(1, 9), QPoint(2, 9), QPoint(103, 9), QPoint(102, 9),
                            QPoint(50, 1), QPoint(50, 2), QPoint(50, 16), QPoint(50, 17)})
        QCOMPARE(image.pixelColor(p), expected);
}

void tst_TFlatEdit::exponentKeptInView_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // what a 105-pixel field draws, Liberation Sans 11 px

    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    const int right = Qt::AlignRight | Qt::AlignVCenter;
    const int centre = Qt::AlignHCenter | Qt::AlignVCenter;
    // The 14 decimals are cut to 10 while "E-17" stays whole: 5511151231|2578 rounds down, so the
    // kept digits do not change.
    QTest::newRow("read-only, left") << left << true << "-5,55111512312578E-17" << "-5,5511151231E-17";
    QTest::newRow("read-only, right") << right << true << "-5,55111512312578E-17" << "-5,5511151231E-17";
    QTest::newRow("read-only, centred") << centre << true << "-5,55111512312578E-17" << "-5,5511151231E-17";
    // Rounding 9,99… up gives 10, which is written as 1 with the exponent raised by one, from -150
    // to -149. The zeros after the comma are dropped.
    QTest::newRow("read-only, carry") << left << true << "9,99999999999999E-150" << "1E-149";
    // Without an exponent there is no ending to protect, so shownText() must return the text
    // unchanged even though it is too wide.
    QTest::newRow("read-only plain number: cut by the line edit") << left << true << "-0,990990990990991123456"
                                                                  << "-0,990990990990991123456";
    // The user edits the real text: an editable field shows it as it is.
    QTest::newRow("editable") << left << false << "-5,55111512312578E-17" << "-5,55111512312578E-17";
}

void tst_TFlatEdit::exponentKeptInView()
{
    QFETCH(int, alignment);
    QFETCH(bool, readOnly);
    QFETCH(QString, text);
    QFETCH(QString, shown);

    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    // Builds both fields the same way, so the text is the only difference between their images.
    // The field has no parent, and the caller takes ownership.
    const auto field = [&](const QString &t) {
        auto *edit = new TFlatEdit;
        edit->setFont(font);
        edit->setReadOnly(readOnly);
        edit->setAlignment(Qt::Alignment(alignment));
        edit->setGeometry(0, 0, 105, 19);
        edit->setText(t);
        return edit;
    };
    const std::unique_ptr<TFlatEdit> full(field(text));
    const std::unique_ptr<TFlatEdit> alone(field(shown));
    QCOMPARE(full->shownText(), shown);
    // Shortening is for display only: the held text must keep all its digits.
    QCOMPARE(full->Text(), text);
    // When nothing was shortened, both fields hold the same text and comparing them would prove
    // nothing; such a text need not fit either.
    if (shown != text) {
        // Drawn exactly as a field holding the shortened text, which fits: nothing cut.
        QVERIFY(QFontMetrics(font).horizontalAdvance(shown) + 1 <= 105 - 2 * TFlatEdit::kFrameWidth);
        QCOMPARE(full->grab().toImage(), alone->grab().toImage());
    }
}

void tst_TFlatEdit::selectionOfShortenedText_data()
{
    QTest::addColumn<int>("start"); // selection in "-5,55111512312578E-17"
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("shownStart"); // the same characters in "-5,5511151231E-17"
    QTest::addColumn<int>("shownLength");

    // The held text has 3 + 14 + 4 = 21 characters and the shown one 3 + 10 + 4 = 17.
    QTest::newRow("the whole text (Select All, Tab)") << 0 << 21 << 0 << 17;
    QTest::newRow("sign and first digit") << 0 << 2 << 0 << 2;
    // Four decimals are dropped before the exponent, so its start moves from 17 to 13 and its
    // length stays 4.
    QTest::newRow("the exponent") << 17 << 4 << 13 << 4;
    // Positions 15 and 16 hold the dropped digits 7 and 8. With no shown counterpart, they fall to
    // the start of the exponent at 13, and only its 4 characters are drawn as selected.
    QTest::newRow("digits dropped up to the exponent") << 15 << 6 << 13 << 4;
}

void tst_TFlatEdit::selectionOfShortenedText()
{
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(int, shownStart);
    QFETCH(int, shownLength);

    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    const auto field = [&](const QString &t, int from, int count) {
        auto *edit = new TFlatEdit;
        edit->setFont(font);
        edit->setReadOnly(true);
        edit->setGeometry(0, 0, 105, 19);
        edit->setText(t);
        // Comes last because setText() clears any selection.
        edit->setSelection(from, count);
        return edit;
    };
    const QString text = QStringLiteral("-5,55111512312578E-17");
    const std::unique_ptr<TFlatEdit> full(field(text, start, length));
    const std::unique_ptr<TFlatEdit> alone(field(QStringLiteral("-5,5511151231E-17"), shownStart, shownLength));
    // Makes sure that both fields draw the same characters, so the image comparison below can only
    // differ by the selection.
    QCOMPARE(full->shownText(), alone->Text());
    QCOMPARE(full->selectedText(), text.mid(start, length)); // what a copy gives
    QCOMPARE(full->grab().toImage(), alone->grab().toImage());
}

void tst_TFlatEdit::dragOnPress()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *other = new TFlatEdit(&window);
    auto *result = new TFlatEdit(&window);
    result->setReadOnly(true);
    // A line edit normally has the text cursor, so setting the arrow shows whether the end of a
    // drag restores this field's own cursor or just the default.
    result->setCursor(Qt::ArrowCursor);
    result->setDragOnPress(true);
    result->setText(QStringLiteral("410.706"));
    // setText() leaves the caret at 7, the end. Position 2 is neither end, so a press that moves
    // the caret would show.
    result->setCursorPosition(2);
    layout->addWidget(other);
    layout->addWidget(result);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The focus starts on the other field, so the checks can tell whether a press on the result
    // field takes it.
    other->setFocus();
    QSignalSpy changed(result, &TFlatEdit::changed);

    QTest::mousePress(result, Qt::LeftButton, {}, QPoint(20, 8));
    QVERIFY(other->hasFocus());
    QVERIFY(result->dragging());
    // The cursor changes on the press itself, before any move.
    QCOMPARE(result->cursor().shape(), Qt::ForbiddenCursor);
    QTest::mouseMove(result, QPoint(60, 8));
    // The release ends the drag; the checks below require focus, cursor, caret, selection and text
    // to be as they were before the press.
    QTest::mouseRelease(result, Qt::LeftButton, {}, QPoint(60, 8));

    QVERIFY(other->hasFocus());
    QVERIFY(!result->dragging());
    QCOMPARE(result->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(result->cursorPosition(), 2);
    QVERIFY(!result->hasSelectedText());
    QCOMPARE(result->Text(), QStringLiteral("410.706"));
    QCOMPARE(changed.count(), 0);

    // A double click drags again instead of selecting a word.
    QTest::mouseDClick(result, Qt::LeftButton, {}, QPoint(20, 8));
    QVERIFY(other->hasFocus());
    QVERIFY(!result->hasSelectedText());

    // The field keeps its tab stop: the keyboard still reaches it.
    QVERIFY(result->focusPolicy() & Qt::TabFocus);
    // Without the tab stop nothing may remain of the focus policy: a field that drags on press
    // does not take the focus by click either.
    result->setTabStop(false);
    QCOMPARE(result->focusPolicy(), Qt::NoFocus);
}

void tst_TFlatEdit::pressWithoutDragTakesFocus()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *other = new TFlatEdit(&window);
    auto *name = new TFlatEdit(&window);
    layout->addWidget(other);
    layout->addWidget(name);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();

    // This field never had setDragOnPress() called, so it shows the default: a click gives it the
    // focus, as in any line edit.
    QTest::mouseClick(name, Qt::LeftButton, {}, QPoint(20, 8));
    QVERIFY(name->hasFocus());
    QVERIFY(!name->dragging());
}

void tst_TFlatEdit::rightClickOpensOwnMenuOnly()
{
    Fenetre window;
    // The field covers (10, 10) to (114, 28), so the point (150, 80) used below lies on the window
    // alone.
    auto *edit = new TFlatEdit(&window);
    edit->setGeometry(10, 10, 105, 19);
    edit->setText(QStringLiteral("Lorvane"));
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The parent does get requests made on its own surface.
    QContextMenuEvent onWindow(QContextMenuEvent::Mouse, QPoint(150, 80), window.mapToGlobal(QPoint(150, 80)));
    QApplication::sendEvent(&window, &onWindow);
    QCOMPARE(window.menusDemandes, 1);

    // Qt hands a context-menu event that a widget ignores on to its parent. The count staying at 1
    // shows that the field accepted it.
    QContextMenuEvent onField(QContextMenuEvent::Mouse, QPoint(20, 8), edit->mapToGlobal(QPoint(20, 8)));
    QApplication::sendEvent(edit, &onField);
    QCOMPARE(window.menusDemandes, 1);
    // Control is back here while the menu is still open, so the field must show it without waiting
    // for a choice; a blocking menu would hang the test.
    QVERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    // Closed before the window goes out of scope, so no popup stays open into whatever runs next.
    fermerMenu();
    QCOMPARE(edit->Text(), QStringLiteral("Lorvane"));
}

// The class with Q_OBJECT is declared in a .cpp, so the moc output has to be included at the end,
// after the class.
QTEST_MAIN(tst_TFlatEdit)
#include "tst_tflatedit.moc"
