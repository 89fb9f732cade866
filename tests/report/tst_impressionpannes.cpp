// Imprimer through a byte relay that slows, freezes or kills the private print server in the
// middle of the exchange, with the window taking input meanwhile: the page that lands is the one
// of "&Oui", and what the window says of it is true.
//
// The program may end a print within Imprimer's click (waiting in a loop of its own) or later,
// as an event: every concurrent action is scheduled from a timer and every outcome is waited for
// with the event loop running, so that the tests hold for both.
#include "CupsPrive.h"
#include "LecturePdf.h"
#include "ProxyOctets.h"
#include "Support.h"

#include "Application.h"
#include "Formules.h"
#include "Impression.h"
#include "Korvelin.h"
#include "Principal.h"
#include "TBarSeries.h"
#include "TChart.h"
#include "TFlatComboBox.h"
#include "TFlatEdit.h"
#include "TFlatMaskEdit.h"
#include "TFlatSpinEditInteger.h"
#include "TXiButton.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>

namespace {

using Horloge = ProxyOctets::Horloge;

const QString kQuestion = QStringLiteral("Imprimer le contenu de la fiche en cours ?         ");
const QString kOffre = QStringLiteral("\n\nEnregistrer le rapport au format PDF\u202F?");
const QString kNonImprime = QStringLiteral("n'a pas été imprimé");
// The chart item's rectangle on the sheet.
constexpr double kGraphiqueGauche = 33.02, kGraphiqueHaut = 105.25;
constexpr double kGraphiqueDroite = 33.02 + 156.90, kGraphiqueBas = 105.25 + 82.55;
// Every fault must be told within this long.
constexpr qint64 kDelaiMessageMs = 2000;
constexpr int kDelaiTravailMs = 15000;

// One box the window showed after "&Oui", and when it was seen.
struct Message
{
    QString texte;
    Horloge::time_point vu;
};

// Answers the window's boxes from a timer, whichever event loop runs it: "&Oui" to the print
// question (then runs `apresOui`), "&Non" to it while probing for the end of a print, and "&Non"
// or "OK" to any other box, whose text is kept. The formulas window is left alone.
class Guetteur : public QObject
{
public:
    explicit Guetteur(std::function<void()> apresOui = {})
        : m_apresOui(std::move(apresOui))
    {
        m_minuterie.setInterval(5);
        connect(&m_minuterie, &QTimer::timeout, this, [this] { regarder(); });
        m_minuterie.start();
    }

    QList<Message> messages;
    int questions = 0;
    bool sonder = false; // the next question is a probe: answered "&Non"

    // Waits, running events, until Imprimer asks its question again: the print has ended.
    bool attendreFinDImpression(int delaiMs)
    {
        QDeadlineTimer fin(delaiMs);
        while (!fin.hasExpired()) {
            // Never over a box still open: its answer comes first.
            if (!QApplication::activeModalWidget()) {
                const int avant = questions;
                sonder = true;
                QTest::mouseClick(Form1->XiButton1, Qt::LeftButton);
                if (questions > avant)
                    return true;
                sonder = false;
            }
            QTest::qWait(50);
        }
        return false;
    }

private:
    static bool cliquer(QWidget *boite, const QString &texte)
    {
        for (QPushButton *b : boite->findChildren<QPushButton *>())
            if (b->text() == texte) {
                b->click();
                return true;
            }
        return false;
    }

    void regarder()
    {
        // The action after "&Oui" runs once the question has closed, in whichever loop runs then:
        // the print under way, whether Imprimer's handler still waits in it or has returned.
        // From a timer of its own, so that this one goes on answering boxes while the action
        // holds a window of its own open.
        if (m_apresLaQuestion && (!m_question || !m_question->isVisible())) {
            m_apresLaQuestion = false;
            if (m_apresOui)
                QTimer::singleShot(0, this, m_apresOui);
            return;
        }
        auto *boite = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!boite || !boite->isVisible())
            return;
        if (boite->text() == kQuestion) {
            ++questions;
            if (sonder) {
                sonder = false;
                cliquer(boite, QStringLiteral("&Non"));
                return;
            }
            m_question = boite;
            m_apresLaQuestion = true;
            cliquer(boite, QStringLiteral("&Oui"));
            return;
        }
        messages.append({boite->text(), Horloge::now()});
        if (!cliquer(boite, QStringLiteral("&Non")) && !cliquer(boite, QStringLiteral("OK")))
            boite->reject();
    }

