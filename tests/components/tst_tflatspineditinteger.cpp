/*
 * Checks that a whole-number field with two spin buttons steps, clamps and raises changed once for
 * each real change of text, whether the step comes from a call, the mouse or the keyboard. Most
 * tests first set bounds and lock the editor through regler(), then write a start value and attach
 * a spy, so that only later changes are counted. Holding a button is played by calling
 * repeatStep() directly, with no wait for a timer. The way the editor got the focus matters: keys
 * that step or enter digits work after a keyboard entry and are refused after a program one.
 */
#include "TFlatSpinEditInteger.h"

#include "TFlatEdit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

// Bounds and step of one field. The bounds are inclusive, and equal bounds mean no clamping at
// all.
struct Reglage
{
    int min;
    int max;
    int increment;
};
// With a lower bound of 10, a single typed digit is not yet a valid value; the keyboard rows use
// this.
constexpr Reglage kFrequence{10, 500, 1};
// A step of 10 lets the tests try values that lie between steps, such as 435 or 995.
constexpr Reglage kMaximal{50, 1000, 10};

// Call it before writing a value, since setValue() clamps to the bounds in force at that moment.
// It also locks the editor; a test of free typing has to enable it again afterwards.
void regler(TFlatSpinEditInteger &spin, const Reglage &r)
{
    spin.setMinValue(r.min);
    spin.setMaxValue(r.max);
    spin.setIncrement(r.increment);
    spin.setEditorEnabled(false);
}

// Records the context-menu requests that reach it, as the main window's menu would.
class Fenetre : public QWidget
{
public:
    int menusDemandes = 0;

protected:
    // Qt hands a context-menu event that a child ignores on to its parent, so a count above zero
    // means that the field let the request through. Accepting it here ends the journey.
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        ++menusDemandes;
        event->accept();
    }
};

} // namespace

// Lets QTest::addColumn() and QFETCH carry a Reglage. The macro specialises a Qt template, so it
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Reglage)

class tst_TFlatSpinEditInteger : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void writes_data();
    void writes();
    void value_data();
    void value();
    void buttonGeometry();
    void clickStepsOnRelease();
    void holdRepeats();
    void holdRepeatsOnlyUnderPointer();
    void editingKeysRefused_data();
    void editingKeysRefused();
    void keyboardReachedKeys_data();
    void keyboardReachedKeys();
    void editMenuDoesNotEdit();
    void editorEnabledTakesWholeNumbers();
    void pressOnTextTakesNoFocus();
    void noTabStop();
    void rightClickStaysInField();
};

// A step reads the text as a number, adds or subtracts the increment, clamps, and raises changed
// only if the resulting text differs. A text that is no number counts as the lower bound.
void tst_TFlatSpinEditInteger::steps_data()
{
    QTest::addColumn<Reglage>("reglage");
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("changes");

    QTest::newRow("heart rate 65 up gives 66") << kFrequence << "65" << true << "66" << 1;
    QTest::newRow("heart rate 65 down gives 64") << kFrequence << "65" << false << "64" << 1;
    // 501 is clamped back to 500, which equals the text already there, so nothing is raised.
    QTest::newRow("heart rate 500 up stays, no change") << kFrequence << "500" << true << "500" << 0;
    QTest::newRow("heart rate 10 down stays, no change") << kFrequence << "10" << false << "10" << 0;
    QTest::newRow("heart rate not a number up gives 11") << kFrequence << "abc" << true << "11" << 1;
    // "abc" reads as 10, and 9 is clamped to 10. The text still goes from "abc" to "10", hence one
    // change.
    QTest::newRow("heart rate not a number down gives 10") << kFrequence << "abc" << false << "10" << 1;
    QTest::newRow("heart rate empty up gives 11") << kFrequence << "" << true << "11" << 1;
    QTest::newRow("heart rate above the bound up is clamped") << kFrequence << "700" << true << "500" << 1;
    QTest::newRow("QT 400 up gives 410") << kMaximal << "400" << true << "410" << 1;
    QTest::newRow("QT 390 down gives 380") << kMaximal << "390" << false << "380" << 1;
    QTest::newRow("QT 1000 up stays, no change") << kMaximal << "1000" << true << "1000" << 0;
    QTest::newRow("QT 50 down stays, no change") << kMaximal << "50" << false << "50" << 0;
    // 1005 is clamped: the last step before a bound may be shorter than the increment.
    QTest::newRow("QT 995 up is clamped to 1000") << kMaximal << "995" << true << "1000" << 1;
    QTest::newRow("QT 55 down is clamped to 50") << kMaximal << "55" << false << "50" << 1;
    // The text holds two letters O, not zeros, so it reads as 50 and the step gives 60.
    QTest::newRow("QT not a number up gives 60") << kMaximal << "4OO" << true << "60" << 1;
    QTest::newRow("QT not a number down gives 50") << kMaximal << "4OO" << false << "50" << 1;
    // Bounds 0 and 0 switch clamping off: -3 less 5 gives -8, where a clamp would have given 0.
    QTest::newRow("equal bounds do not clamp") << Reglage{0, 0, 5} << "-3" << false << "-8" << 1;
}

