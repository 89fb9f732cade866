/*
 * Renders a gradient panel off screen and checks its pixels, its stripe colours, the place of its
 * children and the route of its context menus. Colours are checked twice: on grabbed pixels, which
 * takes in size and direction, and through StripeColor, which needs neither. The _data functions
 * feed rows to the tests of the same name, and each test builds its own panel, so no state passes
 * between them.
 */
#include <QContextMenuEvent>
#include <QImage>
#include <QTest>

#include "TGradPan.h"

// QTest carries column values as metatypes, so the enum must be one before addColumn and QFETCH
// can use it.
Q_DECLARE_METATYPE(TBackGroundEffect)

namespace {

// Records the context menus that reach it, so a test can tell one was passed up.
class Fenetre : public QWidget
{
public:
    int menus = 0;

protected:
    void contextMenuEvent(QContextMenuEvent *e) override
    {
        // The count rises only if the widgets below left the event unaccepted, since Qt then
        // offers it to the parent.
        ++menus;
        e->accept();
    }
};

} // namespace

class tst_TGradPan : public QObject
{
    Q_OBJECT
private slots:
    void endAndMiddleStripes_data();
    void endAndMiddleStripes();
    void symmetricAndEven_data();
    void symmetricAndEven();
    void childrenSitInsideTheEdge();
    void rightClickReachesTheWindow();
};

void tst_TGradPan::endAndMiddleStripes_data()
{
    QTest::addColumn<TBackGroundEffect>("effect");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("start");
    QTest::addColumn<QColor>("end");
    // The two-pixel edge on each side leaves 204 - 4 = 200 pixels for 100 stripes. The banner
    // leaves 845, which 100 does not divide, so its stripes cannot all be equally wide.
    QTest::newRow("vertical stripes, two pixels each")
        << TBackGroundEffect::bdVertIn << QSize(204, 20) << QColor(255, 255, 128) << QColor(108, 108, 0);
    QTest::newRow("vertical stripes of unequal pixel counts: the banner")
        << TBackGroundEffect::bdVertIn << QSize(849, 105) << QColor(255, 255, 128) << QColor(108, 108, 0);
    QTest::newRow("horizontal stripes: the button column's bar")
        << TBackGroundEffect::bdHorzIn << QSize(25, 343) << QColor(Qt::white) << QColor(108, 108, 0);
    QTest::newRow("rising channel: white to blue strip")
        << TBackGroundEffect::bdVertIn << QSize(793, 10) << QColor(Qt::white) << QColor(0, 128, 192);
}

// The first and last pixels of the client area carry ColorStart, the two on either side of its
// middle ColorEnd, across the direction of the effect.
void tst_TGradPan::endAndMiddleStripes()
{
    QFETCH(TBackGroundEffect, effect);
    QFETCH(QSize, size);
    QFETCH(QColor, start);
    QFETCH(QColor, end);
    TGradPan pan;
    pan.resize(size);
    pan.setBackGroundEffect(effect);
    pan.setColorStart(start);
    pan.setColorEnd(end);
    // grab() renders the panel without showing it, so the colours do not depend on a window
    // system's exposure.
    const QImage image = pan.grab().toImage();

    const QRect client = QRect(QPoint(0, 0), size).adjusted(2, 2, -2, -2);
    const bool vertical = effect == TBackGroundEffect::bdVertIn;
    const int length = vertical ? client.width() : client.height();
    const auto at = [&](int along) {
        // Samples run along the middle of the other axis, clear of the edge.
        const QPoint p = vertical ? QPoint(client.left() + along, client.center().y())
                                  : QPoint(client.center().x(), client.top() + along);
        // QColor built from a QRgb ignores alpha and is opaque, so it compares equal to the opaque
        // colours of the rows.
        return QColor(image.pixel(p));
    };
    QCOMPARE(at(0), start);
    QCOMPARE(at(length - 1), start);
    QCOMPARE(at(length / 2 - 1), end);
    QCOMPARE(at(length / 2), end);
}

void tst_TGradPan::symmetricAndEven_data()
{
    QTest::addColumn<QColor>("start");
    QTest::addColumn<QColor>("end");
    QTest::newRow("falling channels") << QColor(255, 255, 128) << QColor(108, 108, 0);
    QTest::newRow("rising and falling channels") << QColor(Qt::white) << QColor(0, 128, 192);
}

// Stripe i matches stripe 99 - i, and from one stripe to the next a channel moves by the same
// amount give or take the one unit that integer steps leave.
void tst_TGradPan::symmetricAndEven()
{
    QFETCH(QColor, start);
    QFETCH(QColor, end);
    TGradPan pan;
    pan.setColorStart(start);
    pan.setColorEnd(end);
    const auto channels = [](const QColor &c) { return QList<int>{c.red(), c.green(), c.blue()}; };
    for (int i = 0; i < TGradPan::kStripeCount; ++i)
        QCOMPARE(pan.StripeColor(i), pan.StripeColor(TGradPan::kStripeCount - 1 - i));
    for (int c = 0; c < 3; ++c) {
        // Channel moves lie between -255 and 255, so the first one replaces both starting values.
        int smallest = 256, largest = -256;
        // Only the first half is walked, because the mirror check above covers the second. Falling
        // from 255 to 108 takes 49 moves of exactly -3, while 128 to 0 needs a mix of -2 and -3,
        // hence the tolerance of one.
        for (int i = 1; i < TGradPan::kStripeCount / 2; ++i) {
            const int move = channels(pan.StripeColor(i))[c] - channels(pan.StripeColor(i - 1))[c];
            smallest = qMin(smallest, move);
            largest = qMax(largest, move);
        }
        QVERIFY2(largest - smallest <= 1, qPrintable(QString("channel %1 moves unevenly").arg(c)));
    }
}

void tst_TGradPan::childrenSitInsideTheEdge()
{
    TGradPan pan;
    pan.resize(849, 105);
    // Declared after the panel, so it is destroyed first and leaves its parent before the panel
    // deletes its children.
    QWidget picture(pan.ClientArea());
    picture.setGeometry(190, 10, 465, 89);
    pan.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pan));
    // 849 x 105 less two pixels on every side is 845 x 101. The child's own position (190, 10)
    // therefore maps to (192, 12) in the panel.
    QCOMPARE(pan.ClientArea()->geometry(), QRect(2, 2, 845, 101));
    QCOMPARE(picture.mapTo(&pan, QPoint(0, 0)), QPoint(192, 12));
    QVERIFY(!pan.ClientArea()->autoFillBackground());
    QCOMPARE(pan.focusPolicy(), Qt::NoFocus);
}

void tst_TGradPan::rightClickReachesTheWindow()
{
    Fenetre fenetre;
    auto *pan = new TGradPan(&fenetre);
    pan->setGeometry(0, 0, 100, 50);
    QContextMenuEvent onPanel(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(10, 10));
    QApplication::sendEvent(pan, &onPanel);
    // The client area is a separate widget, so its event has to climb past the panel as well;
    // together the two events make the count of 2.
    QContextMenuEvent onClientArea(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(10, 10));
    QApplication::sendEvent(pan->ClientArea(), &onClientArea);
    QCOMPARE(fenetre.menus, 2);
}

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included here,
// after the declaration.
QTEST_MAIN(tst_TGradPan)
#include "tst_tgradpan.moc"
