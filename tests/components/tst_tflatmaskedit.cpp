/*
 * Drives TFlatMaskEdit as a date field and checks how texts written by the program are fitted to
 * the mask, what typed keys can change, and when a text is tested. Fitting and typing are checked
 * on a lone widget that is not shown; the tests of leaving, Enter and Escape need an active window
 * with a second field, because focus can only be observed there. A text is tested only after the
 * user has changed it, so these tests write a text, type, then try to leave. A refusal is read
 * from three places: the erreurSaisie signal, the focus and the caret.
 */
#include "TFlatMaskEdit.h"

#include "Support.h"

#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The 9 positions may stay blank and the 0 positions must be filled. So a blank day and month pass
// on leaving, while a year of two digits is refused. The underscore is what the field displays for
// a blank position.
const QString kMasqueDate = QStringLiteral("!99/99/0000;1;_");
// Ten characters: day at 0 and 1, month at 3 and 4, year from 6 to 9, separators at 2 and 5. An
// empty field reads as this text, never as an empty string. The caret and fault positions used in
// the tests count the same way.
const QString kDateVide = QStringLiteral("  /  /    ");

// A window holding the date field and a second field for the focus to go to.
struct Fenetre
{
    // Parent of both fields, so it deletes them; the two pointers below own nothing and stay valid
    // as long as the struct.
    QWidget window;
    TFlatMaskEdit *date = nullptr;
    TFlatEdit *autre = nullptr;

    // The date field is created before the other one. Qt's Tab order follows creation, so Tab from
    // the date leads to autre, which the tests rely on.
    Fenetre()
    {
        auto *layout = new QVBoxLayout(&window);
        date = new TFlatMaskEdit(&window);
        date->setEditMask(kMasqueDate);
        date->setMaxLength(10);
        autre = new TFlatEdit(&window);
        layout->addWidget(date);
        layout->addWidget(autre);
    }

    // Returns false when the window doesn't become active in time; callers must check it, as
    // hasFocus() is false for every field of an inactive window. Write the starting text before
    // this call: showing the window may already give the date field the focus, and the text held
    // on entry is the one Escape restores.
    bool montrer()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

} // namespace

// Keeps no state between tests: each slot builds its own widgets. Qt Test runs a slot once for
// each row of the _data slot that bears its name.
class tst_TFlatMaskEdit : public QObject
{
    Q_OBJECT

private slots:
    void programTextsAreFitted_data();
    void programTextsAreFitted();
    void writesRaiseOneChange();
    void dateSeparatorIsShown();
    void anySeparatorReadsBack_data();
    void anySeparatorReadsBack();
    void typingFillsDigitPositions();
    void leavingTestsTheText_data();
    void leavingTestsTheText();
    void untouchedTextIsNotTested();
    void enterTestsTheText();
    void escapeRestoresTextOnEntry();
    void errorMessageBoxDoesNotLoop();
    void readOnlyAcceptsNothing();
};