    std::function<void()> m_apresOui;
    QPointer<QMessageBox> m_question; // gone or hidden once it is answered
    bool m_apresLaQuestion = false;
    QTimer m_minuterie;
};

// The chart's texts in reading order: its six value marks, then its six labels.
QStringList TextesDuGraphique(const QList<MotPdf> &mots)
{
    QStringList dedans;
    for (const MotPdf &m : mots)
        if (m.xMinMm >= kGraphiqueGauche && m.xMaxMm <= kGraphiqueDroite && m.yMinMm >= kGraphiqueHaut
            && m.yMaxMm <= kGraphiqueBas)
            dedans << m.texte;
    return dedans;
}

// What the window holds: the values of the page it prints now, and its chart's texts.
struct Fiche
{
    QStringList champs; // name, first name, birth date, sex, heart rate, RR, QT, the six results
    QStringList graphique;
};

Fiche FicheAffichee()
{
    Fiche f;
    f.champs << Form1->EditNOM->Text() << Form1->EditPRENOM->Text() << Form1->EditNAISSANCE->Text()
             << Form1->COMBOSEX->Text() << Form1->EDITFREQUENCE->Text() << Form1->EDITINTERVALLE->Text()
             << Form1->EDITMAXIMAL->Text();
    for (const TFlatEdit *e : {Form1->EDITBAZETT, Form1->EDITFRIDERICIA, Form1->EDITHODGES, Form1->EDITKARJALAINEN,
                               Form1->EDITRAUTAHARJU, Form1->EDITSAGIE})
        f.champs << e->Text();
    for (const TBar &b : Form1->BarSeries2->Bars())
        f.graphique << TChart::MarkText(b.Value, Form1->BarSeries2->ValueFormat());
    for (const TBar &b : Form1->BarSeries2->Bars())
        f.graphique << b.Label;
    return f;
}

// The same read from a printed page: each field's printed text (a long value is cut to its
// box) and the chart's texts.
Fiche FicheImprimee(const QString &pdf)
{
    struct Boite {
        double gauche, haut, droite;
    };
    constexpr Boite kBoites[] = {{124.30, 52.07, 177.48}, {124.30, 58.42, 177.48}, {124.30, 64.77, 177.48},
                                 {124.30, 77.47, 177.48}, {132.77, 85.94, 158.43}, {139.12, 92.29, 169.02}, {149.70, 98.64, 169.01},
                                 {147.58, 196.00, 169.01}, {147.58, 202.35, 169.01}, {147.58, 208.70, 169.01},
                                 {147.58, 215.05, 169.01}, {147.58, 221.40, 169.01}, {147.58, 227.75, 169.01}};
    const QList<MotPdf> mots = MotsPdf(pdf);
    Fiche f;
    for (const Boite &b : kBoites)
        f.champs << TexteDansBoite(mots, b.gauche, b.haut, b.droite);
    f.graphique = TextesDuGraphique(mots);
    return f;
}

// Why the printed page is not the window's page `attendue`; empty when it is.
QString Ecart(const Fiche &attendue, const Fiche &imprimee)
{
    QStringList ecarts;
    for (qsizetype i = 0; i < attendue.champs.size(); ++i) {
        const QString &a = attendue.champs.at(i), &p = imprimee.champs.value(i);
        // A value wider than its box prints its leading characters.
        if (p.isEmpty() != a.isEmpty() || !a.startsWith(p) || (p.size() < 6 && p != a))
            ecarts << QStringLiteral("field %1: printed \"%2\", the window had \"%3\"").arg(i).arg(p, a);
    }
    // Reading order follows the bars' heights: the texts are compared as a set.
    QStringList imprimes = imprimee.graphique, attendus = attendue.graphique;
    imprimes.sort();
    attendus.sort();
    if (imprimes != attendus)
        ecarts << QStringLiteral("chart: printed [%1], the window had [%2]")
                      .arg(imprimee.graphique.join(u' '), attendue.graphique.join(u' '));
    return ecarts.join(QStringLiteral("; "));
}

qint64 Millisecondes(Horloge::duration d)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

