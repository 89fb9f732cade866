// What the main window gives a screen reader and a keyboard user, asked in process: the Tab cycle
// with and without an assistive technology, the keys that reach the spin fields, the texts read
// through the text interface, and the messages told after Valider, Annuler and a change of sex.
#include "Accessibilite.h"
#include "Application.h"
#include "Principal.h"
#include "Support.h"

#include "TFlatComboBox.h"
#include "TFlatEdit.h"
#include "TFlatSpinEditInteger.h"
#include "TXiButton.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>

namespace {

QString texteLu(QObject *objet)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(objet);
    QAccessibleTextInterface *texte = iface ? iface->textInterface() : nullptr;
    return texte ? texte->text(0, texte->characterCount()) : QStringLiteral("(no text)");
}

// The notification the window shows for a screen reader, empty when there is none.
QString message(QWidget *fenetre)
{
    for (QWidget *enfant : fenetre->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(enfant);
        if (iface && iface->role() == QAccessible::Notification && enfant->isVisible())
            return iface->text(QAccessible::Name);
    }
    return {};
}

} // namespace

class tst_LecteurEcran : public QObject
{
    Q_OBJECT
private slots:
    void tabCycle_data();
    void tabCycle();
    void textesLus_data();
    void textesLus();
    void messages_data();
    void messages();
};

void tst_LecteurEcran::tabCycle_data()
{
    QTest::addColumn<bool>("technologie");
    QTest::addColumn<QStringList>("cycle"); // the focus after each Tab from Valider
    QTest::newRow("without an assistive technology the spin fields are not in it")
        << false << QStringList{"XiButton2", "XiButton3", "EDITINTERVALLE"};
    QTest::newRow("with one they follow Valider")
        << true << QStringList{"EDITFREQUENCE", "EDITMAXIMAL", "XiButton2", "XiButton3"};
}

void tst_LecteurEcran::tabCycle()
{
    QFETCH(bool, technologie);
    QFETCH(QStringList, cycle);
    DeclarerTechnologieActive(technologie);
    TForm1 f;
    f.show();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QVERIFY(f.XiButton5->hasFocus());
    for (const QString &attendu : cycle) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        // A spin field's focus is held by its text part.
        const QString nom = qobject_cast<TFlatSpinEditInteger *>(focus->parentWidget()) ? focus->parentWidget()->objectName()
                                                                                        : focus->objectName();
        QCOMPARE(nom, attendu);
    }
    // Alt+F and Alt+Q reach the two fields for everyone, and their keys step them.
    QTest::keyClick(&f, Qt::Key_F, Qt::AltModifier);
    QVERIFY(f.EDITFREQUENCE->editor()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(f.EDITFREQUENCE->Text(), QStringLiteral("66"));
    QTest::keyClick(&f, Qt::Key_Q, Qt::AltModifier);
    QVERIFY(f.EDITMAXIMAL->editor()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    QCOMPARE(f.EDITMAXIMAL->Text(), QStringLiteral("300"));
    // Stepping rewrote the RR interval from the new heart rate, as the spin buttons do.
    QCOMPARE(f.EDITINTERVALLE->Text(), QStringLiteral("909,090909090909"));
}

void tst_LecteurEcran::textesLus_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("texte");
    QTest::newRow("the heart rate with its unit") << "EDITFREQUENCE" << "65 bats/min";
    QTest::newRow("the QT with its unit") << "EDITMAXIMAL" << "400 ms";
    QTest::newRow("the sex list, the sex") << "COMBOSEX" << "Masculin";
    QTest::newRow("a result, its value") << "EDITHODGES" << "408,75";
    QTest::newRow("the caption of a result, with its unit") << "Label8" << "Formule de HODGES, ms";
}

void tst_LecteurEcran::textesLus()
{
    QFETCH(QString, nom);
    QFETCH(QString, texte);
    DeclarerTechnologieActive(true);
    TForm1 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QObject *objet = f.findChild<QObject *>(nom);
    QVERIFY(objet);
    if (auto *label = qobject_cast<QLabel *>(objet)) {
        QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), texte);
        return;
    }
    QCOMPARE(texteLu(objet), texte);
    QAccessibleTextInterface *t = QAccessible::queryAccessibleInterface(objet)->textInterface();
    // The line at every offset, the end included, is the whole text, in one run of attributes:
    // Orca reads the line at the caret over the runs, and a run short of the end cuts its last digit.
    const int n = int(texte.size());
    for (int offset : {0, n - 1, n}) {
        int debut = -2, fin = -2;
        QCOMPARE(t->textAtOffset(offset, QAccessible::LineBoundary, &debut, &fin), texte);
        QCOMPARE(QPair(debut, fin), QPair(0, n));
        t->attributes(offset, &debut, &fin);
        QCOMPARE(QPair(debut, fin), QPair(0, n));
    }
    // The spin field's text part, which takes the focus, stands for the field itself.
    if (auto *spin = qobject_cast<TFlatSpinEditInteger *>(objet)) {
        QAccessibleInterface *editeur = QAccessible::queryAccessibleInterface(spin->editor());
        QCOMPARE(editeur->role(), QAccessible::SpinBox);
        QCOMPARE(editeur->text(QAccessible::Name), QString()); // its label speaks for it
        QCOMPARE(editeur->relations(QAccessible::Label).size(), 1);
        QCOMPARE(texteLu(spin->editor()), texte);
        QVERIFY(editeur->parent()->indexOfChild(editeur) >= 0);
    }
}

void tst_LecteurEcran::messages_data()
{
    QTest::addColumn<QString>("geste");
    QTest::addColumn<QString>("attendu");
    QTest::newRow("Valider after a new QT") << "valider" << "QT normal ; FRIDERICIA 421,09 ms";
    QTest::newRow("Annuler: no result left") << "annuler" << "Aucun r\u00e9sultat";
    QTest::newRow("a change of sex: the sex, then its class")
        << "sexe" << "F\u00e9minin ; QT normal ; FRIDERICIA 456,94 ms";
}

void tst_LecteurEcran::messages()
{
    QFETCH(QString, geste);
    QFETCH(QString, attendu);
    DeclarerTechnologieActive(true);
    TForm1 f;
    f.show();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QCoreApplication::processEvents(); // the start-up Valider, which tells nothing
    QCOMPARE(message(&f), QString());
    if (geste == QLatin1String("valider")) {
        f.EDITMAXIMAL->stepUp();
        f.XiButton5->click();
    } else if (geste == QLatin1String("annuler")) {
        f.XiButton2->click();
    } else {
        f.EDITFREQUENCE->setText(QStringLiteral("72"));
        f.EDITMAXIMAL->setText(QStringLiteral("430"));
        f.XiButton5Click();
        f.COMBOSEX->setFocus();
        QTest::keyClick(f.COMBOSEX, Qt::Key_Down);
    }
    QCoreApplication::processEvents();
    QCOMPARE(message(&f), attendu);
}

int main(int argc, char *argv[])
{
    Support::ReglagesRegionauxFrancais();
    TApplication application(argc, argv);
    tst_LecteurEcran test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_lecteurecran.moc"