// The last two columns differ only in blanks: text is what Text() returns, shown is displayText()
// with an underscore for each empty position. A short group is padded in front to its width, so
// "1/4/74" gives " 1", " 4" and "  74".
void tst_TFlatMaskEdit::programTextsAreFitted_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    const QChar slash(u'/');
    QTest::newRow("full date stays") << slash << "14/04/1974" << "14/04/1974" << "14/04/1974";
    QTest::newRow("short day and month padded in front") << slash << "1/4/1974" << " 1/ 4/1974" << "_1/_4/1974";
    QTest::newRow("short day only") << slash << "7/12/2001" << " 7/12/2001" << "_7/12/2001";
    QTest::newRow("ten blanks give the empty date") << slash << "          " << kDateVide << "__/__/____";
    QTest::newRow("empty text gives the empty date") << slash << "" << kDateVide << "__/__/____";
    QTest::newRow("blank day and month kept") << slash << "  /  /1974" << "  /  /1974" << "__/__/1974";
    QTest::newRow("short year padded like the other groups") << slash << "1/4/74" << " 1/ 4/  74" << "_1/_4/__74";
    // With no separator to close a group, the eight digits go to the eight digit positions in
    // turn: 14, 04, 1974.
    QTest::newRow("digits without separators fill in order") << slash << "14041974" << "14/04/1974" << "14/04/1974";
    // A letter is blanked where it stands, not removed, so the 4 after the x keeps its place at
    // the end of the year.
    QTest::newRow("letters become blanks") << slash << "ab/cd/19x4" << "  /  /19 4" << "__/__/19_4";
    // Eleven characters don't match the mask's length, so the groups are read up to their slashes;
    // "123" keeps its first two digits and the 3 doesn't spill into the month.
    QTest::newRow("too long a group is cut") << slash << "123/04/1974" << "12/04/1974" << "12/04/1974";

    // Under another regional separator a text as long as the mask is fitted position by
    // position, the mask's separator standing where the text has its own.
    QTest::newRow("slashes under a dot") << QChar(u'.') << "14/04/1974" << "14.04.1974" << "14.04.1974";
    QTest::newRow("slashes under a hyphen") << QChar(u'-') << "14/04/1974" << "14-04-1974" << "14-04-1974";
    // The blanks at 2 and 5 are separators here and are displayed as blanks; an empty digit
    // position would show an underscore.
    QTest::newRow("slashes under a blank") << QChar(u' ') << "14/04/1974" << "14 04 1974" << "14 04 1974";
    QTest::newRow("hyphens under a dot") << QChar(u'.') << "14-04-1974" << "14.04.1974" << "14.04.1974";
    QTest::newRow("own separator under a dot") << QChar(u'.') << "14.04.1974" << "14.04.1974" << "14.04.1974";
    QTest::newRow("blank year digit under a dot") << QChar(u'.') << "14/04/197 " << "14.04.197 " << "14.04.197_";
    QTest::newRow("ten blanks under a dot") << QChar(u'.') << "          " << "  .  .    " << "__.__.____";
    // Shorter texts: a slash still closes a group, as the mask's own date separator.
    QTest::newRow("short groups with slashes under a dot") << QChar(u'.') << "1/4/1974" << " 1. 4.1974" << "_1._4.1974";
    QTest::newRow("short groups with dots under a dot") << QChar(u'.') << "1.4.1974" << " 1. 4.1974" << "_1._4.1974";
    // A text as long as the mask with a digit where a separator stands is no date laid out
    // as the mask: its groups are read up to their separators.
    QTest::newRow("same length, other layout") << slash << "1/4/1974  " << " 1/ 4/1974" << "_1/_4/1974";
}

void tst_TFlatMaskEdit::programTextsAreFitted()
{
    QFETCH(QChar, separator);
    QFETCH(QString, written);
    QFETCH(QString, text);
    QFETCH(QString, shown);

    TFlatMaskEdit edit;
    edit.setDateSeparator(separator);
    edit.setEditMask(kMasqueDate);
    // Setting the mask alone already gives the empty date, with the chosen separator in place of
    // the slash.
    QCOMPARE(edit.Text(), QString(kDateVide).replace(u'/', separator));
    QSignalSpy erreurs(&edit, &TFlatMaskEdit::erreurSaisie);
    edit.setText(written);
    QCOMPARE(edit.Text(), text);
    QCOMPARE(edit.Text().size(), 10);
    QCOMPARE(edit.displayText(), shown);
    // Program texts are never tested, whatever they hold.
    QCOMPARE(erreurs.count(), 0);
    // Modified() stays false after a program write. That is what lets a field filled by the
    // program with an incomplete date be left without a refusal.
    QVERIFY(!edit.Modified());

    // Read through the base type, the fitted text is the same.
    TFlatEdit &base = edit;
    base.setText(written);
    QCOMPARE(base.Text(), text);
}

// The new text is compared with the current one after fitting, so changed counts differences in
// the fitted text, not calls to setText(). The spy is attached after the first write to leave that
// one out.
void tst_TFlatMaskEdit::writesRaiseOneChange()
{
    TFlatMaskEdit edit;
    edit.setEditMask(kMasqueDate);
    edit.setText(QStringLiteral("14/04/1974"));
    QSignalSpy changed(&edit, &TFlatEdit::changed);

    edit.setText(QStringLiteral("14/04/1974"));
    QCOMPARE(changed.count(), 0);
    // Fits to "14/ 4/1974", whose blank differs from the 0 of "14/04/1974".
    edit.setText(QStringLiteral("14/4/1974")); // fits to a different text
    QCOMPARE(changed.count(), 1);
    edit.setText(QStringLiteral("14/ 4/1974")); // fits to the same text
    QCOMPARE(changed.count(), 1);
    edit.setText(QStringLiteral("          "));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(edit.Text(), kDateVide);
}

