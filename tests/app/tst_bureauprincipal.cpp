// The main window and the two standard dialogs on a real X desktop with a reparenting window
// manager: where they stand, their frames and titles, where the sex list drops down, and what
// real mouse input (press and release arriving together) does.
#include "Application.h"
#include "BureauX.h"
#include "Dialogues.h"
#include "Formules.h"
#include "Korvelin.h"
#include "Principal.h"
#include "Support.h"

#include "TFlatComboBox.h"
#include "TFlatEdit.h"
#include "TFlatMaskEdit.h"
#include "TXiButton.h"

#include <QAbstractItemView>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

QString TexteDe(const QString &valeurXprop)
{
    QString t = valeurXprop;
    if (t.startsWith(u'"') && t.endsWith(u'"'))
        t = t.mid(1, t.size() - 2);
    return t;
}

// Every modal window that appears, in order, recorded and then closed (rejected), with the
// name field's text at the moment it appeared.
class Releveur : public QObject
{
public:
    struct Vu
    {
        QString classe;
        QString titre;
        QString texte; // a message box's text
        QString nomAuMoment;
    };
    QList<Vu> vus;

    Releveur()
    {
        m_minuterie.setInterval(5);
        connect(&m_minuterie, &QTimer::timeout, this, [this] {
            auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!modal || !modal->isVisible())
                return;
            const auto *boite = qobject_cast<QMessageBox *>(modal);
            vus.append({QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle(),
                        boite ? boite->text() : QString(), Form1->EditNOM->Text()});
            modal->reject();
        });
        m_minuterie.start();
    }

private:
    QTimer m_minuterie;
};

} // namespace

class tst_BureauPrincipal : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void placeVraiePourQtCommePourLeServeur();
    void bordureSansBarreDeTitre();
    void titreDansLaBarreDesTaches();
    void listeDuSexeSousLeChamp();
    void clicDroitSurLeSexeDemandeDeQuitter();
    void dialogues_data();
    void dialogues();
    void dateVerifieeAvantLeClic_data();
    void dateVerifieeAvantLeClic();
};

void tst_BureauPrincipal::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    CreerLesFiches();
    // The window manager of a loaded machine answers late: the window must still stand where
    // Qt believes it does.
    BureauX *bureau = BureauX::actif();
    QVERIFY(bureau);
    QVERIFY(bureau->suspendreGestionnaire());
    Form1->show();
    QTest::qWait(300);
    QVERIFY(bureau->reprendreGestionnaire());
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
}

void tst_BureauPrincipal::init()
{
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
}

void tst_BureauPrincipal::cleanupTestCase()
{
    DetruireLesFiches();
}

void tst_BureauPrincipal::placeVraiePourQtCommePourLeServeur()
{
    const QRect attendu(Form1->mapToGlobal(QPoint(0, 0)), QSize(792, 566));
    QTRY_COMPARE_WITH_TIMEOUT(BureauX::cadreAbsolu(Form1->winId()), attendu, 5000);
    QCOMPARE(Form1->geometry(), attendu);
    QTRY_VERIFY_WITH_TIMEOUT(!BureauX::cadreExterieur(Form1->winId()).isEmpty(), 5000);
    const QString ecart = BureauX::ecartAuCentre(BureauX::cadreExterieur(Form1->winId()));
    QVERIFY2(ecart.isEmpty(), qPrintable(ecart));
}

void tst_BureauPrincipal::bordureSansBarreDeTitre()
{
    QList<int> marges;
    QTRY_VERIFY_WITH_TIMEOUT(!(marges = BureauX::margesDuCadre(Form1->winId())).isEmpty(), 5000);
    // The same border on all four sides: no caption bar above the client area.
    QVERIFY2(marges[0] > 0, "the window manager draws no border");
    QCOMPARE(marges, QList<int>(4, marges[0]));
    QCOMPARE(BureauX::cadreAbsolu(Form1->winId()).size(), QSize(792, 566));
    QCOMPARE(Form1->frameGeometry().size(), QSize(792 + 2 * marges[0], 566 + 2 * marges[0]));
}