// The total the program has sent through the relay so far.
qint64 OctetsEnvoyes(const ProxyOctets &proxy)
{
    qint64 total = 0;
    for (const ProxyOctets::Connexion &c : proxy.connexions())
        total += c.envoyes;
    return total;
}

} // namespace

Q_DECLARE_METATYPE(ProxyOctets::Action)

class tst_ImpressionPannes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void pageDeLaReponse_data();
    void pageDeLaReponse();
    void serveurTueApresLEnvoi_data();
    void serveurTueApresLEnvoi();
    void pageAccepteeJamaisDiteNonImprimee_data();
    void pageAccepteeJamaisDiteNonImprimee();
    void formulesOuvertesPendantLAttente();

private:
    bool demarrerProxy(const ProxyOctets::Reglages &reglages);
    void valeursDeDepart();

    CupsPrive m_cups;
    ProxyOctets m_proxy;
    // The program's bytes on its busiest connection up to the end of the page's upload, when the
    // server begins to answer it: measured on a healthy print through the relay.
    qint64 m_finDEnvoi = 0;
};

void tst_ImpressionPannes::initTestCase()
{
    CreerLesFiches();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));

    // A healthy print through the relay: it reaches the queue, and where the upload ends is read.
    QVERIFY(m_cups.demarrer(CupsPrive::Etat::FileParDefaut));
    QVERIFY(demarrerProxy({}));
    valeursDeDepart();
    Guetteur guetteur;
    QTest::mouseClick(Form1->XiButton1, Qt::LeftButton);
    QVERIFY(!m_cups.attendreTravail(kDelaiTravailMs).isEmpty());
    QVERIFY(guetteur.attendreFinDImpression(kDelaiTravailMs));
    QVERIFY2(guetteur.messages.isEmpty(), qPrintable(guetteur.messages.value(0).texte));
    for (const ProxyOctets::Connexion &c : m_proxy.connexions()) {
        QStringList bornes;
        for (const qint64 b : c.envoyesAvantReponse)
            bornes << QString::number(b);
        qInfo("connection: %lld bytes sent, %lld received, answers after %s", c.envoyes, c.recus,
              qPrintable(bornes.join(u',')));
    }
    m_finDEnvoi = m_proxy.finDeLaPlusLongueRequete();
    QVERIFY2(m_finDEnvoi > 0, "no upload of a page seen through the relay");
    m_proxy.arreter();
    m_cups.arreter();
}

void tst_ImpressionPannes::cleanupTestCase()
{
    DetruireLesFiches();
}

void tst_ImpressionPannes::init()
{
    QVERIFY(m_cups.demarrer(CupsPrive::Etat::FileParDefaut));
    valeursDeDepart();
}

void tst_ImpressionPannes::cleanup()
{
    // A test that failed early may leave a print under way: its boxes are answered and its end
    // waited for here, so that the next test starts with none.
    Guetteur guetteur;
    QVERIFY(guetteur.attendreFinDImpression(kDelaiTravailMs));
    m_proxy.arreter();
    m_cups.arreter();
}

bool tst_ImpressionPannes::demarrerProxy(const ProxyOctets::Reglages &reglages)
{
    if (!m_proxy.demarrer(m_cups.dossier() + QStringLiteral("/relais.sock"), m_cups.prise(), m_cups.pidServeur(),
                          reglages))
        return false;
    m_proxy.pointerLesClients();
    return true;
}

void tst_ImpressionPannes::valeursDeDepart()
{
    Form1->EditNOM->setText(QStringLiteral("MARTIN"));
    Form1->EditPRENOM->setText(QStringLiteral("Élise"));
    Form1->EditNAISSANCE->setText(QStringLiteral("03/07/1958"));
    Form1->COMBOSEX->setItemIndex(0);
    Form1->EDITFREQUENCE->setText(QStringLiteral("65"));
    Form1->EDITMAXIMAL->setText(QStringLiteral("400"));
    Form1->XiButton5Click();
}

void tst_ImpressionPannes::pageDeLaReponse_data()
{
    QTest::addColumn<int>("geste");
    QTest::newRow("Annuler") << 0;
    QTest::newRow("Valider with other inputs") << 1;
    QTest::newRow("a change of sex, after a new heart rate was typed") << 2;
}