// Here the separator changes while the field already holds a date: the stored text must be
// rewritten with the new one, and later writes read with it.
void tst_TFlatMaskEdit::dateSeparatorIsShown()
{
    TFlatMaskEdit edit;
    edit.setEditMask(kMasqueDate);
    edit.setText(QStringLiteral("14/04/1974"));
    edit.setDateSeparator(u'.');
    QCOMPARE(edit.Text(), QStringLiteral("14.04.1974"));
    QCOMPARE(edit.displayText(), QStringLiteral("14.04.1974"));
    edit.setText(QStringLiteral("1.4.1974"));
    QCOMPARE(edit.Text(), QStringLiteral(" 1. 4.1974"));
}

void tst_TFlatMaskEdit::anySeparatorReadsBack_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::newRow("dot") << QChar(u'.');
    QTest::newRow("blank") << QChar(u' ');
    QTest::newRow("semicolon, which ends a line edit's mask") << QChar(u';');
    QTest::newRow("narrow no-break space") << QChar(u'\u202f');
    // The hardest case: "14/04/1974" becomes "1400401974". Only the position tells that the zeros
    // at 2 and 5 are separators and the one at 3 is a digit of the month.
    QTest::newRow("digit") << QChar(u'0');
}

void tst_TFlatMaskEdit::anySeparatorReadsBack()
{
    QFETCH(QChar, separator);
    TFlatMaskEdit edit;
    edit.setDateSeparator(separator);
    edit.setEditMask(kMasqueDate);
    // A full date, a date with blank day and month, and the empty date: each text read from
    // the field and written back stays as it was, and the field shows it.
    for (const QString &date : {QStringLiteral("14/04/1974"), QStringLiteral(" 1/ 4/1974"), kDateVide}) {
        // With a blank separator the empty date turns into ten plain blanks.
        const QString text = QString(date).replace(u'/', separator);
        edit.setText(text);
        QCOMPARE(edit.Text(), text);
        edit.setText(edit.Text());
        QCOMPARE(edit.Text(), text);
        // On screen the Greek question mark, drawn alike, stands for a semicolon.
        const QChar shownSeparator = separator == u';' ? QChar(u'\u037e') : separator;
        // Blanks must be replaced before slashes. In the other order a blank separator would be
        // turned into an underscore as well.
        QCOMPARE(edit.displayText(), QString(date).replace(u' ', u'_').replace(u'/', shownSeparator));
    }
}

// Traced: 1 and 4 fill the day, a is refused, 0 and 4 land at 3 and 4, 1 and 9 at 6 and 7, the
// slash is refused, 7 and 4 end the year.
void tst_TFlatMaskEdit::typingFillsDigitPositions()
{
    TFlatMaskEdit edit;
    edit.setEditMask(kMasqueDate);
    edit.setText(kDateVide);
    edit.setCursorPosition(0);
    QTest::keyClicks(&edit, QStringLiteral("14a0419/74"));
    // Letters and typed separators are refused; the caret passes over the fixed separators.
    QCOMPARE(edit.Text(), QStringLiteral("14/04/1974"));
    QVERIFY(edit.Modified());

    // Erasing leaves a blank in the position, so the text keeps its ten characters.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.Text(), QStringLiteral("14/04/197 "));
    QCOMPARE(edit.displayText(), QStringLiteral("14/04/197_"));
}

// The caret column is where typing starts, and "\b" in typed stands for Backspace. faultyPosition
// is the first required position left blank: "14/04/19  " has its year digits at 6 and 7, hence 8.
void tst_TFlatMaskEdit::leavingTestsTheText_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("faultyPosition"); // -1: accepted

    QTest::newRow("full date accepted") << kDateVide << 0 << "14041974" << "14/04/1974" << -1;
    QTest::newRow("blank day and month with a full year accepted") << kDateVide << 6 << "1974" << "  /  /1974" << -1;
    QTest::newRow("year missing its last digits refused") << kDateVide << 0 << "140419" << "14/04/19  " << 8;
    QTest::newRow("year left empty refused at its first digit") << kDateVide << 0 << "1404" << "14/04/    " << 6;
    // From caret 8, Backspace erases the 9 at position 7, so the fault lies inside the year and
    // not at its end.
    QTest::newRow("year digit erased refused") << "14/04/1974" << 8 << "\b" << "14/04/1 74" << 7;
}

