/*
 * Feeds TXiButton mouse, keyboard, focus and context-menu events, then checks its Etat(), its
 * clicked signal, its focus mark and its grabbed pixels. configurer() gives a button the size,
 * caption and font that the pixel coordinates rely on, amenerDans() brings it into a state by
 * events, and encre() locates the caption in the picture. Tests that depend on keyboard focus show
 * a window and wait until it is active; the others send events to widgets that are never shown.
 */
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include "TXiButton.h"

// QTest::addColumn and QFETCH carry values through the meta-type system, so the enum has to be
// known there before it can be a column.
Q_DECLARE_METATYPE(TXiEtat)

namespace {

const QColor kOlive(108, 108, 0);
const QColor kRose(182, 99, 105);
const QColor kRouge(148, 39, 48);

// Parent window that counts the context-menu events reaching it. It accepts each one, which ends
// the event's way up the parent chain.
class Fenetre : public QWidget
{
public:
    int menus = 0;

protected:
    void contextMenuEvent(QContextMenuEvent *e) override
    {
        ++menus;
        e->accept();
    }
};

void configurer(TXiButton &button)
{
    // Valid columns are 0 to 138 and valid rows 0 to 32; the coordinates in lookOfEachState() are
    // taken from this size.
    button.resize(139, 33);
    button.setCaption(QStringLiteral("Valider"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    font.setStyleStrategy(QFont::NoAntialias); // text pixels are exactly the text colour
    button.setFont(font);
}

// Normal needs no event, as a new button is already in it. The press is not followed by a release,
// so the button is still held down when the caller grabs it.
void amenerDans(TXiButton &button, TXiEtat etat)
{
    if (etat == TXiEtat::Survol) {
        // Sent directly, so the result does not depend on where the real pointer is.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&button, &enter);
    } else if (etat == TXiEtat::Enfonce) {
        QTest::mousePress(&button, Qt::LeftButton);
    }
}

// Bounding box of the pixels of one colour inside the face.
QRect encre(const QImage &image, const QColor &colour)
{
    QRect box;
    // The two outer pixels on each side are border and edge, and are left out. If no pixel
    // matches, the box stays empty.
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 2; x < image.width() - 2; ++x)
            if (QColor(image.pixel(x, y)) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

class tst_TXiButton : public QObject
{
    Q_OBJECT
private slots:
    void lookOfEachState_data();
    void lookOfEachState();
    void captionMovesWhenPressed();
    void clicks_data();
    void clicks();
    void pressTakesTheFocusWithoutChangingTheLook();
    void rightClickReachesTheWindow();
    void focusMarkAfterKeyboardOnly_data();
    void focusMarkAfterKeyboardOnly();
};

void tst_TXiButton::lookOfEachState_data()
{
    // Read from the palette at run time, because the expected edge colours follow the style in
    // use.
    const QColor face = QApplication::palette().color(QPalette::Button);
    QTest::addColumn<TXiEtat>("etat");
    QTest::addColumn<QColor>("top");
    QTest::addColumn<QColor>("bottom");
    QTest::addColumn<QColor>("light");
    QTest::addColumn<QColor>("dark");
    QTest::addColumn<QColor>("border");
    QTest::newRow("normal: olive to white, white and face edges")
        << TXiEtat::Normal << kOlive << QColor(Qt::white) << QColor(Qt::white) << face << kOlive;
    QTest::newRow("pointer over it: white to yellow, flat face-coloured edges")
        << TXiEtat::Survol << QColor(Qt::white) << QColor(225, 225, 0) << face << face << kOlive;
    QTest::newRow("pressed: white to the pressed colour, bordered with it")
        << TXiEtat::Enfonce << QColor(Qt::white) << kRouge << QColor(Qt::white) << face << kRouge;
}

void tst_TXiButton::lookOfEachState()
{
    QFETCH(TXiEtat, etat);
    QFETCH(QColor, top);
    QFETCH(QColor, bottom);
    QFETCH(QColor, light);
    QFETCH(QColor, dark);
    QFETCH(QColor, border);
    TXiButton button;
    configurer(button);
    // Gives the pressed state a known colour, which the data row expects both in the last face row
    // and in the border.
    button.setColorDown(kRouge);
    amenerDans(button, etat);
    QCOMPARE(button.Etat(), etat);

    const QImage image = button.grab().toImage();
    const int x = 5; // left of the caption
    const int middle = 16;
    // From top to bottom, row 0 is border, 1 the light edge, 2 to 30 the face, 31 the dark edge
    // and 32 border. Columns follow the same pattern, so 137 is the dark edge and 138 the border.
    QCOMPARE(QColor(image.pixel(x, 2)), top);
    QCOMPARE(QColor(image.pixel(x, 30)), bottom);
    QCOMPARE(QColor(image.pixel(x, 1)), light);
    QCOMPARE(QColor(image.pixel(1, middle)), light);
    QCOMPARE(QColor(image.pixel(x, 31)), dark);
    QCOMPARE(QColor(image.pixel(137, middle)), dark);
    QCOMPARE(QColor(image.pixel(0, middle)), border);
    QCOMPARE(QColor(image.pixel(138, 0)), border);
    // Shaded line by line: a middle row lies strictly between the two ends.
    const QColor row = image.pixel(x, middle);
    if (top != bottom)
        QVERIFY(row != top && row != bottom);
}

void tst_TXiButton::captionMovesWhenPressed()
{
    TXiButton button;
    configurer(button);
    button.setColorDown(kRose);
    const QRect normal = encre(button.grab().toImage(), Qt::black);
    // Without this, a caption drawn in another colour would leave nothing to compare.
    QVERIFY(!normal.isEmpty());
    QTest::mousePress(&button, Qt::LeftButton);
    const QRect pressed = encre(button.grab().toImage(), Qt::black);
    // Equal boxes after the shift mean the caption moved one pixel right and one down and kept its
    // extent.
    QCOMPARE(pressed, normal.translated(1, 1));
}

void tst_TXiButton::clicks_data()
{
    // A gesture is a list of parts separated by spaces, played in order on one button; clicks is
    // the total expected at the end.
    QTest::addColumn<QString>("geste");
    QTest::addColumn<int>("clicks");
    QTest::newRow("left press alone does not click") << "press" << 0;
    QTest::newRow("left release over it clicks once") << "press release" << 1;
    QTest::newRow("left release away from it does not click") << "press release-outside" << 0;
    QTest::newRow("right button does not click") << "right" << 0;
    QTest::newRow("Space down shows pressed, does not click yet") << "space-down" << 0;
    QTest::newRow("Space released clicks once") << "space-down space-up" << 1;
    QTest::newRow("Enter clicks once") << "enter" << 1;
    QTest::newRow("Return clicks once") << "return" << 1;
}

void tst_TXiButton::clicks()
{
    QFETCH(QString, geste);
    QFETCH(int, clicks);
    TXiButton button;
    configurer(button);
    // Connected before the first part is played, so no click goes uncounted.
    QSignalSpy spy(&button, &TXiButton::clicked);
    for (const QString &part : geste.split(' ')) {
        if (part == "press")
            QTest::mousePress(&button, Qt::LeftButton);
        else if (part == "release")
            QTest::mouseRelease(&button, Qt::LeftButton);
        else if (part == "release-outside")
            QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(200, 50));
        else if (part == "right")
            QTest::mouseClick(&button, Qt::RightButton);
        else if (part == "space-down") {
            QTest::keyPress(&button, Qt::Key_Space);
            // Checked here because a later space-up part ends the pressed state.
            QCOMPARE(button.Etat(), TXiEtat::Enfonce);
        } else if (part == "space-up")
            QTest::keyRelease(&button, Qt::Key_Space);
        else if (part == "enter")
            QTest::keyClick(&button, Qt::Key_Enter);
        else if (part == "return")
            QTest::keyClick(&button, Qt::Key_Return);
    }
    QCOMPARE(spy.count(), clicks);
    // "press" and "space-down" leave the button held, so the return to Normal is checked only for
    // gestures that finish.
    if (!geste.endsWith("down") && geste != "press")
        QCOMPARE(button.Etat(), TXiEtat::Normal);
}

void tst_TXiButton::pressTakesTheFocusWithoutChangingTheLook()
{
    QWidget fenetre;
    fenetre.resize(300, 100);
    auto *button = new TXiButton(&fenetre);
    configurer(*button);
    auto *other = new TXiButton(&fenetre);
    other->setGeometry(150, 0, 139, 33);
    fenetre.show();
    fenetre.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&fenetre));
    // The focus is put elsewhere first, so that the reference picture is taken without it and the
    // click really moves it.
    other->setFocus();
    const QImage withoutFocus = button->grab().toImage();

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), button);
    QCOMPARE(button->grab().toImage(), withoutFocus);
}