void tst_ImpressionPannes::pageDeLaReponse()
{
    QFETCH(int, geste);
    // A slow look-up: the window takes input for a while after "&Oui".
    QVERIFY(demarrerProxy({.retardMs = 50}));
    const Fiche aLaReponse = FicheAffichee();
    qint64 envoyesAuGeste = -1;
    Guetteur guetteur([&] {
        envoyesAuGeste = OctetsEnvoyes(m_proxy);
        switch (geste) {
        case 0:
            QTest::mouseClick(Form1->XiButton2, Qt::LeftButton);
            break;
        case 1:
            Form1->EDITFREQUENCE->setText(QStringLiteral("80"));
            Form1->EDITMAXIMAL->setText(QStringLiteral("450"));
            QTest::mouseClick(Form1->XiButton5, Qt::LeftButton);
            break;
        case 2:
            Form1->EDITFREQUENCE->setText(QStringLiteral("80"));
            Form1->COMBOSEX->setFocus();
            QTest::keyClick(Form1->COMBOSEX, Qt::Key_Down); // "Féminin", and Valider with it
            break;
        }
    });
    QTest::mouseClick(Form1->XiButton1, Qt::LeftButton);
    const QString pdf = m_cups.attendreTravail(kDelaiTravailMs);
    QVERIFY(guetteur.attendreFinDImpression(kDelaiTravailMs));

    // The action ran while the print was under way, before the page went to the server, and
    // changed what the window shows.
    QVERIFY(envoyesAuGeste >= 0);
    QVERIFY2(envoyesAuGeste < m_finDEnvoi / 2, qPrintable(QString::number(envoyesAuGeste)));
    QVERIFY(!Ecart(aLaReponse, FicheAffichee()).isEmpty());

    QVERIFY2(guetteur.messages.isEmpty(), qPrintable(guetteur.messages.value(0).texte));
    QVERIFY(!pdf.isEmpty());
    const QString ecart = Ecart(aLaReponse, FicheImprimee(pdf));
    QVERIFY2(ecart.isEmpty(), qPrintable(ecart));
}

void tst_ImpressionPannes::serveurTueApresLEnvoi_data()
{
    // The share of the page's upload that reaches the server's socket before it dies.
    QTest::addColumn<double>("partEnvoyee");
    // The whole page, and the server dies before it answers: ten times, the outcome depends on
    // where each side stands when it dies.
    for (int i = 1; i <= 10; ++i)
        QTest::addRow("after the whole upload, run %d", i) << 1.0;
    QTest::newRow("in the middle of the upload") << 0.33;
}

void tst_ImpressionPannes::serveurTueApresLEnvoi()
{
    QFETCH(double, partEnvoyee);
    // The last bytes of the upload are a chunk's end: a few short of them, the page is all there.
    const qint64 seuil = partEnvoyee < 1 ? qint64(m_finDEnvoi * partEnvoyee) : m_finDEnvoi - 16;
    QVERIFY(demarrerProxy({.seuilOctets = seuil, .action = ProxyOctets::Action::TuerServeur}));
    Guetteur guetteur;
    QTest::mouseClick(Form1->XiButton1, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_proxy.instantAction().has_value(), kDelaiTravailMs);
    const Horloge::time_point tue = *m_proxy.instantAction();
    // A late message is still waited for a while, so that its delay is reported.
    QTRY_VERIFY_WITH_TIMEOUT(!guetteur.messages.isEmpty()
                                 || Horloge::now() - tue > std::chrono::milliseconds(kDelaiMessageMs + 1000),
                             2 * kDelaiMessageMs + 1000);
    QVERIFY2(!guetteur.messages.isEmpty(), "no message after the server was killed");
    const Message &message = guetteur.messages.first();
    const qint64 delai = Millisecondes(message.vu - tue);
    qInfo("message %lld ms after the kill", delai);
    QCOMPARE(message.texte, QStringLiteral("Le serveur d'impression s'est arrêté pendant l'impression\u202F: le rapport "
                                           "n'a pas été imprimé.")
                                + kOffre);
    QVERIFY2(delai < kDelaiMessageMs, qPrintable(QString::number(delai)));
    QVERIFY(guetteur.attendreFinDImpression(kDelaiTravailMs));
    QCOMPARE(guetteur.messages.size(), 1);
}