void tst_TFlatMaskEdit::leavingTestsTheText()
{
    QFETCH(QString, before);
    QFETCH(int, caret);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QFETCH(int, faultyPosition);

    Fenetre f;
    f.date->setText(before);
    QVERIFY(f.montrer());
    f.date->setFocus(Qt::TabFocusReason);
    // Set after the focus, because taking the focus can move the caret.
    f.date->setCursorPosition(caret);
    for (const QChar c : typed) {
        if (c == u'\b')
            QTest::keyClick(f.date, Qt::Key_Backspace);
        else
            QTest::keyClick(f.date, c.toLatin1());
    }
    QCOMPARE(f.date->Text(), after);
    QCOMPARE(f.date->firstInvalidPosition(), faultyPosition);

    QSignalSpy erreurs(f.date, &TFlatMaskEdit::erreurSaisie);
    QTest::keyClick(f.date, Qt::Key_Tab);
    QApplication::processEvents();

    if (faultyPosition < 0) {
        QVERIFY(f.autre->hasFocus());
        QCOMPARE(erreurs.count(), 0);
    } else {
        QCOMPARE(erreurs.count(), 1);
        QCOMPARE(erreurs.at(0).at(0).toString(),
                 QStringLiteral("Valeur d'entrée incorrecte. Utiliser Echap pour abandonner les modifications"));
        QVERIFY(f.date->hasFocus());
        // The refusal puts the caret on the position to fill and leaves the typed text untouched.
        QCOMPARE(f.date->cursorPosition(), faultyPosition);
        QCOMPARE(f.date->Text(), after);
        // Still wrong, still refused on the next try.
        QTest::keyClick(f.date, Qt::Key_Tab);
        QApplication::processEvents();
        QCOMPARE(erreurs.count(), 2);
        QVERIFY(f.date->hasFocus());
    }
}

// The empty date would fail the test, as its year is blank. It passes here because no key has
// changed it.
void tst_TFlatMaskEdit::untouchedTextIsNotTested()
{
    Fenetre f;
    f.date->setText(QStringLiteral("          ")); // what Annuler writes
    QVERIFY(f.montrer());
    QSignalSpy erreurs(f.date, &TFlatMaskEdit::erreurSaisie);
    f.date->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.date, Qt::Key_Right); // moving the caret changes nothing
    QTest::keyClick(f.date, Qt::Key_Tab);
    QApplication::processEvents();
    QVERIFY(f.autre->hasFocus());
    QCOMPARE(erreurs.count(), 0);
}

void tst_TFlatMaskEdit::enterTestsTheText()
{
    Fenetre f;
    f.date->setText(QStringLiteral("14/04/1974"));
    QVERIFY(f.montrer());
    f.date->setFocus(Qt::TabFocusReason);
    QSignalSpy erreurs(f.date, &TFlatMaskEdit::erreurSaisie);

    // At the end of the text, so that the two Backspaces below erase positions 9 and 8 and leave
    // "14/04/19  ".
    f.date->setCursorPosition(10);
    QTest::keyClick(f.date, Qt::Key_Return);
    QCOMPARE(erreurs.count(), 0); // not changed: nothing to test

    QTest::keyClick(f.date, Qt::Key_Backspace);
    QTest::keyClick(f.date, Qt::Key_Backspace);
    // Moved away from the fault, so that finding the caret at 8 afterwards shows that the refusal
    // put it there.
    f.date->setCursorPosition(0);
    QTest::keyClick(f.date, Qt::Key_Return);
    QCOMPARE(erreurs.count(), 1);
    QVERIFY(f.date->hasFocus());
    QCOMPARE(f.date->cursorPosition(), 8);

    // Typed where the refusal left the caret, which completes the year as 1975.
    QTest::keyClicks(f.date, QStringLiteral("75"));
    QTest::keyClick(f.date, Qt::Key_Enter);
    QCOMPARE(erreurs.count(), 1);
    QCOMPARE(f.date->Text(), QStringLiteral("14/04/1975"));
}

