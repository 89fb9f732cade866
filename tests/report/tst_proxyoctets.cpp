// Checks the byte relay fixture itself against the private print server: it passes requests and
// answers unchanged, delays answers, and runs its action (kill, freeze of the server or of
// itself) once a connection has carried the given number of bytes.
#include "CupsPrive.h"
#include "ProxyOctets.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

Q_DECLARE_METATYPE(ProxyOctets::Action)

namespace {

using Horloge = ProxyOctets::Horloge;

// Whether a connection to the Unix socket `chemin` is taken.
bool Connexion(const QString &chemin)
{
    const QByteArray c = QFile::encodeName(chemin);
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    std::copy(c.begin(), c.end(), adresse.sun_path);
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool prise = ::connect(s, reinterpret_cast<const sockaddr *>(&adresse), sizeof adresse) == 0;
    ::close(s);
    return prise;
}

qint64 Millisecondes(Horloge::duration d)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

} // namespace

class tst_ProxyOctets : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void relaie_data();
    void relaie();

private:
    CupsPrive m_cups;
    ProxyOctets m_proxy;
};

void tst_ProxyOctets::init()
{
    QVERIFY(m_cups.demarrer(CupsPrive::Etat::FileParDefaut));
}

void tst_ProxyOctets::cleanup()
{
    m_proxy.arreter();
    m_cups.arreter();
}

void tst_ProxyOctets::relaie_data()
{
    QTest::addColumn<int>("retardMs");
    QTest::addColumn<int>("retardReponseMs");
    QTest::addColumn<ProxyOctets::Action>("action");
    QTest::addColumn<int>("repriseMs"); // -1: reprendre() is called 300 ms after the action
    QTest::addColumn<bool>("repond");
    QTest::addColumn<int>("auMoinsMs"); // the request takes at least this long

    QTest::newRow("passes both ways") << 0 << 0 << ProxyOctets::Action::Aucune << 0 << true << 0;
    QTest::newRow("every chunk back 150 ms late") << 150 << 0 << ProxyOctets::Action::Aucune << 0 << true << 150;
    QTest::newRow("every answer 150 ms late") << 0 << 150 << ProxyOctets::Action::Aucune << 0 << true << 150;
    QTest::newRow("server killed: no answer") << 0 << 0 << ProxyOctets::Action::TuerServeur << 0 << false << 0;
    QTest::newRow("server frozen, going on after 300 ms") << 0 << 0 << ProxyOctets::Action::FigerServeur << 300 << true << 300;
    QTest::newRow("server frozen, resumed") << 0 << 0 << ProxyOctets::Action::FigerServeur << -1 << true << 300;
    QTest::newRow("relay frozen, going on after 300 ms") << 0 << 0 << ProxyOctets::Action::FigerRelais << 300 << true << 300;
    QTest::newRow("relay frozen, resumed") << 0 << 0 << ProxyOctets::Action::FigerRelais << -1 << true << 300;
}

void tst_ProxyOctets::relaie()
{
    QFETCH(int, retardMs);
    QFETCH(int, retardReponseMs);
    QFETCH(ProxyOctets::Action, action);
    QFETCH(int, repriseMs);
    QFETCH(bool, repond);
    QFETCH(int, auMoinsMs);

    const QString prise = m_cups.dossier() + QStringLiteral("/relais.sock");
    const qint64 pid = m_cups.pidServeur();
    QVERIFY(pid > 0);
    // The action fires on the first request's first chunk: a Get-Jobs is a few hundred bytes.
    QVERIFY(m_proxy.demarrer(prise, m_cups.prise(), pid,
                             {.retardMs = retardMs, .retardReponseMs = retardReponseMs, .seuilOctets = 1, .action = action, .repriseApresMs = repriseMs}));
    // Resumed by hand 300 ms after the action, from this thread's event loop.
    QTimer guet;
    bool repris = false;
    guet.setInterval(5);
    connect(&guet, &QTimer::timeout, this, [&] {
        if (!m_proxy.instantAction())
            return;
        guet.stop();
        QTimer::singleShot(300, this, [&] { repris = m_proxy.reprendre(); });
    });
    const bool aLaMain = action != ProxyOctets::Action::Aucune && repriseMs < 0;
    if (aLaMain)
        guet.start();

    // A Get-Jobs request through the relay, as a client of the server makes it.
    QProcess client;
    QElapsedTimer horloge;
    horloge.start();
    client.start(QStringLiteral("ipptool"),
                 {QStringLiteral("-T"), QStringLiteral("5"), QStringLiteral("-tv"),
                  QStringLiteral("ipp://%1/").arg(QString::fromLatin1(QUrl::toPercentEncoding(prise))),
                  m_cups.dossier() + QStringLiteral("/etc/get-jobs.test")});
    QTRY_VERIFY_WITH_TIMEOUT(client.state() == QProcess::NotRunning, 15000);
    const qint64 duree = horloge.elapsed();
    const QString sortie = QString::fromUtf8(client.readAllStandardOutput());
    QCOMPARE(client.exitCode() == 0, repond);
    QVERIFY2(duree >= auMoinsMs, qPrintable(QStringLiteral("%1 ms").arg(duree)));

    const QList<ProxyOctets::Connexion> connexions = m_proxy.connexions();
    QVERIFY(!connexions.isEmpty());
    if (repond) {
        QVERIFY2(sortie.contains(QLatin1String("[PASS]")), qPrintable(sortie));
        QVERIFY(connexions.first().envoyes > 0 && connexions.first().recus > 0);
        // The answer to the request began once the whole request had passed.
        QCOMPARE(connexions.first().envoyesAvantReponse.value(connexions.first().envoyesAvantReponse.size() - 1, -1),
                 connexions.first().envoyes);
    }

    if (action == ProxyOctets::Action::Aucune) {
        QVERIFY(!m_proxy.instantAction());
        return;
    }
    QVERIFY(m_proxy.instantAction());
    if (action == ProxyOctets::Action::TuerServeur) {
        // Gone, and nothing takes a connection where it was.
        QTRY_COMPARE(m_cups.pidServeur(), qint64(0));
        QVERIFY(!Connexion(prise));
        return;
    }
    QVERIFY(m_proxy.instantReprise());
    QCOMPARE(repris, aLaMain);
    const qint64 fige = Millisecondes(*m_proxy.instantReprise() - *m_proxy.instantAction());
    QVERIFY2(fige >= 300, qPrintable(QString::number(fige)));
    QVERIFY(!m_proxy.reprendre()); // nothing is frozen any more
    QVERIFY(Connexion(prise));
}

QTEST_GUILESS_MAIN(tst_ProxyOctets)
#include "tst_proxyoctets.moc"