void tst_ImpressionPannes::pageAccepteeJamaisDiteNonImprimee_data()
{
    QTest::addColumn<int>("retardMs");
    QTest::addColumn<ProxyOctets::Action>("action");
    // Each chunk the server writes is held 0.15 s, after the previous one has passed: an answer in two
    // chunks comes 0.3 s late.
    QTest::newRow("every answer 0.15 s late, chunk by chunk") << 150 << ProxyOctets::Action::Aucune;
    QTest::newRow("server frozen at the end of the upload, resumed after the deadline")
        << 0 << ProxyOctets::Action::FigerServeur;
    QTest::newRow("connection held at the end of the upload, released after the deadline")
        << 0 << ProxyOctets::Action::FigerRelais;
}

void tst_ImpressionPannes::pageAccepteeJamaisDiteNonImprimee()
{
    QFETCH(int, retardMs);
    QFETCH(ProxyOctets::Action, action);
    const bool fige = action != ProxyOctets::Action::Aucune;
    ProxyOctets::Reglages reglages{.retardMs = retardMs};
    if (fige)
        reglages = {.seuilOctets = m_finDEnvoi - 16, .action = action, .repriseApresMs = 3000};
    QVERIFY(demarrerProxy(reglages));
    Guetteur guetteur;
    QTest::mouseClick(Form1->XiButton1, Qt::LeftButton);
    if (fige) {
        // The server is asked nothing while it may be frozen: the fixture's own questions would wait too.
        QTRY_VERIFY_WITH_TIMEOUT(m_proxy.instantReprise().has_value(), kDelaiTravailMs);
    }
    const QString pdf = m_cups.attendreTravail(kDelaiTravailMs);
    QVERIFY(guetteur.attendreFinDImpression(kDelaiTravailMs));

    for (const Message &m : std::as_const(guetteur.messages)) {
        QVERIFY2(!m.texte.contains(kNonImprime), qPrintable(m.texte));
        // The fate unknown at the deadline: said so, with the queue to look at, and the PDF offered.
        QVERIFY2(m.texte.startsWith(QStringLiteral("Le serveur d'impression ne répond plus\u202F: on ne sait pas si le "
                                                   "rapport a été imprimé. Vérifiez la file d'attente de "
                                                   "l'imprimante Korvelin_PDF avant de l'imprimer à nouveau"))
                     && m.texte.endsWith(kOffre),
                 qPrintable(m.texte));
    }
    if (!fige)
        QVERIFY2(guetteur.messages.isEmpty(), qPrintable(guetteur.messages.value(0).texte));
    // The page the server took prints: nothing cancels it once it may be printing.
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(PagesPdf(pdf), 1);
}

void tst_ImpressionPannes::formulesOuvertesPendantLAttente()
{
    QVERIFY(demarrerProxy({.retardReponseMs = 400}));
    qint64 envoyesALOuverture = -1;
    bool ouverteJusquALaFermeture = false;
    Guetteur guetteur([&] {
        envoyesALOuverture = OctetsEnvoyes(m_proxy);
        QTimer::singleShot(2000, FormuleForm, [&] {
            ouverteJusquALaFermeture = FormuleForm->isVisible();
            Support::ClicDroit(FormuleForm); // closes it
        });
        QTest::mouseClick(Form1->XiButton6, Qt::LeftButton);
    });
    QTest::mouseClick(Form1->XiButton1, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(ouverteJusquALaFermeture, kDelaiTravailMs);
    const QString pdf = m_cups.attendreTravail(kDelaiTravailMs);
    QVERIFY(guetteur.attendreFinDImpression(kDelaiTravailMs));

    QVERIFY2(envoyesALOuverture >= 0 && envoyesALOuverture < m_finDEnvoi / 2,
             qPrintable(QString::number(envoyesALOuverture)));
    QVERIFY(!FormuleForm->isVisible());
    QVERIFY2(guetteur.messages.isEmpty(), qPrintable(guetteur.messages.value(0).texte));
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(PagesPdf(pdf), 1);
}

int main(int argc, char *argv[])
{
    Support::ReglagesRegionauxFrancais();
    TApplication application(argc, argv);
    tst_ImpressionPannes test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_impressionpannes.moc"
