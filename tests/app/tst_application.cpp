// The confirmation dialog, the error report and the application's central
// handling of errors that leave an event handler.
#include "Application.h"
#include "Dialogues.h"
#include "Erreurs.h"
#include "Support.h"
#include "TextesValeurs.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// An object whose handler fails, as a Valider handler does on a bad text.
class Defaillant : public QObject
{
public:
    int appels = 0;

protected:
    // Only User events reach the failing code. The count goes up before the conversion, so one
    // more per event means that the handler was entered and then left at EntierDuTexte.
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++appels;
        EntierDuTexte(QStringLiteral("6,5"));
        ++appels; // never reached
        return true;
    }
};

// Holds what a test compares once the box itself is gone. An empty button list and NoIcon mean
// that no message box has been recorded yet.
struct BoiteVue
{
    QString titre;
    QString texte;
    QStringList boutons;
    QMessageBox::Icon icone = QMessageBox::NoIcon;
};

// Records the next message box and closes it with `touche`, or by a close request.
BoiteVue *RelevePuisFerme(std::optional<Qt::Key> touche)
{
    // The caller owns the record, but the callback keeps the bare pointer, so the record has to
    // live until the box has been handled.
    auto *vue = new BoiteVue;
    // Both are captured by value: this function returns before the box appears, and a reference to
    // touche would dangle by then.
    Support::SurProchainModal([vue, touche](QWidget *modal) {
        auto *boite = qobject_cast<QMessageBox *>(modal);
        if (!boite)
            return;
        vue->titre = boite->windowTitle();
        vue->texte = boite->text();
        vue->icone = boite->icon();
        for (QAbstractButton *b : boite->buttons())
            vue->boutons << b->text();
        if (touche)
            QTest::keyClick(boite, *touche);
        else
            boite->close();
    });
    return vue;
}

} // namespace

class tst_Application : public QObject
{
    Q_OBJECT
private slots:
    void confirmation_data();
    void confirmation();
    void accelerateurs();
    void messageErreur_data();
    void messageErreur();
    void erreurDUnGestionnaireRapportee();
    void changementDeLocaleRelu();
};

void tst_Application::confirmation_data()
{
    QTest::addColumn<int>("touche"); // 0: closed by the window system
    QTest::addColumn<int>("reponse");
    QTest::newRow("Enter chooses Oui") << int(Qt::Key_Return) << int(ReponseConfirmation::Oui);
    QTest::newRow("Escape chooses Non") << int(Qt::Key_Escape) << int(ReponseConfirmation::Non);
    QTest::newRow("closing is no consent") << 0 << int(ReponseConfirmation::Fermee);
}

void tst_Application::confirmation()
{
    QFETCH(int, touche);
    QFETCH(int, reponse);
    const QString question = QStringLiteral("Voulez-vous vraiment quitter le programme ?           ");
    // A key of 0 becomes nullopt, which makes RelevePuisFerme close the box without a key. It is
    // armed before PoserQuestion, which returns only once the box is closed.
    std::unique_ptr<BoiteVue> vue(RelevePuisFerme(touche ? std::optional(Qt::Key(touche)) : std::nullopt));
    QCOMPARE(int(PoserQuestion(question)), reponse);
    QCOMPARE(vue->titre, QStringLiteral("Confirmation"));
    QCOMPARE(vue->texte, question); // trailing blanks kept
    QCOMPARE(vue->boutons, (QStringList{"&Oui", "&Non"}));
    QCOMPARE(vue->icone, QMessageBox::Question);
}

// The ampersands in &Oui and &Non make Alt+O and Alt+N answer the question.
void tst_Application::accelerateurs()
{
    Support::SurProchainModal([](QWidget *m) { QTest::keyClick(m, Qt::Key_O, Qt::AltModifier); });
    QVERIFY(DemanderConfirmation(QStringLiteral("?")));
    Support::SurProchainModal([](QWidget *m) { QTest::keyClick(m, Qt::Key_N, Qt::AltModifier); });
    QVERIFY(!DemanderConfirmation(QStringLiteral("?")));
}

// The last character decides: a period is added only if that character sorts after one. The letter
// e (0x65) is above the period (0x2E), the bracket (0x29) below it.
void tst_Application::messageErreur_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("affiche");
    QTest::newRow("letter gets a period") << "Division par zéro en virgule flottante"
                                          << "Division par zéro en virgule flottante.";
    QTest::newRow("period stays single") << "Fini." << "Fini.";
    QTest::newRow("closing bracket sorts before the period") << "(voir)" << "(voir)";
    QTest::newRow("empty stays empty") << "" << "";
}

void tst_Application::messageErreur()
{
    QFETCH(QString, message);
    QFETCH(QString, affiche);
    QCOMPARE(MessageErreur(message), affiche);
}

void tst_Application::erreurDUnGestionnaireRapportee()
{
    Defaillant objet;
    std::unique_ptr<BoiteVue> vue(RelevePuisFerme(Qt::Key_Return));
    // Posted, so the loop that QTRY_COMPARE turns delivers it and Qt deletes it afterwards. The
    // record fills while the box is open, and its single button shows that the box was seen.
    QCoreApplication::postEvent(&objet, new QEvent(QEvent::User));
    QTRY_COMPARE(vue->boutons.size(), 1);
    QCOMPARE(objet.appels, 1); // the handler stopped at the error
    QCOMPARE(vue->titre, QStringLiteral("KORVELIN 1.0"));
    QCOMPARE(vue->texte, QStringLiteral("'6,5' n'est pas une valeur entière correcte."));
    QCOMPARE(vue->icone, QMessageBox::Critical);
    // The loop goes on: a second event is delivered and reported alike.
    std::unique_ptr<BoiteVue> seconde(RelevePuisFerme(Qt::Key_Return));
    QCoreApplication::postEvent(&objet, new QEvent(QEvent::User));
    QTRY_COMPARE(seconde->boutons.size(), 1);
    QCOMPARE(objet.appels, 2);
}

// The default settings write a decimal point, so the comma afterwards comes from the regional
// settings being read again on LocaleChange. This also puts the French format back for later
// tests.
void tst_Application::changementDeLocaleRelu()
{
    DefinirReglagesRegionaux(ReglagesRegionaux{});
    QCOMPARE(TexteValeur(0.5), QStringLiteral("0.5"));
    QEvent changement(QEvent::LocaleChange);
    QCoreApplication::sendEvent(qApp, &changement);
    QCOMPARE(TexteValeur(0.5), QStringLiteral("0,5"));
}

// TApplication is built before the test object and outlives it, as its event handling reports the
// errors provoked here. qExec returns 0 when no test failed, and that becomes the exit code.
int main(int argc, char *argv[])
{
    Support::ReglagesRegionauxFrancais();
    TApplication application(argc, argv);
    tst_Application test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_application.moc"