void tst_BureauPrincipal::titreDansLaBarreDesTaches()
{
    // The task bar names the program by the main window's title: the application title alone.
    const WId id = Form1->winId();
    QCOMPARE(TexteDe(BureauX::propriete(id, QStringLiteral("_NET_WM_NAME"))), QStringLiteral("KORVELIN 1.0"));
    QCOMPARE(TexteDe(BureauX::propriete(id, QStringLiteral("WM_NAME"))), QStringLiteral("KORVELIN 1.0"));
}

void tst_BureauPrincipal::listeDuSexeSousLeChamp()
{
    TFlatComboBox *sexe = Form1->COMBOSEX;
    const QRect client = BureauX::cadreAbsolu(Form1->winId());
    QVERIFY(!client.isEmpty());
    const QPoint champ = client.topLeft() + sexe->pos(); // the field on the screen, as X sees it
    QVERIFY(BureauX::cliquer(champ + QPoint(30, sexe->height() / 2)));

    QAbstractItemView *vue = sexe->view();
    QTRY_VERIFY_WITH_TIMEOUT(vue->isVisible(), 5000);
    QWidget *liste = vue->window();
    // A drop-down list: it opens under the field, as wide as the field, its rows in order.
    const QPoint sous = champ + QPoint(0, sexe->height());
    QCOMPARE(liste->geometry().topLeft(), sous);
    QTRY_COMPARE_WITH_TIMEOUT(BureauX::cadreAbsolu(liste->winId()).topLeft(), sous, 5000);
    QCOMPARE(liste->width(), sexe->width());
    QCOMPARE(vue->visualRect(vue->model()->index(0, 0)).height(), 13);

    QVERIFY(BureauX::taper(QStringLiteral("Escape")));
    QTRY_VERIFY_WITH_TIMEOUT(!vue->isVisible(), 5000);
    QCOMPARE(sexe->ItemIndex(), 0);
}

void tst_BureauPrincipal::clicDroitSurLeSexeDemandeDeQuitter()
{
    const QRect client = BureauX::cadreAbsolu(Form1->winId());
    QVERIFY(!client.isEmpty());
    Releveur releveur;
    const QPoint sexe = client.topLeft() + Form1->COMBOSEX->geometry().center();
    QVERIFY(BureauX::cliquer(sexe, 3));
    QTRY_COMPARE_WITH_TIMEOUT(releveur.vus.size(), 1, 5000);
    QCOMPARE(releveur.vus[0].texte, QStringLiteral("Voulez-vous vraiment quitter le programme ?           "));
    QVERIFY(!Form1->COMBOSEX->view()->isVisible());
}

void tst_BureauPrincipal::dialogues_data()
{
    QTest::addColumn<bool>("question");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("titre");
    QTest::newRow("the confirmation question")
        << true << QStringLiteral("Voulez-vous vraiment quitter le programme ?           ") << QStringLiteral("Confirmation");
    QTest::newRow("the error box") << false << QStringLiteral("'6,5' n'est pas une valeur enti\u00e8re correcte")
                                   << QStringLiteral("KORVELIN 1.0");
    QTest::newRow("the error box, its text wrapped at half the screen")
        << false << MessageErreur(TFlatMaskEdit::MessageSaisieIncorrecte()) << QStringLiteral("KORVELIN 1.0");
}