void tst_TXiButton::rightClickReachesTheWindow()
{
    Fenetre fenetre;
    auto *button = new TXiButton(&fenetre);
    configurer(*button);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(10, 10));
    // The event is sent to the button, so the window counts it only if the button leaves it
    // unaccepted and Qt passes it on to the parent.
    QApplication::sendEvent(button, &menu);
    QCOMPARE(fenetre.menus, 1);
}

void tst_TXiButton::focusMarkAfterKeyboardOnly_data()
{
    QTest::addColumn<QString>("geste"); // how the second button got the focus
    QTest::addColumn<bool>("marque");
    QTest::newRow("start-up focus given by the program") << "programme" << false;
    QTest::newRow("Tab") << "tab" << true;
    QTest::newRow("Shift+Tab") << "backtab" << true;
    QTest::newRow("a click, even after Tab") << "tab puis clic" << false;
}

void tst_TXiButton::focusMarkAfterKeyboardOnly()
{
    QFETCH(QString, geste);
    QFETCH(bool, marque);

    QWidget window;
    window.resize(300, 100);
    auto *premier = new TXiButton(&window);
    premier->setGeometry(0, 0, 139, 33);
    auto *second = new TXiButton(&window);
    second->setGeometry(150, 0, 139, 33);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // With two buttons in the window, going backwards from the first wraps round to the second, so
    // both directions end on the same button.
    if (geste == QLatin1String("backtab")) {
        premier->setFocus();
        QTest::keyClick(&window, Qt::Key_Backtab, Qt::ShiftModifier);
    } else if (geste == QLatin1String("programme")) {
        second->setFocus();
    } else {
        premier->setFocus();
        QTest::keyClick(&window, Qt::Key_Tab);
        if (geste.endsWith(QLatin1String("clic"))) {
            // After Tab the second button already has the focus. Clicking the first takes it away,
            // so the next click gives it back by mouse.
            QTest::mouseClick(premier, Qt::LeftButton);
            QTest::mouseClick(second, Qt::LeftButton);
        }
    }
    QVERIFY(second->hasFocus());
    QCOMPARE(second->FocusMarkShown(), marque);

    // The mark's top-left pixel, just inside the olive top row of the face; black only when shown.
    const QImage image = second->grab().toImage();
    const int bord = 2 + TXiButton::kFocusInset; // border and edge, then the inset
    const QColor vu = image.pixelColor(bord + 10, bord);
    // Comparing two booleans tests both directions: black where the mark is expected, any other
    // colour where it is not.
    QCOMPARE(vu == QColor(Qt::black), marque);
    // The caption's row stays clear of it.
    QVERIFY(image.pixelColor(bord + 10, bord + 1) != QColor(Qt::black) || !marque);
}

QTEST_MAIN(tst_TXiButton)
#include "tst_txibutton.moc"