// setText() stores the start text unchecked, which is how "abc" or "700" gets into the field
// before the step.
void tst_TFlatSpinEditInteger::steps()
{
    QFETCH(Reglage, reglage);
    QFETCH(QString, before);
    QFETCH(bool, up);
    QFETCH(QString, after);
    QFETCH(int, changes);

    TFlatSpinEditInteger spin;
    regler(spin, reglage);
    spin.setText(before);
    QSignalSpy changed(&spin, &TFlatSpinEditInteger::changed);
    up ? spin.stepUp() : spin.stepDown();
    QCOMPARE(spin.Text(), after);
    QCOMPARE(changed.count(), changes);
}

// byValue chooses between setValue(value) and setText(text); the column not chosen is only a
// filler. The two differ in that setValue() clamps and setText() takes the text as it is.
void tst_TFlatSpinEditInteger::writes_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("byValue");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("changes");

    QTest::newRow("text 60 over 65: one change") << "65" << false << 0 << "60" << "60" << 1;
    QTest::newRow("text 60 over 60: none") << "60" << false << 0 << "60" << "60" << 0;
    QTest::newRow("text is not checked against the bounds") << "60" << false << 0 << "9999" << "9999" << 1;
    QTest::newRow("value 60 over 65: one change") << "65" << true << 60 << "" << "60" << 1;
    QTest::newRow("value 65 over 65: none") << "65" << true << 65 << "" << "65" << 0;
    QTest::newRow("value above the bounds is clamped") << "65" << true << 600 << "" << "500" << 1;
    QTest::newRow("value below the bounds is clamped") << "65" << true << 3 << "" << "10" << 1;
    // 501 is clamped to 500 before the comparison, so a value outside the bounds raises nothing
    // when the bound is already shown.
    QTest::newRow("clamped value equal to the text: none") << "500" << true << 501 << "" << "500" << 0;
}

void tst_TFlatSpinEditInteger::writes()
{
    QFETCH(QString, before);
    QFETCH(bool, byValue);
    QFETCH(int, value);
    QFETCH(QString, text);
    QFETCH(QString, after);
    QFETCH(int, changes);

    TFlatSpinEditInteger spin;
    regler(spin, kFrequence);
    spin.setText(before);
    QSignalSpy changed(&spin, &TFlatSpinEditInteger::changed);
    byValue ? spin.setValue(value) : spin.setText(text);
    QCOMPARE(spin.Text(), after);
    QCOMPARE(changed.count(), changes);
}