void tst_BureauPrincipal::dialogues()
{
    QFETCH(bool, question);
    QFETCH(QString, message);
    QFETCH(QString, titre);

    QString ecart = QStringLiteral("no dialog seen");
    QString nomVu, nomX;
    QPoint qt, x;
    QTimer::singleShot(0, this, [&] {
        QWidget *boite = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((boite = QApplication::activeModalWidget()) && boite->isVisible(), 5000);
        QVERIFY(QTest::qWaitForWindowExposed(boite));
        QRect cadre;
        QTRY_VERIFY_WITH_TIMEOUT(!(cadre = BureauX::cadreExterieur(boite->winId())).isEmpty(), 5000);
        ecart = BureauX::ecartAuCentre(cadre);
        nomVu = boite->windowTitle();
        nomX = TexteDe(BureauX::propriete(boite->winId(), QStringLiteral("_NET_WM_NAME")));
        qt = boite->mapToGlobal(QPoint(0, 0));
        x = BureauX::cadreAbsolu(boite->winId()).topLeft();
        QTest::keyClick(boite, Qt::Key_Escape);
    });
    if (question)
        PoserQuestion(message);
    else
        AfficherErreur(message);

    QVERIFY2(ecart.isEmpty(), qPrintable(ecart));
    QCOMPARE(nomVu, titre);
    QCOMPARE(nomX, titre);
    QCOMPARE(qt, x);
}

void tst_BureauPrincipal::dateVerifieeAvantLeClic_data()
{
    QTest::addColumn<QString>("bouton");
    QTest::newRow("Annuler") << QStringLiteral("XiButton2");
    QTest::newRow("Formules") << QStringLiteral("XiButton6");
    QTest::newRow("Imprimer") << QStringLiteral("XiButton1");
}

void tst_BureauPrincipal::dateVerifieeAvantLeClic()
{
    QFETCH(QString, bouton);
    TFlatMaskEdit *naissance = Form1->EditNAISSANCE;
    naissance->setText(QStringLiteral("14/04/1974"));
    Form1->EditNOM->setText(QStringLiteral("INTERVALLE"));
    const QRect client = BureauX::cadreAbsolu(Form1->winId());
    QVERIFY(!client.isEmpty());

    // The user clicks into the date and rubs out the last year digit.
    QVERIFY(BureauX::cliquer(client.topLeft() + naissance->geometry().center()));
    QTRY_VERIFY_WITH_TIMEOUT(naissance->hasFocus(), 5000);
    naissance->end(false);
    QTest::keyClick(naissance, Qt::Key_Backspace);
    QCOMPARE(naissance->Text(), QStringLiteral("14/04/197 "));

    Releveur releveur;
    const auto *cible = Form1->findChild<TXiButton *>(bouton);
    QVERIFY(cible);
    QVERIFY(BureauX::cliquer(client.topLeft() + cible->geometry().center()));
    QTRY_VERIFY_WITH_TIMEOUT(!releveur.vus.isEmpty(), 5000);
    // Nothing else may follow the error: once a Shift typed now has arrived, the rest of the
    // click has been handled, and no window it could have opened is open.
    Support::ArriveeDeTouche shift(Qt::Key_Shift);
    QVERIFY(BureauX::taper(QStringLiteral("shift")));
    QTRY_VERIFY_WITH_TIMEOUT(shift.arrivee, 5000);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    // The input error comes first and alone: the button did not act.
    QCOMPARE(releveur.vus.size(), 1);
    QCOMPARE(releveur.vus[0].titre, QStringLiteral("KORVELIN 1.0"));
    QCOMPARE(releveur.vus[0].texte, MessageErreur(TFlatMaskEdit::MessageSaisieIncorrecte()));
    QCOMPARE(releveur.vus[0].nomAuMoment, QStringLiteral("INTERVALLE"));
    QCOMPARE(Form1->EditNOM->Text(), QStringLiteral("INTERVALLE"));
    QVERIFY(!FormuleForm->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(naissance->hasFocus(), 5000);
    QCOMPARE(naissance->Text(), QStringLiteral("14/04/197 "));

    naissance->setText(QStringLiteral("14/04/1974"));
    Form1->XiButton5->setFocus(Qt::OtherFocusReason);
}

int main(int argc, char *argv[])
{
    // French settings: the dates are written and read with "/".
    Support::ReglagesRegionauxFrancais();
    BureauX bureau;
    if (!bureau.demarrer())
        return 1;
    TApplication application(argc, argv);
    tst_BureauPrincipal test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_bureauprincipal.moc"
