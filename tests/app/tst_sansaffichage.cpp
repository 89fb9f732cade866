// The real program started where no display can be opened: a French message that says so
// and how to run it under a virtual X server, and exit code 1, not Qt's English abort.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kDelaiMs = 30000; // it gives up in well under a second; a loaded machine is slower

// A display number with no X server behind it.
QString AffichageMort()
{
    for (int n = 4242;; ++n) {
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))
            && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return QStringLiteral(":%1").arg(n);
    }
}

} // namespace

class tst_SansAffichage : public QObject
{
    Q_OBJECT
private slots:
    void messageEtCode_data();
    void messageEtCode();
};

void tst_SansAffichage::messageEtCode_data()
{
    QTest::addColumn<QStringList>("variables"); // NAME=value, set on top of a display-free environment
    QTest::addColumn<QString>("raison");
    QTest::newRow("DISPLAY unset") << QStringList{} << "la variable DISPLAY n'est pas définie";
    const QString mort = AffichageMort();
    QTest::newRow("DISPLAY names a dead server")
        << QStringList{QStringLiteral("DISPLAY=") + mort}
        << QStringLiteral("DISPLAY vaut «\u202F%1\u202F» et ce serveur ne répond pas").arg(mort);
    QTest::newRow("xcb asked for, DISPLAY unset") << QStringList{"QT_QPA_PLATFORM=xcb"}
                                                   << "la variable DISPLAY n'est pas définie";
    QTest::newRow("Wayland socket gone")
        << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=korvelin-absent"}
        << "la plateforme graphique «\u202Fwayland\u202F» n'a pas pu démarrer";
}

void tst_SansAffichage::messageEtCode()
{
    QFETCH(QStringList, variables);
    QFETCH(QString, raison);
    QTemporaryDir execution;
    QVERIFY(execution.isValid());
    QFile::setPermissions(execution.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    for (const char *nom : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_SOCKET"})
        environnement.remove(QString::fromLatin1(nom));
    environnement.insert(QStringLiteral("XDG_RUNTIME_DIR"), execution.path());
    environnement.insert(QStringLiteral("LANG"), QStringLiteral("fr_FR.UTF-8"));
    for (const QString &v : variables)
        environnement.insert(v.section(u'=', 0, 0), v.section(u'=', 1));

    QProcess programme;
    programme.setProcessEnvironment(environnement);
    programme.setStandardInputFile(QProcess::nullDevice());
    programme.start(QStringLiteral(KORVELIN_PROGRAMME), {});
    QVERIFY2(programme.waitForStarted(kDelaiMs), qPrintable(programme.errorString()));
    if (!programme.waitForFinished(kDelaiMs)) {
        programme.kill();
        programme.waitForFinished();
        QFAIL("the program kept running without a display");
    }
    const QString erreurs = QString::fromUtf8(programme.readAllStandardError());
    QCOMPARE(programme.exitStatus(), QProcess::NormalExit); // not killed by a signal (abort)
    QCOMPARE(programme.exitCode(), 1);
    QCOMPARE(erreurs,
             QStringLiteral("KORVELIN 1.0\u202F: aucun affichage n'a pu être ouvert (%1).\n"
                            "Pour lancer le programme sans écran, dans un serveur X virtuel\u202F:\n"
                            "    xvfb-run -a %2\n").arg(raison, QStringLiteral(KORVELIN_PROGRAMME)));
    QCOMPARE(programme.readAllStandardOutput(), QByteArray());
}

QTEST_APPLESS_MAIN(tst_SansAffichage)
#include "tst_sansaffichage.moc"