// Value() takes an optional sign followed by digits and nothing else; any other text falls back to
// the lower bound, 10 under kFrequence. Reading doesn't clamp: "9999" and "-3" come back as they
// are.
void tst_TFlatSpinEditInteger::value_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    QTest::newRow("plain digits") << "65" << 65;
    QTest::newRow("outside the bounds read as is") << "9999" << 9999;
    QTest::newRow("minus sign") << "-3" << -3;
    QTest::newRow("plus sign") << "+12" << 12;
    QTest::newRow("empty reads the minimum") << "" << 10;
    QTest::newRow("letters read the minimum") << "abc" << 10;
    QTest::newRow("decimal reads the minimum") << "65.5" << 10;
    // QString::toInt() alone would accept the surrounding blank, so the field holds to a stricter
    // rule.
    QTest::newRow("blank around reads the minimum") << " 65" << 10;
    QTest::newRow("exponent reads the minimum") << "1e3" << 10;
    // Beyond the range of a 32-bit int: the reading falls back to the minimum and does not wrap
    // round.
    QTest::newRow("too large for a whole number reads the minimum") << "99999999999" << 10;
}

void tst_TFlatSpinEditInteger::value()
{
    QFETCH(QString, text);
    QFETCH(int, value);

    TFlatSpinEditInteger spin;
    regler(spin, kFrequence);
    spin.setText(text);
    QCOMPARE(spin.Value(), value);
}

void tst_TFlatSpinEditInteger::buttonGeometry()
{
    TFlatSpinEditInteger spin;
    spin.resize(105, 20);
    // Inner area 3..101 x 3..16: up at the left, down at the right, one shared column.
    QCOMPARE(TFlatSpinEditInteger::upButtonRect(spin.rect()), QRect(81, 3, 11, 14));
    // Eleven columns from 81 end at 91, and eleven from 91 end at 101, so the two buttons overlap
    // on column 91 and their touching borders are one line wide.
    QCOMPARE(TFlatSpinEditInteger::downButtonRect(spin.rect()), QRect(91, 3, 11, 14));

    // Both colours are set alike so that the pixels checked below don't depend on whether the
    // field has the focus.
    spin.setColorFlat(QColor(255, 248, 179));
    spin.setColorFocused(QColor(255, 248, 179));
    spin.setText(QStringLiteral("65"));
    // grab() renders the widget without showing it. The editor's geometry is read after that, and
    // ends at column 80, just left of the up button.
    const QImage image = spin.grab().toImage();
    QCOMPARE(spin.editor()->geometry(), QRect(1, 2, 80, 16));
    const QColor border(160, 150, 131);
    QCOMPARE(image.pixelColor(0, 0), border);
    QCOMPARE(image.pixelColor(104, 19), border);
    QCOMPARE(image.pixelColor(1, 1), QColor(255, 248, 179));
    QCOMPARE(image.pixelColor(102, 10), QColor(255, 248, 179));
    // Each button has its border and a black arrow at its centre.
    QCOMPARE(image.pixelColor(81, 3), border);
    QCOMPARE(image.pixelColor(101, 16), border);
    QCOMPARE(image.pixelColor(86, 9), QColor(Qt::black));
    QCOMPARE(image.pixelColor(96, 11), QColor(Qt::black));
    // The up arrow points up, the down arrow down.
    QCOMPARE(image.pixelColor(84, 11), QColor(Qt::black));
    // Column 84 lies two left of the up arrow's centre at 86. Black on row 11 and white on row 9
    // there mean that the arrow widens downwards, so it points up. Column 94 shows the reverse for
    // the down arrow.
    QCOMPARE(image.pixelColor(84, 9), QColor(Qt::white));
    QCOMPARE(image.pixelColor(94, 9), QColor(Qt::black));
    QCOMPARE(image.pixelColor(94, 11), QColor(Qt::white));
}

