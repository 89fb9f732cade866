// The real program printing on a private X desktop against a private print server, seen from
// outside with real input: Quitter during a print the server leaves hanging, and the memory
// limit (RLIMIT_AS, as `ulimit -v` sets it) at which the window runs but its print cannot
// allocate, and at which `--pdf` cannot make its page.
#include "BureauX.h"
#include "CupsPrive.h"
#include "ProxyOctets.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <optional>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

Q_DECLARE_METATYPE(ProxyOctets::Action)

namespace {

using Horloge = std::chrono::steady_clock;

const QString kTitre = QStringLiteral("KORVELIN 1.0");
// Centres of Imprimer and Quitter in the main window's client area.
constexpr QPoint kImprimer{636 + 69, 244 + 16};
constexpr QPoint kQuitter{636 + 69, 358 + 16};
constexpr int kDelaiFenetreMs = 15000;
constexpr qint64 kMo = 1024 * 1024;

// The program, started as a user starts it, under a limit of its address space if one is given.
// Once it has ended it is left unreaped until the object goes, so that its CPU times can still be
// read from /proc.
class Programme
{
public:
    ~Programme() { arreter(); }

    // Starts the program itself, under `limiteOctets` of address space (prlimit --as) if given.
    bool demarrer(const QStringList &arguments, const QString &sortie, qint64 limiteOctets = -1)
    {
        QStringList commande;
        if (limiteOctets > 0)
            commande << QStringLiteral("prlimit") << QStringLiteral("--as=%1").arg(limiteOctets)
                     << QStringLiteral("--");
        return lancer(commande << QStringLiteral(KORVELIN_PROGRAMME) << arguments, sortie);
    }

    // Starts any command in a process group of its own, killed if this test dies, with its
    // standard output and error in the file `sortie`.
    bool lancer(const QStringList &programme, const QString &sortie)
    {
        const QStringList commande = QStringList{QStringLiteral("setpriv"), QStringLiteral("--pdeathsig"),
                                                 QStringLiteral("KILL"), QStringLiteral("--")}
                                     + programme;
        QList<QByteArray> chaines;
        for (const QString &c : commande)
            chaines << QFile::encodeName(c);
        std::vector<char *> argv;
        for (QByteArray &c : chaines)
            argv.push_back(c.data());
        argv.push_back(nullptr);
        const QByteArray fichier = QFile::encodeName(sortie);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, fichier.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawnattr_t attributs;
        posix_spawnattr_init(&attributs);
        posix_spawnattr_setflags(&attributs, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributs, 0);
        const int erreur = posix_spawnp(&m_pid, argv[0], &actions, &attributs, argv.data(), environ);
        posix_spawnattr_destroy(&attributs);
        posix_spawn_file_actions_destroy(&actions);
        m_sortie = sortie;
        m_fini = false;
        if (erreur != 0) {
            m_pid = -1;
            qWarning("cannot start %s: %s", argv[0], strerror(erreur));
        }
        return m_pid > 0;
    }

    // True once the program has ended.
    bool fini()
    {
        if (m_pid <= 0 || m_fini)
            return m_fini;
        siginfo_t info{};
        if (::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == m_pid) {
            m_fini = true;
            m_code = info.si_code;
            m_statut = info.si_status;
        }
        return m_fini;
    }

    // How it ended: "exit code N" or "killed by signal N".
    QString issue() const
    {
        if (!m_fini)
            return QStringLiteral("still running");
        return m_code == CLD_EXITED ? QStringLiteral("exit code %1").arg(m_statut)
                                    : QStringLiteral("killed by signal %1").arg(m_statut);
    }
    bool sortiAvec(int code) const { return m_fini && m_code == CLD_EXITED && m_statut == code; }

