// What the main window's handlers announce to a screen reader, and what the program's two
// dialogs read, asked in process; the whole trees are read over the bus by tst_bureauaccessibilite.
#include "Accessibilite.h"
#include "Application.h"
#include "Dialogues.h"
#include "Principal.h"
#include "Support.h"

#include "TChart.h"
#include "TFlatComboBox.h"
#include "TFlatSpinEditInteger.h"
#include "TXiButton.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

namespace {

// Drives the real main form and message boxes in process and checks what assistive technology
// would receive. An observer installed once for the run appends each accessibility event to this
// shared list, and the tests count entries in it after acting on the form. Chart wording is read
// directly from the accessible interface instead. For the dialogs, a callback registered
// beforehand reads the open box and closes it, and the assertions follow once the blocking call
// has returned.
QList<QPair<QObject *, QAccessible::Event>> g_annonces;

int compter(QObject *objet, QAccessible::Event type)
{
    // Counts exact pairs since the last clear, so a repeated announcement shows up as 2 and one
    // from another widget is ignored.
    return int(g_annonces.count({objet, type}));
}

QString description(QObject *objet)
{
    return QAccessible::queryAccessibleInterface(objet)->text(QAccessible::Description);
}

// The texts a screen reader finds under `racine`: every descendant's role and name.
QList<QPair<QAccessible::Role, QString>> lu(QAccessibleInterface *racine)
{
    // Parents come before their descendants, and `racine` itself is left out, so the caller reads
    // its role and name separately.
    QList<QPair<QAccessible::Role, QString>> textes;
    for (int i = 0; i < racine->childCount(); ++i) {
        QAccessibleInterface *enfant = racine->child(i);
        textes.append({enfant->role(), enfant->text(QAccessible::Name)});
        textes += lu(enfant);
    }
    return textes;
}

// A button's caption as a screen reader says it: without the accelerator's ampersand.
QString sansEsperluette(QString texte)
{
    return texte.remove(u'&');
}

} // namespace

// QtTest runs init and cleanup around each test function and each data row, so no test inherits a
// form changed by another.
class tst_AccessibiliteProgramme : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void validerAnnonceLeGraphiqueVisible();
    void annulerAnnonceGraphiqueEtCompteurs();
    void sexeAnnonceLaNouvelleClasse();
    void boitesLisentTexteEtBoutons_data();
    void boitesLisentTexteEtBoutons();

private:
    TForm1 *f = nullptr;
};

void tst_AccessibiliteProgramme::initTestCase()
{
    // Only the object's address is kept and compared, never dereferenced, so entries may outlive
    // their form.
    ObserverAnnonces([](const QAccessibleEvent &e) { g_annonces.append({e.object(), e.type()}); });
}

void tst_AccessibiliteProgramme::init()
{
    f = new TForm1;
    f->show();
    QCoreApplication::processEvents(); // the first Valider's announcement
    // Must follow the event processing: start-up announcements would otherwise be counted as the
    // test's own.
    g_annonces.clear();
}

void tst_AccessibiliteProgramme::cleanup()
{
    delete f;
    f = nullptr;
}

void tst_AccessibiliteProgramme::cleanupTestCase()
{
    ObserverAnnonces({});
}

void tst_AccessibiliteProgramme::validerAnnonceLeGraphiqueVisible()
{
    // The corrected figure fits 400 × cube root of (65 / 60) = 410.82 at 65 bpm; one step up to
    // 410 gives 421.09 by the same factor.
    QCOMPARE(description(f->Chart1), QStringLiteral("QT normal ; MESURE 400 ; CORRIGE 410,82"));
    f->EDITMAXIMAL->stepUp();
    QCOMPARE(compter(f->EDITMAXIMAL, QAccessible::ValueChanged), 1);
    f->XiButton5->click();
    QCoreApplication::processEvents();
    QCOMPARE(compter(f->Chart1, QAccessible::DescriptionChanged), 1);
    QCOMPARE(description(f->Chart1), QStringLiteral("QT normal ; MESURE 410 ; CORRIGE 421,09"));
    // The hidden six-bar chart changed too, unseen and unannounced.
    QCOMPARE(compter(f->Chart2, QAccessible::DescriptionChanged), 0);

    // Valider again with the same values: nothing new.
    f->XiButton5->click();
    QCoreApplication::processEvents();
    // The list was not cleared since the first click, so a total still at 1 proves the second
    // click added nothing.
    QCOMPARE(compter(f->Chart1, QAccessible::DescriptionChanged), 1);
}

