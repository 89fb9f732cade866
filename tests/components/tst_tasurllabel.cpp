/*
 * Sends hover, mouse and context menu events to a link label and checks its painted pixels, its
 * signal and the URL it opens. A fixture sets the label on a coloured parent, and grabs of that
 * parent show both the label's text and what it leaves unpainted. Links open through a static
 * opener, which the tests replace with lambdas that record the call. That opener outlives a single
 * label, so cleanup() has to empty it after each test.
 */
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include "TAsUrlLabel.h"

namespace {

const QColor kFond(201, 101, 51);

// Accepting the event stops it from travelling further up, so menus counts what arrived here,
// whether sent directly or passed on by a child.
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

// A pixel size does not follow the screen's resolution, and without antialiasing the glyph edges
// do not blend into the background.
QFont arial(bool underline)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(19);
    font.setUnderline(underline);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// A label on a plain parent, as the windows hold them; the parent's colour shows what the
// label leaves unpainted.
struct Lien
{
    Fenetre fenetre;
    // Must stay declared after fenetre: members are built in declaration order and the label needs
    // its parent. The parent owns the label and deletes it.
    TAsUrlLabel *label = new TAsUrlLabel(&fenetre);

    Lien()
    {
        fenetre.setAutoFillBackground(true);
        QPalette palette = fenetre.palette();
        palette.setColor(QPalette::Window, kFond);
        fenetre.setPalette(palette);
        fenetre.resize(300, 60);
        label->setGeometry(10, 10, 245, 25);
        label->setFont(arial(false));
        label->setCaption(QStringLiteral("contact@exemple.fr"));
        label->setFontColor(QColor(128, 0, 0));
        label->setAlignment(Qt::AlignHCenter);
        label->setLayout(TTextLayout::tlCenter);
        // The blanks and the tab around the address must be gone by the time it reaches the
        // opener.
        label->setUrl(QStringLiteral("  mailto:contact@exemple.fr \t"));
    }

    // Grabs the parent over the label's area, not the label itself, so kFond shows wherever the
    // label paints nothing. The fixed format matters because QImage comparison also compares
    // formats.
    QImage image() { return fenetre.grab(label->geometry()).toImage().convertToFormat(QImage::Format_RGB32); }
};

// sendEvent delivers before it returns, so the event can live on the stack and callers can check
// the label on the very next line.
void envoyer(QWidget *w, QEvent::Type type)
{
    QEvent e(type);
    QApplication::sendEvent(w, &e);
}

} // namespace

class tst_TAsUrlLabel : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test and each data row. The lambdas installed as opener capture locals of
    // the test by reference, so one left in place would refer to dead variables.
    void cleanup() { TAsUrlLabel::setOpener({}); }
    void hoverSwapsTheLookAndLeavingRestoresIt();
    void windowHiddenUnderThePointerTakesBackTheKeptLook();
    void paintsNoBackground();
    void leftClickOpensTheTrimmedUrlAfterClicked();
    void noOpening_data();
    void noOpening();
    void rightClickReachesTheWindow();
};

void tst_TAsUrlLabel::hoverSwapsTheLookAndLeavingRestoresIt()
{
    Lien lien;
    lien.label->setHoverCaption(QStringLiteral("ecrire a contact"));
    lien.label->setHoverFont(arial(true));
    lien.label->setHoverFontColor(QColor(0, 0, 128));
    lien.label->setHoverAlignment(Qt::AlignLeft);
    lien.label->setHoverLayout(TTextLayout::tlTop);
    // Taken with the hover settings already made, so it also shows that they stay out of sight
    // until the pointer enters.
    const QImage normal = lien.image();

    // The same label with the hover settings as its normal ones shows the expected hover look.
    Lien reference;
    reference.label->setCaption(QStringLiteral("ecrire a contact"));
    reference.label->setFont(arial(true));
    reference.label->setFontColor(QColor(0, 0, 128));
    reference.label->setAlignment(Qt::AlignLeft);
    reference.label->setLayout(TTextLayout::tlTop);
    const QImage hoverLook = reference.image();
    // Without this difference, the comparisons below would pass even if hovering changed nothing.
    QVERIFY(hoverLook != normal);

    envoyer(lien.label, QEvent::Enter);
    QVERIFY(lien.label->Survol());
    QCOMPARE(lien.image(), hoverLook);
    envoyer(lien.label, QEvent::Leave);
    QVERIFY(!lien.label->Survol());
    QCOMPARE(lien.image(), normal);
    QCOMPARE(lien.label->cursor().shape(), Qt::PointingHandCursor);
}