    // User and system CPU time so far, in milliseconds.
    qint64 cpuMs() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_pid));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray texte = stat.readAll();
        // Fields after the command name in parentheses: state is field 3, utime 14, stime 15.
        const QList<QByteArray> champs = texte.mid(texte.lastIndexOf(')') + 2).split(' ');
        if (champs.size() < 13)
            return -1;
        return (champs[11].toLongLong() + champs[12].toLongLong()) * 1000 / ::sysconf(_SC_CLK_TCK);
    }

    // One line of /proc/PID/status in kilobytes ("VmPeak"), or -1.
    qint64 statutKo(const QByteArray &nom) const
    {
        QFile statut(QStringLiteral("/proc/%1/status").arg(m_pid));
        if (!statut.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &ligne : statut.readAll().split('\n'))
            if (ligne.startsWith(nom + ':'))
                return ligne.mid(nom.size() + 1).trimmed().split(' ').value(0).toLongLong();
        return -1;
    }

    QString sortie() const
    {
        QFile f(m_sortie);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    void arreter()
    {
        if (m_pid <= 0)
            return;
        // The whole group: what the command started goes with it.
        ::kill(-m_pid, SIGTERM);
        QDeadlineTimer fin(5000);
        while (!fini() && !fin.hasExpired())
            QTest::qWait(5);
        ::kill(-m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    bool m_fini = false;
    int m_code = 0;
    int m_statut = 0;
    QString m_sortie;
};

// Waits for the program's main window; its client area on the screen, or an empty rect when the
// program ended first or no window came.
QRect AttendreFenetre(Programme &programme)
{
    QDeadlineTimer fin(kDelaiFenetreMs);
    while (!fin.hasExpired() && !programme.fini()) {
        const QList<unsigned long> fenetres = BureauX::fenetres(kTitre);
        if (fenetres.size() == 1 && !BureauX::margesDuCadre(fenetres.first()).isEmpty())
            return BureauX::cadreAbsolu(fenetres.first());
        QTest::qWait(20);
    }
    return {};
}

bool AttendreQuestion(Programme &programme)
{
    QDeadlineTimer fin(kDelaiFenetreMs);
    while (!fin.hasExpired() && !programme.fini()) {
        if (BureauX::fenetres(QStringLiteral("Confirmation")).size() == 1)
            return true;
        QTest::qWait(10);
    }
    return false;
}

// The text of the message box the program shows, as a screen reader reads it: its labels, one
// a line.
QString TexteDeLaBoite()
{
    QProcess lecteur;
    lecteur.start(QStringLiteral(KORVELIN_PYTHON), {QStringLiteral(KORVELIN_TEXTE_DES_BOITES), QStringLiteral("5")});
    if (!lecteur.waitForFinished(15000))
        lecteur.kill();
    return QString::fromUtf8(lecteur.readAllStandardOutput() + lecteur.readAllStandardError());
}

// A private D-Bus session with its own accessibility bus (AT-SPI), which the program joins and
// through which its boxes are read.
class BusAccessibilite
{
public:
    bool demarrer(const QString &dossier)
    {
        const QString adresse = QStringLiteral("unix:path=%1/bus").arg(dossier);
        if (!m_session.lancer({QStringLiteral("dbus-daemon"), QStringLiteral("--session"), QStringLiteral("--nofork"),
                               QStringLiteral("--nopidfile"), QStringLiteral("--address=") + adresse},
                              dossier + QStringLiteral("/dbus.txt")))
            return false;
        qputenv("DBUS_SESSION_BUS_ADDRESS", adresse.toUtf8());
        if (!attendre({QStringLiteral("org.freedesktop.DBus.ListNames")}))
            return false;
        if (!m_accessibilite.lancer({QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                                     QStringLiteral("--launch-immediately")},
                                    dossier + QStringLiteral("/atspi.txt")))
            return false;
        return attendre({QStringLiteral("org.freedesktop.DBus.NameHasOwner"), QStringLiteral("string:org.a11y.Bus")},
                        QStringLiteral("boolean true"));
    }

private:
    static bool attendre(const QStringList &appel, const QString &reponse = {})
    {
        QDeadlineTimer fin(kDelaiFenetreMs);
        while (!fin.hasExpired()) {
            QProcess p;
            p.start(QStringLiteral("dbus-send"), QStringList{QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                                            QStringLiteral("--dest=org.freedesktop.DBus"),
                                                            QStringLiteral("/org/freedesktop/DBus")}
                                                     + appel);
            if (p.waitForFinished(5000) && p.exitCode() == 0 && QString::fromUtf8(p.readAllStandardOutput()).contains(reponse))
                return true;
            QTest::qWait(20);
        }
        qWarning("the D-Bus session or its accessibility bus did not start");
        return false;
    }

    Programme m_session;
    Programme m_accessibilite;
};

// Environment of the program: French settings, and only the private print server to reach.
void ReglerEnvironnement()
{
    for (const char *variable : {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LANGUAGE"})
        qunsetenv(variable);
    qputenv("LANG", "fr_FR.UTF-8");
}

// What "&Oui" to Imprimer led to under a memory limit.
struct Essai
{
    enum Issue { FenetreAbsente, Mort, Message, Imprime } issue = FenetreAbsente;
    QString detail; // how the program ended, or the box's text
    qint64 limite = 0;
};

} // namespace

class tst_BureauImpression : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void serveurAbsentDitLeMessage();

    void quitterPendantUneImpressionBloquee_data();
    void quitterPendantUneImpressionBloquee();
    void memoireInsuffisanteALImpression();
    void memoireInsuffisantePourLePdf();

private:
    Essai essayer(qint64 limite);

    QTemporaryDir m_dossier;
    BusAccessibilite m_bus;
    CupsPrive m_cups;
    ProxyOctets m_proxy;
    qint64 m_finDEnvoi = 0; // where the page's upload ends in the program's bytes
};

void tst_BureauImpression::initTestCase()
{
    QVERIFY(m_dossier.isValid());
    ReglerEnvironnement();
    QVERIFY(m_bus.demarrer(m_dossier.path()));

    // A healthy print of the real program through the relay: where its upload ends.
    QVERIFY(m_cups.demarrer(CupsPrive::Etat::FileParDefaut));
    QVERIFY(m_proxy.demarrer(m_cups.dossier() + QStringLiteral("/relais.sock"), m_cups.prise(), m_cups.pidServeur(), {}));
    m_proxy.pointerLesClients();
    Programme programme;
    QVERIFY(programme.demarrer({}, m_dossier.filePath(QStringLiteral("etalon.txt"))));
    const QRect client = AttendreFenetre(programme);
    QVERIFY2(!client.isEmpty(), qPrintable(programme.issue() + u' ' + programme.sortie()));
    QVERIFY(BureauX::cliquer(client.topLeft() + kImprimer));
    QVERIFY(AttendreQuestion(programme));
    QVERIFY(BureauX::taper(QStringLiteral("Return")));
    QVERIFY(!m_cups.attendreTravail(kDelaiFenetreMs).isEmpty());
    m_finDEnvoi = m_proxy.finDeLaPlusLongueRequete();
    QVERIFY2(m_finDEnvoi > 0, "no upload of a page seen through the relay");
}

void tst_BureauImpression::cleanup()
{
    m_proxy.arreter();
    m_cups.arreter();
}

// The box's text read from the real program, as the memory test reads it.
void tst_BureauImpression::serveurAbsentDitLeMessage()
{
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    const auto sansLecteur = qScopeGuard([] { qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"); });
    QVERIFY(m_cups.demarrer(CupsPrive::Etat::SansServeur));
    Programme programme;
    QVERIFY(programme.demarrer({}, m_dossier.filePath(QStringLiteral("absent.txt"))));
    const QRect client = AttendreFenetre(programme);
    QVERIFY(!client.isEmpty());
    QVERIFY(BureauX::cliquer(client.topLeft() + kImprimer));
    QVERIFY(AttendreQuestion(programme));
    QVERIFY(BureauX::taper(QStringLiteral("Return")));
    QTRY_VERIFY_WITH_TIMEOUT(BureauX::fenetres(kTitre).size() == 2, kDelaiFenetreMs);
    const QString texte = TexteDeLaBoite();
    QVERIFY2(texte.contains(QStringLiteral("Le serveur d'impression n'est pas en marche\u202F: le rapport n'a pas été "
                                           "imprimé.\n\nEnregistrer le rapport au format PDF\u202F?")),
             qPrintable(texte));
    QVERIFY(BureauX::taper(QStringLiteral("Escape")));
    QTRY_VERIFY_WITH_TIMEOUT(BureauX::fenetres(kTitre).size() == 1, kDelaiFenetreMs);
    QVERIFY(!programme.fini());
}

void tst_BureauImpression::quitterPendantUneImpressionBloquee_data()
{
    QTest::addColumn<int>("gel"); // 0: no print; 1: the server frozen at the first request; 2: at the upload's end
    QTest::newRow("no print under way") << 0;
    QTest::newRow("server frozen at the first request") << 1;
    QTest::newRow("server frozen at the end of the upload") << 2;
}

void tst_BureauImpression::quitterPendantUneImpressionBloquee()
{
    QFETCH(int, gel);
    m_proxy.arreter();
    m_cups.arreter();
    QVERIFY(m_cups.demarrer(CupsPrive::Etat::FileParDefaut));
    QVERIFY(m_proxy.demarrer(m_cups.dossier() + QStringLiteral("/relais.sock"), m_cups.prise(), m_cups.pidServeur(),
                             {.seuilOctets = gel == 2 ? m_finDEnvoi - 16 : 1,
                              .action = ProxyOctets::Action::FigerServeur}));
    m_proxy.pointerLesClients();

    Programme programme;
    QVERIFY(programme.demarrer({}, m_dossier.filePath(QStringLiteral("quitter.txt"))));
    const QRect client = AttendreFenetre(programme);
    QVERIFY2(!client.isEmpty(), qPrintable(programme.issue() + u' ' + programme.sortie()));
    if (gel > 0) {
        QVERIFY(BureauX::cliquer(client.topLeft() + kImprimer));
        QVERIFY(AttendreQuestion(programme));
        QVERIFY(BureauX::taper(QStringLiteral("Return")));
        QTRY_VERIFY_WITH_TIMEOUT(m_proxy.instantAction().has_value(), kDelaiFenetreMs);
        QTRY_VERIFY_WITH_TIMEOUT(BureauX::fenetres(QStringLiteral("Confirmation")).isEmpty(), kDelaiFenetreMs);
    }

    // Quitter, and "&Oui" to its question, while the print waits for the frozen server.
    QVERIFY(BureauX::cliquer(client.topLeft() + kQuitter));
    QVERIFY2(AttendreQuestion(programme), qPrintable(programme.issue()));
    const qint64 cpuAvant = programme.cpuMs();
    const Horloge::time_point oui = Horloge::now();
    QVERIFY(BureauX::taper(QStringLiteral("Return")));
    QTRY_VERIFY_WITH_TIMEOUT(programme.fini(), 10000);
    const qint64 duree = std::chrono::duration_cast<std::chrono::milliseconds>(Horloge::now() - oui).count();
    const qint64 cpu = programme.cpuMs() - cpuAvant;
    qInfo("ended %lld ms after \"&Oui\", %lld ms of CPU meanwhile (%s)", duree, cpu, qPrintable(programme.issue()));
    QVERIFY2(programme.sortiAvec(0), qPrintable(programme.issue() + u' ' + programme.sortie()));
    QVERIFY2(duree < 500, qPrintable(QStringLiteral("%1 ms").arg(duree)));
    QVERIFY2(cpu < 100, qPrintable(QStringLiteral("%1 ms of CPU").arg(cpu)));
}

Essai tst_BureauImpression::essayer(qint64 limite)
{
    Essai essai;
    essai.limite = limite;
    Programme programme;
    if (!programme.demarrer({}, m_dossier.filePath(QStringLiteral("memoire.txt")), limite))
        return essai;
    const QRect client = AttendreFenetre(programme);
    if (client.isEmpty() || !BureauX::cliquer(client.topLeft() + kImprimer) || !AttendreQuestion(programme)) {
        essai.detail = programme.issue();
        return essai;
    }
    const int avant = m_cups.nombreTravaux();
    BureauX::taper(QStringLiteral("Return"));
    QDeadlineTimer fin(kDelaiFenetreMs);
    while (!fin.hasExpired()) {
        if (programme.fini()) {
            essai.issue = Essai::Mort;
            essai.detail = programme.issue() + u' ' + programme.sortie().right(300);
            return essai;
        }
        if (BureauX::fenetres(kTitre).size() > 1) {
            essai.issue = Essai::Message;
            essai.detail = TexteDeLaBoite();
            // The program goes on once the box is answered.
            BureauX::taper(QStringLiteral("Escape"));
            QDeadlineTimer ferme(kDelaiFenetreMs);
            while (!ferme.hasExpired() && !programme.fini() && BureauX::fenetres(kTitre).size() > 1)
                QTest::qWait(20);
            if (programme.fini() || BureauX::fenetres(kTitre).size() != 1) {
                essai.issue = Essai::Mort;
                essai.detail += programme.fini() ? u' ' + programme.issue() : QStringLiteral(" (the box stayed open)");
            }
            return essai;
        }
        if (m_cups.nombreTravaux() > avant && m_cups.etatDernierTravail() == QLatin1String("completed")) {
            essai.issue = Essai::Imprime;
            return essai;
        }
        QTest::qWait(20);
    }
    essai.issue = Essai::Mort;
    essai.detail = QStringLiteral("neither a page nor a box nor an end");
    return essai;
}

void tst_BureauImpression::memoireInsuffisanteALImpression()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer maps terabytes of address space for its shadow memory: no RLIMIT_AS lets this build start");
#endif
    // Every run joins the accessibility bus, through which the box is read.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    const auto sansLecteur = qScopeGuard([] { qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"); });
    QVERIFY(m_cups.demarrer(CupsPrive::Etat::FileParDefaut));
    // The address space the window needs, from a run without a limit.
    qint64 peakKo = -1;
    {
        Programme programme;
        QVERIFY(programme.demarrer({}, m_dossier.filePath(QStringLiteral("memoire.txt"))));
        QVERIFY(!AttendreFenetre(programme).isEmpty());
        QTest::qWait(300);
        peakKo = programme.statutKo("VmPeak");
    }
    QVERIFY(peakKo > 0);

    // Limits between "no window" and "the page prints", halved until one where the window runs
    // and its print fails.
    qint64 bas = peakKo * 1024 / 2, haut = peakKo * 1024 * 3;
    std::optional<Essai> echec;
    QStringList essais;
    while (haut - bas > kMo && !echec) {
        const Essai e = essayer((bas + haut) / 2);
        essais << QStringLiteral("%1 MB: %2 %3").arg(e.limite / kMo).arg(int(e.issue)).arg(e.detail.left(80));
        if (e.issue == Essai::FenetreAbsente)
            bas = e.limite;
        else if (e.issue == Essai::Imprime)
            haut = e.limite;
        else
            echec = e;
    }
    qInfo("VmPeak with the window %lld kB; %s", peakKo, qPrintable(essais.join(QStringLiteral("; "))));
    QVERIFY2(echec, "no limit at which the window runs and its print fails");
    QVERIFY2(echec->issue == Essai::Message, qPrintable(QStringLiteral("at %1 MB: %2").arg(echec->limite / kMo).arg(echec->detail)));
    QVERIFY2(echec->detail.contains(QStringLiteral("Mémoire insuffisante\u202F: le rapport n'a pas été imprimé")),
             qPrintable(echec->detail));
}

void tst_BureauImpression::memoireInsuffisantePourLePdf()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer maps terabytes of address space for its shadow memory: no RLIMIT_AS lets this build start");
#endif
    const QString pdf = m_dossier.filePath(QStringLiteral("rapport.pdf"));
    const QDir dossier(m_dossier.path());
    const QStringList pages{QStringLiteral("rapport.pdf*")}; // the page, or a part of it beside
    const auto ecrire = [&](qint64 limite, Programme &programme) {
        for (const QString &f : dossier.entryList(pages, QDir::Files | QDir::Hidden))
            QFile::remove(dossier.filePath(f));
        if (!programme.demarrer({QStringLiteral("--pdf"), pdf}, m_dossier.filePath(QStringLiteral("pdf.txt")), limite))
            return false;
        QDeadlineTimer fin(30000);
        while (!programme.fini() && !fin.hasExpired())
            QTest::qWait(5);
        return programme.fini();
    };
    // The lowest limit under which the page is written, to a megabyte: just under it the page
    // itself, the run's largest need, fails.
    qint64 bas = 0, haut = 2048 * kMo;
    {
        Programme programme;
        QVERIFY(ecrire(-1, programme));
        QVERIFY2(programme.sortiAvec(0), qPrintable(programme.issue() + u' ' + programme.sortie()));
    }
    QString echec, message;
    QStringList ecrits;
    int code = -1;
    while (haut - bas > kMo) {
        const qint64 milieu = (bas + haut) / 2;
        Programme programme;
        QVERIFY(ecrire(milieu, programme));
        if (programme.sortiAvec(0)) {
            haut = milieu;
        } else {
            bas = milieu;
            message = programme.sortie().trimmed();
            echec = programme.issue() + QStringLiteral(": ") + message;
            ecrits = dossier.entryList(pages, QDir::Files | QDir::Hidden);
            code = programme.sortiAvec(1) ? 1 : -1;
        }
    }
    qInfo("the page is written from %lld MB on; at %lld MB: %s", haut / kMo, bas / kMo, qPrintable(echec));
    QVERIFY2(code == 1, qPrintable(echec));
    QVERIFY2(!message.isEmpty(), "no message");
    QVERIFY2(!message.contains(QLatin1String("terminate called")), qPrintable(message));
    QCOMPARE(ecrits, QStringList()); // whole or not at all
}

KORVELIN_BUREAU_MAIN(QApplication, tst_BureauImpression)
#include "tst_bureauimpression.moc"