// A press only arms the button and starts the repeat delay; the step comes with the release, and
// only over the button that was pressed. The value therefore goes 65, 66, 65 over two clicks, then
// stays for the two gestures that must not step.
void tst_TFlatSpinEditInteger::clickStepsOnRelease()
{
    TFlatSpinEditInteger spin;
    regler(spin, kFrequence);
    spin.resize(105, 20);
    spin.setValue(65);
    QSignalSpy changed(&spin, &TFlatSpinEditInteger::changed);
    const QPoint up = TFlatSpinEditInteger::upButtonRect(spin.rect()).center();
    const QPoint down = TFlatSpinEditInteger::downButtonRect(spin.rect()).center();

    QTest::mousePress(&spin, Qt::LeftButton, {}, up);
    QCOMPARE(spin.Text(), QStringLiteral("65"));
    QCOMPARE(spin.pressedButton(), TFlatSpinEditInteger::TSpinButton::Up);
    QTest::mouseRelease(&spin, Qt::LeftButton, {}, up);
    QCOMPARE(spin.Text(), QStringLiteral("66"));
    QCOMPARE(changed.count(), 1);

    QTest::mouseClick(&spin, Qt::LeftButton, {}, down);
    QCOMPARE(spin.Text(), QStringLiteral("65"));
    QCOMPARE(changed.count(), 2);

    // Released away from the button: no step.
    QTest::mousePress(&spin, Qt::LeftButton, {}, down);
    // This point lies over the text, left of both buttons.
    QTest::mouseMove(&spin, QPoint(40, 10));
    QTest::mouseRelease(&spin, Qt::LeftButton, {}, QPoint(40, 10));
    QCOMPARE(spin.Text(), QStringLiteral("65"));
    // A delay of 0 means that no repeat is pending; were it still running, the value would go on
    // changing after the release.
    QCOMPARE(spin.repeatDelay(), 0);

    // Only the left button spins.
    QTest::mouseClick(&spin, Qt::RightButton, {}, up);
    QCOMPARE(spin.Text(), QStringLiteral("65"));
    QCOMPARE(changed.count(), 2);
}

// Traced from 400: the first tick gives 410, two more give 430, and the release gives 440, so four
// changes. The delay is long before the first tick and short between the following ones.
void tst_TFlatSpinEditInteger::holdRepeats()
{
    TFlatSpinEditInteger spin;
    regler(spin, kMaximal);
    spin.resize(105, 20);
    spin.setValue(400);
    QSignalSpy changed(&spin, &TFlatSpinEditInteger::changed);
    const QPoint up = TFlatSpinEditInteger::upButtonRect(spin.rect()).center();

    QCOMPARE(spin.repeatDelay(), 0);
    QTest::mousePress(&spin, Qt::LeftButton, {}, up);
    QCOMPARE(spin.repeatDelay(), TFlatSpinEditInteger::kRepeatDelayMs);
    // The literal pins the constant itself; the line above would still pass if its value were
    // altered.
    QCOMPARE(TFlatSpinEditInteger::kRepeatDelayMs, 400);
    spin.repeatStep();
    QCOMPARE(spin.Text(), QStringLiteral("410"));
    QCOMPARE(spin.repeatDelay(), TFlatSpinEditInteger::kRepeatIntervalMs);
    QCOMPARE(TFlatSpinEditInteger::kRepeatIntervalMs, 100);
    spin.repeatStep();
    spin.repeatStep();
    QCOMPARE(spin.Text(), QStringLiteral("430"));
    QTest::mouseRelease(&spin, Qt::LeftButton, {}, up);
    // The release over the button adds one last step.
    QCOMPARE(spin.Text(), QStringLiteral("440"));
    QCOMPARE(changed.count(), 4);
    QCOMPARE(spin.repeatDelay(), 0);

    // A tick after the release does nothing.
    spin.repeatStep();
    QCOMPARE(spin.Text(), QStringLiteral("440"));

    // Held at the bound: repeats raise nothing.
    spin.setValue(990);
    // Drops the change raised by setValue(990), so that the count below covers the hold alone.
    changed.clear();
    QTest::mousePress(&spin, Qt::LeftButton, {}, up);
    // This tick goes from 990 to 1000. The next tick and the release both compute 1010, are
    // clamped to 1000 and raise nothing.
    spin.repeatStep();
    spin.repeatStep();
    QTest::mouseRelease(&spin, Qt::LeftButton, {}, up);
    QCOMPARE(spin.Text(), QStringLiteral("1000"));
    QCOMPARE(changed.count(), 1);
}