void tst_TAsUrlLabel::windowHiddenUnderThePointerTakesBackTheKeptLook()
{
    Lien lien;
    lien.label->setHoverFontColor(QColor(0, 0, 128));
    lien.label->setHoverFont(arial(true));
    lien.fenetre.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lien.fenetre));
    const QImage normal = lien.image();
    envoyer(lien.label, QEvent::Enter);
    QVERIFY(lien.image() != normal);

    // Closed by a right-click on the link: no Leave comes, the pointer never left it.
    lien.fenetre.hide();
    QVERIFY(!lien.label->Survol());
    lien.fenetre.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lien.fenetre));
    QCOMPARE(lien.image(), normal);
}

void tst_TAsUrlLabel::paintsNoBackground()
{
    Lien lien;
    // With no text to draw, each pixel of the label's area must be the parent's colour.
    lien.label->setCaption(QString());
    const QImage image = lien.image();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(QColor(image.pixel(x, y)), kFond);
}

void tst_TAsUrlLabel::leftClickOpensTheTrimmedUrlAfterClicked()
{
    Lien lien;
    QStringList journal;
    QObject::connect(lien.label, &TAsUrlLabel::clicked, [&journal] { journal << QStringLiteral("clicked"); });
    TAsUrlLabel::setOpener([&journal](const QUrl &url) { journal << url.toString(); });
    QTest::mouseClick(lien.label, Qt::LeftButton);
    // A single journal receives both calls, so their order is checked too: the signal first, then
    // the opener.
    QCOMPARE(journal, QStringList({QStringLiteral("clicked"), QStringLiteral("mailto:contact@exemple.fr")}));
}

void tst_TAsUrlLabel::noOpening_data()
{
    QTest::addColumn<QString>("geste");
    QTest::newRow("right click") << "right";
    QTest::newRow("left press released away from the label") << "release-outside";
    QTest::newRow("left release without a press on the label") << "release-only";
}

void tst_TAsUrlLabel::noOpening()
{
    QFETCH(QString, geste);
    Lien lien;
    QSignalSpy spy(lien.label, &TAsUrlLabel::clicked);
    int opened = 0;
    TAsUrlLabel::setOpener([&opened](const QUrl &) { ++opened; });
    if (geste == "right") {
        QTest::mouseClick(lien.label, Qt::RightButton);
    } else if (geste == "release-outside") {
        QTest::mousePress(lien.label, Qt::LeftButton);
        // The label is 245 pixels wide, so x = 300 lies outside it, though the release is still
        // delivered to the label that took the press.
        QTest::mouseRelease(lien.label, Qt::LeftButton, {}, QPoint(300, 5));
    } else {
        QTest::mouseRelease(lien.label, Qt::LeftButton);
    }
    QCOMPARE(opened, 0);
    // A gesture that opens nothing must not emit the signal either.
    QCOMPARE(spy.count(), 0);
}

void tst_TAsUrlLabel::rightClickReachesTheWindow()
{
    Lien lien;
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    // The event goes to the label; it reaches the window's counter only if the label leaves it
    // unaccepted and Qt hands it to the parent.
    QApplication::sendEvent(lien.label, &menu);
    QCOMPARE(lien.fenetre.menus, 1);
}

QTEST_MAIN(tst_TAsUrlLabel)
#include "tst_tasurllabel.moc"
