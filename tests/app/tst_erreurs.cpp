// Errors raised in the main window's handlers: stopped at the handler's edge and shown
// there, whatever event ran the handler, with the whole offending text, and without
// leaving Qt's frames half unwound (checked by LeakSanitizer in the sanitizer build).
#include "Application.h"
#include "Principal.h"
#include "Support.h"

#include "TFlatComboBox.h"
#include "TFlatEdit.h"
#include "TFlatSpinEditInteger.h"
#include "TXiButton.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QTest>

#if defined(__SANITIZE_ADDRESS__)
#define KORVELIN_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVELIN_LSAN 1
#endif
#endif
#ifdef KORVELIN_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

const QString kFinMessage = QStringLiteral("' n'est pas une valeur enti\u00e8re correcte.");

// While it lives, answers every message box with Return and keeps the texts they showed.
class Releve
{
public:
    Releve()
    {
        m_minuterie.setInterval(10);
        QObject::connect(&m_minuterie, &QTimer::timeout, [this] {
            auto *boite = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!boite || !boite->isVisible() || boite == m_derniere)
                return;
            m_derniere = boite; // a box being closed is still seen for a moment
            textes << boite->text();
            QTest::keyClick(boite, Qt::Key_Return);
        });
        m_minuterie.start();
    }

    QStringList textes;

private:
    QTimer m_minuterie;
    QPointer<QMessageBox> m_derniere;
};

enum class Declencheur { ClicValider, ChangementDeSexe, ChangementDeFrequence, Affichage };

// Runs the handler by the event the user would cause; returns once that event is handled.
void Declencher(TForm1 &f, Declencheur declencheur, const QString &texte)
{
    switch (declencheur) {
    case Declencheur::ClicValider:
        f.EDITMAXIMAL->setText(texte);
        QTest::mouseClick(f.XiButton5, Qt::LeftButton);
        break;
    case Declencheur::ChangementDeSexe:
        f.EDITMAXIMAL->setText(texte);
        f.COMBOSEX->setFocus();
        QTest::keyClick(f.COMBOSEX, f.COMBOSEX->currentIndex() == 0 ? Qt::Key_Down : Qt::Key_Up);
        break;
    case Declencheur::ChangementDeFrequence:
        f.EDITFREQUENCE->setText(texte);
        break;
    case Declencheur::Affichage:
        f.hide();
        f.EDITMAXIMAL->setText(texte);
        f.show();
        break;
    }
}

} // namespace

class tst_Erreurs : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void arreteeAuBordDuGestionnaire_data();
    void arreteeAuBordDuGestionnaire();
    void messageGardeToutLeTexte();
    void aucuneFuiteApresLesErreurs();

private:
    TForm1 *f = nullptr;
};

void tst_Erreurs::init()
{
    f = new TForm1;
    f->show();
    f->EDITFREQUENCE->setText(QStringLiteral("70"));
    f->XiButton5Click();
}

void tst_Erreurs::cleanup()
{
    delete f;
    f = nullptr;
}

void tst_Erreurs::arreteeAuBordDuGestionnaire_data()
{
    QTest::addColumn<int>("declencheur");
    QTest::addColumn<QString>("rr"); // the RR text once the handler stopped
    QTest::newRow("Valider clicked") << int(Declencheur::ClicValider) << "857,142857142857";
    QTest::newRow("sex chosen") << int(Declencheur::ChangementDeSexe) << "857,142857142857";
    QTest::newRow("window shown") << int(Declencheur::Affichage) << "857,142857142857";
    QTest::newRow("heart rate changed") << int(Declencheur::ChangementDeFrequence) << "857,142857142857";
}

void tst_Erreurs::arreteeAuBordDuGestionnaire()
{
    QFETCH(int, declencheur);
    QFETCH(QString, rr);
    const auto d = Declencheur(declencheur);
    // Valider writes RR from the heart rate, then fails on the QT; the change of heart
    // rate fails at once, before writing anything.
    f->EDITFREQUENCE->setText(QStringLiteral("65"));
    f->EDITFREQUENCE->setText(QStringLiteral("70"));
    f->EDITINTERVALLE->setText(QStringLiteral("avant"));
    const QString sagie = f->EDITSAGIE->Text();
    const QString fautif = d == Declencheur::ChangementDeFrequence ? QStringLiteral("7 0") : QStringLiteral("4x0");
    Releve releve;
    bool suite = false;
    try {
        Declencher(*f, d, fautif);
        suite = true; // the event that ran the handler returned normally
    } catch (...) {
    }
    QVERIFY2(suite, "the error left the handler");
    QCOMPARE(releve.textes, QStringList{QLatin1Char('\'') + fautif + kFinMessage});
    QCOMPARE(f->EDITINTERVALLE->Text(), d == Declencheur::ChangementDeFrequence ? QStringLiteral("avant") : rr);
    QCOMPARE(f->EDITSAGIE->Text(), sagie); // not reached
}

void tst_Erreurs::messageGardeToutLeTexte()
{
    // A NUL and a lone surrogate inside the text: both reach the box, nothing after them is lost.
    const QString fautif = QStringLiteral("4") + QChar(u'\0') + QStringLiteral("0") + QChar(0xD800)
        + QStringLiteral("1") + QChar(0xDC00);
    f->EDITMAXIMAL->setText(fautif);
    QCOMPARE(f->EDITMAXIMAL->Text(), fautif);
    Releve releve;
    QTest::mouseClick(f->XiButton5, Qt::LeftButton);
    QCOMPARE(releve.textes, QStringList{QLatin1Char('\'') + fautif + kFinMessage});
}

void tst_Erreurs::aucuneFuiteApresLesErreurs()
{
#ifndef KORVELIN_LSAN
    QSKIP("needs the sanitizer build (tools/test --sanitize)");
#else
    QVERIFY2(qEnvironmentVariable("ASAN_OPTIONS").contains(QLatin1String("detect_leaks=1")),
             "LeakSanitizer must be on for this test");
    // Each event by which the user runs Valider, failing a few times over.
    Releve releve;
    constexpr int kTours = 5;
    for (int i = 0; i < kTours; ++i) {
        for (const Declencheur d : {Declencheur::ClicValider, Declencheur::ChangementDeSexe, Declencheur::Affichage})
            Declencher(*f, d, QStringLiteral("4x0"));
    }
    QCOMPARE(releve.textes.size(), 3 * kTours);
    delete f;
    f = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(__lsan_do_recoverable_leak_check(), 0);
#endif
}

int main(int argc, char *argv[])
{
    Support::ReglagesRegionauxFrancais();
    TApplication application(argc, argv);
    tst_Erreurs test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_erreurs.moc"
