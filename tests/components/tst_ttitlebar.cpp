/*
 * Checks that building a title bar object on a form strips the form's caption at once, through its
 * window flags, and keeps its type, border and size. A second object on the same form must find
 * nothing left to do, and a null form is refused with an exception.
 */
#include <stdexcept>

#include <QTest>
#include <QWidget>

#include "TTitlebar.h"

class tst_TTitlebar : public QObject
{
    Q_OBJECT
private slots:
    void removesTheCaptionKeepingTheBorderAndSize_data();
    void removesTheCaptionKeepingTheBorderAndSize();
    void secondSwitchChangesNothing();
    void needsAForm();
};

void tst_TTitlebar::removesTheCaptionKeepingTheBorderAndSize_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("a main window stays a window") << int(Qt::Window);
    QTest::newRow("a dialog stays a dialog") << int(Qt::Dialog);
}

void tst_TTitlebar::removesTheCaptionKeepingTheBorderAndSize()
{
    QFETCH(int, type);
    QWidget form(nullptr, Qt::WindowType(type));
    form.resize(401, 236);
    // The constructor does the work. Declared after the form, its child, it is destroyed first and
    // so is not deleted by the form.
    TTitlebar titlebar(&form);
    const Qt::WindowFlags flags = form.windowFlags();
    QCOMPARE(int(flags & Qt::WindowType_Mask), type);
    // Without this hint Qt gives a window its default title and buttons, even if none is asked
    // for.
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    // The frameless hint must be absent too, as it would take the border away with the caption.
    for (const Qt::WindowType hint : {Qt::WindowTitleHint, Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                      Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint,
                                      Qt::FramelessWindowHint})
        QVERIFY2(!flags.testFlag(hint), qPrintable(QString::number(hint, 16)));
    QVERIFY(titlebar.CaptionRemoved());
    QVERIFY(!titlebar.Visible());
    QCOMPARE(form.size(), QSize(401, 236));
    QCOMPARE(titlebar.parent(), &form);

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.size(), QSize(401, 236));
}

void tst_TTitlebar::secondSwitchChangesNothing()
{
    QWidget form;
    form.resize(792, 566);
    TTitlebar first(&form);
    const Qt::WindowFlags flags = form.windowFlags();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Taken once the window exists, to compare after the second switch.
    const WId native = form.winId();

    TTitlebar second(&form);
    QVERIFY(!second.CaptionRemoved());
    QCOMPARE(form.windowFlags(), flags);
    QCOMPARE(form.winId(), native); // the window was not re-created
    // Setting window flags hides a widget, so a form still visible was left alone.
    QVERIFY(form.isVisible());
    QCOMPARE(form.size(), QSize(792, 566));
}

void tst_TTitlebar::needsAForm()
{
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, TTitlebar(nullptr));
}

QTEST_MAIN(tst_TTitlebar)
#include "tst_ttitlebar.moc"