// The pressed button stays the held one wherever the pointer goes. Ticks are idle while the
// pointer is off it and work again once it is back, and a release over the other button steps
// neither way.
void tst_TFlatSpinEditInteger::holdRepeatsOnlyUnderPointer()
{
    TFlatSpinEditInteger spin;
    regler(spin, kFrequence);
    spin.resize(105, 20);
    spin.setValue(65);
    const QPoint down = TFlatSpinEditInteger::downButtonRect(spin.rect()).center();
    const QPoint up = TFlatSpinEditInteger::upButtonRect(spin.rect()).center();

    QTest::mousePress(&spin, Qt::LeftButton, {}, down);
    QTest::mouseMove(&spin, up); // onto the other button: not the held one
    spin.repeatStep();
    QCOMPARE(spin.Text(), QStringLiteral("65"));
    QTest::mouseMove(&spin, down);
    spin.repeatStep();
    QCOMPARE(spin.Text(), QStringLiteral("64"));
    QTest::mouseRelease(&spin, Qt::LeftButton, {}, up);
    QCOMPARE(spin.Text(), QStringLiteral("64"));
}

// Each row is a key event as the editor receives it: key code, text and modifiers. The Ctrl
// shortcuts carry no text, so a refusal based on characters alone would let cut, paste and undo
// through.
void tst_TFlatSpinEditInteger::editingKeysRefused_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modifiers");

    QTest::newRow("digit") << int(Qt::Key_7) << "7" << int(Qt::NoModifier);
    QTest::newRow("letter") << int(Qt::Key_A) << "a" << int(Qt::NoModifier);
    QTest::newRow("minus") << int(Qt::Key_Minus) << "-" << int(Qt::NoModifier);
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << "\b" << int(Qt::NoModifier);
    QTest::newRow("delete") << int(Qt::Key_Delete) << "" << int(Qt::NoModifier);
    QTest::newRow("return") << int(Qt::Key_Return) << "\r" << int(Qt::NoModifier);
    QTest::newRow("enter") << int(Qt::Key_Enter) << "\r" << int(Qt::KeypadModifier);
    QTest::newRow("cut") << int(Qt::Key_X) << "" << int(Qt::ControlModifier);
    QTest::newRow("paste") << int(Qt::Key_V) << "" << int(Qt::ControlModifier);
    QTest::newRow("undo") << int(Qt::Key_Z) << "" << int(Qt::ControlModifier);
}

void tst_TFlatSpinEditInteger::editingKeysRefused()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, modifiers);

    QWidget window;
    auto *spin = new TFlatSpinEditInteger(&window);
    regler(*spin, kFrequence);
    spin->setGeometry(0, 0, 105, 20);
    spin->setValue(60);
    spin->setText(QStringLiteral("65")); // something to undo, were undo allowed
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    TFlatEdit *editor = spin->editor();
    // setFocus() without a reason passes Qt::OtherFocusReason. After such a focus the field takes
    // no keys; keyboardReachedKeys() covers the reasons that give them.
    editor->setFocus();
    editor->selectAll();
    QSignalSpy changed(spin, &TFlatSpinEditInteger::changed);

    // Each key is tried at both ends and in the middle, because Backspace has nothing to erase at
    // 0 and Delete nothing at 2; a single position could pass for the wrong reason.
    for (int cursor : {0, 1, 2}) {
        editor->setCursorPosition(cursor);
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
    }
    QCOMPARE(spin->Text(), QStringLiteral("65"));
    QCOMPARE(changed.count(), 0);
}