void tst_AccessibiliteProgramme::annulerAnnonceGraphiqueEtCompteurs()
{
    f->XiButton2->click();
    QCoreApplication::processEvents();
    QCOMPARE(compter(f->EDITFREQUENCE, QAccessible::ValueChanged), 1); // 65 to 60
    QCOMPARE(compter(f->EDITMAXIMAL, QAccessible::ValueChanged), 1);   // 400 to 390
    QCOMPARE(compter(f->Chart1, QAccessible::DescriptionChanged), 1);
    // With zero values the description carries no "QT ..." class in front.
    QCOMPARE(description(f->Chart1), QStringLiteral("MESURE 0 ; CORRIGE 0"));
}

void tst_AccessibiliteProgramme::sexeAnnonceLaNouvelleClasse()
{
    // 70 bpm with QT 430: long for a man, normal for a woman.
    f->EDITFREQUENCE->setText(QStringLiteral("70"));
    f->EDITMAXIMAL->setText(QStringLiteral("430"));
    f->XiButton5Click();
    QCoreApplication::processEvents();
    QVERIFY(description(f->Chart1).startsWith(QStringLiteral("QT long ; ")));
    // Drops the announcements made while setting up, leaving only those caused by the change of
    // sex.
    g_annonces.clear();

    f->COMBOSEX->setFocus();
    QTest::keyClick(f->COMBOSEX, Qt::Key_Down); // the user picks "Féminin"
    QCoreApplication::processEvents();
    // Valider is not pressed again here: the selection alone must refresh the description.
    QCOMPARE(compter(f->Chart1, QAccessible::DescriptionChanged), 1);
    QVERIFY2(description(f->Chart1).startsWith(QStringLiteral("QT normal ; ")), qPrintable(description(f->Chart1)));
}

void tst_AccessibiliteProgramme::boitesLisentTexteEtBoutons_data()
{
    QTest::addColumn<bool>("question");
    QTest::newRow("the quit question") << true;
    QTest::newRow("the error box") << false;
}

void tst_AccessibiliteProgramme::boitesLisentTexteEtBoutons()
{
    QFETCH(bool, question);
    const QString message = question ? QStringLiteral("Voulez-vous vraiment quitter le programme ? ")
                                     : QStringLiteral("'6,5' n'est pas une valeur entière correcte");
    QString titre;
    QList<QPair<QAccessible::Role, QString>> attendu;
    QList<QPair<QAccessible::Role, QString>> textes;
    // If the callback never ran, this value would remain and fail the role check below.
    QAccessible::Role role = QAccessible::NoRole;
    // Registered before the box opens, because the call that shows it returns only after it is
    // closed. The captured locals stay alive throughout that call.
    Support::SurProchainModal([&](QWidget *modal) {
        auto *boite = qobject_cast<QMessageBox *>(modal);
        QVERIFY(boite);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(boite);
        role = iface->role();
        titre = iface->text(QAccessible::Name);
        textes = lu(iface);
        attendu = {{QAccessible::StaticText, boite->text()}};
        for (QAbstractButton *bouton : boite->buttons())
            attendu.append({QAccessible::Button, sansEsperluette(bouton->text())});
        // Comes last, as everything above needs the box still open.
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    if (question)
        DemanderConfirmation(message);
    else
        AfficherErreur(message);

    QVERIFY(role == QAccessible::Dialog || role == QAccessible::AlertMessage);
    QCOMPARE(titre, question ? QStringLiteral("Confirmation") : kTitreApplication);
    // The text plus two buttons for the question, or plus one for the error; the fixed size also
    // keeps the loop below from passing on an empty list.
    QCOMPARE(attendu.size(), question ? 3 : 2);
    // The message, with the period the error report appends, and each button by its caption.
    QCOMPARE(attendu.first().second, question ? message : message + u'.');
    // Order is free and extra descendants are tolerated; only a missing role and name pair fails.
    for (const auto &texte : attendu)
        QVERIFY2(textes.contains(texte), qPrintable(texte.second));
}

int main(int argc, char *argv[])
{
    // The expected strings use decimal commas, so the regional settings are put in place before
    // the application and form exist.
    Support::ReglagesRegionauxFrancais();
    TApplication application(argc, argv);
    tst_AccessibiliteProgramme test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_accessibiliteprogramme.moc"