void tst_TFlatMaskEdit::escapeRestoresTextOnEntry()
{
    Fenetre f;
    f.date->setText(QStringLiteral("14/04/1974"));
    QVERIFY(f.montrer());
    f.date->setFocus(Qt::TabFocusReason);
    f.date->setCursorPosition(6);
    QTest::keyClick(f.date, Qt::Key_Delete);
    QCOMPARE(f.date->Text(), QStringLiteral("14/04/ 974"));

    // A refused exit brings the focus back without making the faulty text the one to restore.
    QSignalSpy erreurs(f.date, &TFlatMaskEdit::erreurSaisie);
    QTest::keyClick(f.date, Qt::Key_Tab);
    QApplication::processEvents();
    QCOMPARE(erreurs.count(), 1);
    QVERIFY(f.date->hasFocus());

    // Attached after the refusal, so it counts only the change made by Escape. Escape also clears
    // Modified(), which is why the next Tab leaves with no further error.
    QSignalSpy changed(f.date, &TFlatEdit::changed);
    QTest::keyClick(f.date, Qt::Key_Escape);
    QCOMPARE(f.date->Text(), QStringLiteral("14/04/1974"));
    QCOMPARE(changed.count(), 1);
    QVERIFY(!f.date->Modified());

    QTest::keyClick(f.date, Qt::Key_Tab);
    QApplication::processEvents();
    QVERIFY(f.autre->hasFocus());
    QCOMPARE(erreurs.count(), 1);

    // Entering again takes the current text as the one to restore.
    f.date->setText(QStringLiteral("1/1/2000"));
    // The date was written while the other field had the focus, so this entry records " 1/ 1/2000"
    // as the text to restore.
    f.date->setFocus(Qt::TabFocusReason);
    f.date->setCursorPosition(0);
    QTest::keyClicks(f.date, QStringLiteral("2"));
    QCOMPARE(f.date->Text(), QStringLiteral("21/ 1/2000"));
    QTest::keyClick(f.date, Qt::Key_Escape);
    QCOMPARE(f.date->Text(), QStringLiteral(" 1/ 1/2000"));
}

void tst_TFlatMaskEdit::errorMessageBoxDoesNotLoop()
{
    Fenetre f;
    f.date->setText(QStringLiteral("14/04/1974"));
    QVERIFY(f.montrer());
    int boites = 0;
    // As the application's error report does: a modal box that takes the focus while it is open.
    QObject::connect(f.date, &TFlatMaskEdit::erreurSaisie, f.date, [&boites](const QString &message) {
        ++boites;
        // Must be registered before exec(), which returns only once the box is closed; this
        // callback closes it. The cast relies on the next modal widget being that box.
        Support::SurProchainModal([](QWidget *w) { static_cast<QMessageBox *>(w)->accept(); });
        QMessageBox box(QMessageBox::Critical, QStringLiteral("KORVELIN"), message, QMessageBox::Ok);
        box.exec();
    });

    f.date->setFocus(Qt::TabFocusReason);
    // Backspace from 9 erases position 8 and gives "14/04/19 4", hence the caret expected at 8
    // further down.
    f.date->setCursorPosition(9);
    QTest::keyClick(f.date, Qt::Key_Backspace);
    f.autre->setFocus(Qt::MouseFocusReason);
    // Waits for the count, so the test holds whether the report comes during the focus change or
    // after it.
    QTRY_COMPARE(boites, 1);
    // focusWidget() names the window's chosen field even while the window is inactive, when
    // hasFocus() would still be false.
    QCOMPARE(f.window.focusWidget(), f.date);
    // The window takes the focus back once the box is gone; that return is no new exit.
    f.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    QVERIFY(f.date->hasFocus());
    // Gives a late second report time to appear before the count is checked again.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    QCOMPARE(boites, 1);
    QVERIFY(f.date->hasFocus());
    QCOMPARE(f.date->cursorPosition(), 8);

    QTest::keyClick(f.date, Qt::Key_Escape);
    QCOMPARE(f.date->Text(), QStringLiteral("14/04/1974"));
    f.autre->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    QVERIFY(f.autre->hasFocus());
    QCOMPARE(boites, 1);
}

// Typing, Delete and Escape must all leave a read-only field alone, while setText() still writes
// to it. The spy is attached after that write.
void tst_TFlatMaskEdit::readOnlyAcceptsNothing()
{
    TFlatMaskEdit examen;
    examen.setEditMask(kMasqueDate);
    examen.setReadOnly(true);
    examen.setDragOnPress(true);
    examen.setText(QStringLiteral("05/06/2024"));
    QSignalSpy changed(&examen, &TFlatEdit::changed);
    examen.setCursorPosition(0);
    QTest::keyClicks(&examen, QStringLiteral("1234"));
    QTest::keyClick(&examen, Qt::Key_Delete);
    QTest::keyClick(&examen, Qt::Key_Escape);
    QCOMPARE(examen.Text(), QStringLiteral("05/06/2024"));
    QCOMPARE(changed.count(), 0);
    QVERIFY(!examen.Modified());
}

// Defines main() with a QApplication. The .moc include below is needed because the Q_OBJECT class
// is declared in a .cpp file.
QTEST_MAIN(tst_TFlatMaskEdit)
#include "tst_tflatmaskedit.moc"