// Typed digits are kept aside until they form a value within the bounds and on a step, and the
// field shows its old value meanwhile. What is still pending is settled by Enter, by a step or by
// leaving, and dropped by Escape. The vu column has one entry for each key, so it shows when a
// digit takes effect.
void tst_TFlatSpinEditInteger::keyboardReachedKeys_data()
{
    QTest::addColumn<Reglage>("reglage");
    QTest::addColumn<int>("depart");
    QTest::addColumn<int>("raison"); // how the field got the focus
    QTest::addColumn<QString>("touches"); // one character a key: ^ v Up/Down, < > Page Up/Down, E Enter, B Backspace, X Escape, digits
    QTest::addColumn<QString>("vu");      // the field's text after each key
    QTest::addColumn<QString>("apres");   // after the field is left

    // Stored as int because the column is declared int, and Qt Test requires the type streamed
    // into a row to match its column.
    const int tab = Qt::TabFocusReason;
    QTest::newRow("Up steps once") << kFrequence << 65 << tab << "^" << "66" << "66";
    QTest::newRow("Down at the lower bound stays") << kFrequence << 10 << tab << "v" << "10" << "10";
    // A page is ten increments: 400 plus 10 times 10 gives 500. From 100 downwards it would reach
    // 0, and the bound makes it 50.
    QTest::newRow("Page Up ten steps of ten") << kMaximal << 400 << tab << ">" << "500" << "500";
    QTest::newRow("Page Down stops at the lower bound") << kMaximal << 100 << tab << "<" << "50" << "50";
    QTest::newRow("Page Up stops at the upper bound") << kFrequence << 495 << int(Qt::BacktabFocusReason) << ">"
                                                      << "500" << "500";
    // 7 lies below the minimum of 10 and waits, so the text is still 65; 72 is valid and shows at
    // once.
    QTest::newRow("7 waits for the 2 of 72") << kFrequence << 65 << tab << "72" << "65,72" << "72";
    // 5 waits, 50 is taken, and 501 exceeds the maximum and waits, so 50 remains visible until
    // leaving turns 501 into 500.
    QTest::newRow("digits above the bound become the bound on leaving") << kFrequence << 65 << tab << "501"
                                                                        << "65,50,50" << "500";
    // 4 and 43 are under the minimum of 50, and 435 lies between two steps, so 400 stays visible.
    // Enter settles it, and the half goes up to 440.
    QTest::newRow("a QT off its steps goes to the nearest on Enter") << kMaximal << 400 << tab << "435E"
                                                                     << "400,400,400,440" << "440";
    // The digits go 4, 44, back to 4, 43, then 430, the first to lie within the bounds and on a
    // step.
    QTest::newRow("Backspace takes back a typed digit") << kMaximal << 400 << tab << "44B30"
                                                        << "400,400,400,400,430" << "430";
    QTest::newRow("Escape forgets the digits typed") << kMaximal << 400 << tab << "43X" << "400,400,400" << "400";
    // 43 is first made a value, which the lower bound turns into 50, and the step up then gives
    // 60; it doesn't start from the 400 still on display.
    QTest::newRow("a step starts from the digits typed, made a value") << kMaximal << 400 << tab << "43^"
                                                                       << "400,400,60" << "60";
    QTest::newRow("a shortcut gives the keys too") << kFrequence << 65 << int(Qt::ShortcutFocusReason) << "v"
                                                   << "64" << "64";
    QTest::newRow("a focus given by the program takes none") << kFrequence << 65 << int(Qt::OtherFocusReason)
                                                             << "^>7" << "65,65,65" << "65";
}

