// The program itself, started as a user starts it, on a real X desktop: what the window
// manager and the X server see of its windows, checked from outside only, with real input.
#include "BureauX.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

namespace {

QString Texte(unsigned long fenetre, const QString &propriete)
{
    QString t = BureauX::propriete(fenetre, propriete);
    if (t.startsWith(u'"') && t.endsWith(u'"'))
        t = t.mid(1, t.size() - 2);
    return t;
}

} // namespace

class tst_BureauProgramme : public QObject
{
    Q_OBJECT
private slots:
    void fenetresVuesDuDehors();
};

void tst_BureauProgramme::fenetresVuesDuDehors()
{
    QProcess programme;
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    environnement.remove(QStringLiteral("LC_ALL"));
    environnement.insert(QStringLiteral("LANG"), QStringLiteral("fr_FR.UTF-8"));
    programme.setProcessEnvironment(environnement);
    programme.start(QStringLiteral(KORVELIN_PROGRAMME), {});
    QVERIFY(programme.waitForStarted());
    const auto arret = qScopeGuard([&programme] {
        if (programme.state() != QProcess::NotRunning) {
            programme.kill();
            programme.waitForFinished(5000);
        }
    });

    // The task bar's entry: one window, named by the application title alone.
    QList<unsigned long> principale;
    QTRY_COMPARE_WITH_TIMEOUT((principale = BureauX::fenetres(QStringLiteral("KORVELIN 1.0"))).size(), 1, 15000);
    const unsigned long fenetre = principale.first();
    QCOMPARE(Texte(fenetre, QStringLiteral("WM_NAME")), QStringLiteral("KORVELIN 1.0"));

    // A border, the same on all four sides, around the 792 x 566 client area, centred.
    QList<int> marges;
    QTRY_VERIFY_WITH_TIMEOUT(!(marges = BureauX::margesDuCadre(fenetre)).isEmpty(), 5000);
    QVERIFY2(marges[0] > 0, "the window manager draws no border");
    QCOMPARE(marges, QList<int>(4, marges[0]));
    const QRect client = BureauX::cadreAbsolu(fenetre);
    QCOMPARE(client.size(), QSize(792, 566));
    QString ecart = BureauX::ecartAuCentre(BureauX::cadreExterieur(fenetre));
    QVERIFY2(ecart.isEmpty(), qPrintable(ecart));

    // A right-click on the sex field (312, 207, 105 x 19) asks the quit question, centred, captioned.
    QVERIFY(BureauX::cliquer(client.topLeft() + QPoint(312 + 40, 207 + 9), 3));
    QList<unsigned long> question;
    QTRY_COMPARE_WITH_TIMEOUT((question = BureauX::fenetres(QStringLiteral("Confirmation"))).size(), 1, 5000);
    QRect cadreQuestion;
    QTRY_VERIFY_WITH_TIMEOUT(!(cadreQuestion = BureauX::cadreExterieur(question.first())).isEmpty(), 5000);
    ecart = BureauX::ecartAuCentre(cadreQuestion);
    QVERIFY2(ecart.isEmpty(), qPrintable(ecart));
    QVERIFY(BureauX::taper(QStringLiteral("Escape"))); // "&Non"
    QTRY_VERIFY_WITH_TIMEOUT(BureauX::fenetres(QStringLiteral("Confirmation")).isEmpty(), 5000);
    QCOMPARE(programme.state(), QProcess::Running);

    // A right-click on the background and "&Oui" end the program.
    QVERIFY(BureauX::cliquer(client.topLeft() + QPoint(150, 480), 3));
    QTRY_COMPARE_WITH_TIMEOUT(BureauX::fenetres(QStringLiteral("Confirmation")).size(), 1, 5000);
    QVERIFY(BureauX::taper(QStringLiteral("Return")));
    QVERIFY(programme.waitForFinished(10000));
    QCOMPARE(programme.exitStatus(), QProcess::NormalExit);
    QCOMPARE(programme.exitCode(), 0);
}

KORVELIN_BUREAU_MAIN(QApplication, tst_BureauProgramme)
#include "tst_bureauprogramme.moc"