void tst_TFlatSpinEditInteger::keyboardReachedKeys()
{
    QFETCH(Reglage, reglage);
    QFETCH(int, depart);
    QFETCH(int, raison);
    QFETCH(QString, touches);
    QFETCH(QString, vu);
    QFETCH(QString, apres);

    QWidget window;
    auto *spin = new TFlatSpinEditInteger(&window);
    auto *autre = new QLineEdit(&window);
    autre->move(0, 40);
    regler(*spin, reglage);
    spin->setGeometry(0, 0, 105, 20);
    spin->setValue(depart);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    autre->setFocus(); // the window's first focus may have gone to the field already
    // The reason is passed on explicitly, since it decides whether the field takes the keys that
    // follow.
    spin->editor()->setFocus(Qt::FocusReason(raison));

    QStringList textes;
    for (QChar c : touches) {
        // Digits need no case of their own in the switch, because Qt's key codes for 0 to 9 equal
        // their character codes. The other symbols are replaced by a real key, and arrow and page
        // keys send no text.
        Qt::Key key = Qt::Key(c.unicode());
        QString text = c;
        switch (c.unicode()) {
        case '^': key = Qt::Key_Up; text.clear(); break;
        case 'v': key = Qt::Key_Down; text.clear(); break;
        case '>': key = Qt::Key_PageUp; text.clear(); break;
        case '<': key = Qt::Key_PageDown; text.clear(); break;
        case 'E': key = Qt::Key_Return; text = QStringLiteral("\r"); break;
        case 'B': key = Qt::Key_Backspace; text = QStringLiteral("\b"); break;
        case 'X': key = Qt::Key_Escape; text = QStringLiteral("\x1b"); break;
        default: break;
        }
        QTest::sendKeyEvent(QTest::Click, spin->editor(), key, text, Qt::NoModifier);
        textes << spin->Text();
    }
    QCOMPARE(textes.join(u','), vu);
    // Moving the focus away settles digits still pending, so apres can differ from the last entry
    // of vu, as with 501.
    autre->setFocus(Qt::TabFocusReason);
    QCOMPARE(spin->Text(), apres);
}

// The menu is a way to cut, paste or delete without pressing a key, so it has to respect the lock
// too. Entries that only copy or select may stay enabled; the test triggers whatever is enabled
// and looks at the text alone.
void tst_TFlatSpinEditInteger::editMenuDoesNotEdit()
{
    TFlatSpinEditInteger spin;
    regler(spin, kFrequence);
    spin.setValue(65);
    TFlatEdit *editor = spin.editor();
    editor->selectAll();
    QSignalSpy changed(&spin, &TFlatSpinEditInteger::changed);
    // createStandardContextMenu() leaves the menu to its caller, hence the scoped pointer.
    QScopedPointer<QMenu> menu(editor->createStandardContextMenu());
    // With an empty menu the loop would trigger nothing and the test would prove nothing.
    QVERIFY(!menu->actions().isEmpty());
    for (QAction *action : menu->actions()) {
        if (action->isEnabled())
            action->trigger();
    }
    QCOMPARE(spin.Text(), QStringLiteral("65"));
    QCOMPARE(changed.count(), 0);
}

// With the editor enabled, typed digits go straight into the text. The x is refused and the 7
// gives 657, which is above the maximum of 500: typing is not clamped. Only the accepted key
// raises changed.
void tst_TFlatSpinEditInteger::editorEnabledTakesWholeNumbers()
{
    TFlatSpinEditInteger spin;
    regler(spin, kFrequence);
    spin.setEditorEnabled(true);
    spin.setValue(65);
    QSignalSpy changed(&spin, &TFlatSpinEditInteger::changed);
    spin.editor()->setCursorPosition(2);
    QTest::keyClicks(spin.editor(), QStringLiteral("x7"));
    QCOMPARE(spin.Text(), QStringLiteral("657"));
    QCOMPARE(changed.count(), 1);
    QTest::keyClick(spin.editor(), Qt::Key_Backspace);
    QCOMPARE(spin.Text(), QStringLiteral("65"));

    // Locking again has to take effect on an editor that was already in use, so the same key is
    // tried once more.
    spin.setEditorEnabled(false);
    QTest::keyClicks(spin.editor(), QStringLiteral("7"));
    QCOMPARE(spin.Text(), QStringLiteral("65"));
}

// Clicking a field that is out of the tab order must leave the focus where it was. Another field
// holds it from the start, and it is checked after the press as well as after the release, since
// either could move it.
void tst_TFlatSpinEditInteger::pressOnTextTakesNoFocus()
{
    QWidget window;
    auto *other = new TFlatEdit(&window);
    other->setGeometry(0, 0, 105, 19);
    auto *spin = new TFlatSpinEditInteger(&window);
    regler(*spin, kFrequence);
    spin->setGeometry(0, 30, 105, 20);
    spin->setTabStop(false);
    spin->setDragOnPress(true);
    spin->setValue(65);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();

    TFlatEdit *editor = spin->editor();
    QTest::mousePress(editor, Qt::LeftButton, {}, QPoint(10, 7));
    QVERIFY(other->hasFocus());
    // The forbidden cursor lasts only while the button is down on the text; the release brings the
    // arrow back.
    QCOMPARE(editor->cursor().shape(), Qt::ForbiddenCursor);
    QTest::mouseRelease(editor, Qt::LeftButton, {}, QPoint(10, 7));
    QVERIFY(other->hasFocus());
    QCOMPARE(editor->cursor().shape(), Qt::ArrowCursor);

    // The spin buttons still step without taking the focus.
    QTest::mouseClick(spin, Qt::LeftButton, {}, TFlatSpinEditInteger::upButtonRect(spin->rect()).center());
    QCOMPARE(spin->Text(), QStringLiteral("66"));
    QVERIFY(other->hasFocus());
}

// The fields are created in the order before, spin, after, which is also their Tab order. The
// middle one has to be skipped in both directions, including by its inner editor.
void tst_TFlatSpinEditInteger::noTabStop()
{
    QWidget window;
    auto *before = new TFlatEdit(&window);
    before->setGeometry(0, 0, 105, 19);
    auto *spin = new TFlatSpinEditInteger(&window);
    spin->setGeometry(0, 30, 105, 20);
    spin->setTabStop(false);
    spin->setDragOnPress(true);
    auto *after = new TFlatEdit(&window);
    after->setGeometry(0, 60, 105, 19);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    QVERIFY(after->hasFocus());
    QTest::keyClick(after, Qt::Key_Backtab);
    QVERIFY(before->hasFocus());
}

// The window counts requests that reach it. On a button the field swallows the request; on the
// text it opens a menu of its own. In both cases the count stays 0.
void tst_TFlatSpinEditInteger::rightClickStaysInField()
{
    Fenetre window;
    auto *spin = new TFlatSpinEditInteger(&window);
    spin->setGeometry(10, 10, 105, 20);
    regler(*spin, kFrequence);
    window.resize(200, 100);
    window.show();
    // Being exposed is enough here: the events are sent directly and the test doesn't look at the
    // focus.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QPoint onButton = TFlatSpinEditInteger::upButtonRect(spin->rect()).center();
    QContextMenuEvent onButtons(QContextMenuEvent::Mouse, onButton, spin->mapToGlobal(onButton));
    // sendEvent() delivers before it returns and, like a real event, climbs to the parent if
    // ignored, so the count can be read on the next line.
    QApplication::sendEvent(spin, &onButtons);
    QCOMPARE(window.menusDemandes, 0);

    QContextMenuEvent onText(QContextMenuEvent::Mouse, QPoint(10, 7), spin->editor()->mapToGlobal(QPoint(10, 7)));
    QApplication::sendEvent(spin->editor(), &onText);
    QCOMPARE(window.menusDemandes, 0);
    // The menu is still open when sendEvent() returns, so it can be fetched here as the active
    // popup. It is closed at the end so that no popup stays open after the test.
    QWidget *menu = QApplication::activePopupWidget();
    QVERIFY(qobject_cast<QMenu *>(menu));
    menu->close();
}

// The macro defines main(), so this source is built as a test program separate from any other that
// uses it.
QTEST_MAIN(tst_TFlatSpinEditInteger)
#include "tst_tflatspineditinteger.moc"
