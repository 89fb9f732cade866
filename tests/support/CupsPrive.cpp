/*
 * Runs a private CUPS daemon in a temporary folder, so that a test can print through the real
 * client library and tools and read back the PDF and the job's attributes. demarrer() goes through
 * a fixed order: folder, client environment, configuration, daemon, then queues, because the later
 * steps depend on the socket path and on a daemon that answers. The socket path derived from
 * m_dossier ties the parts together: cupsd listens on it, CUPS_SERVER names it and the ipptool
 * queries address it. Jobs are observed by running ipptool and parsing its text. arreter() undoes
 * the whole, including the environment, and also serves as cleanup after a partial start.
 */
#include "CupsPrive.h"

#include <QTest>

#include <QDebug>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <dlfcn.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr auto kCupsd = "/usr/sbin/cupsd";
constexpr int kDelaiDemarrageMs = 10000; // it answers in about 40 ms; a loaded machine is slower
// Applied separately to the start and to the end of a command, so one call of executer() can block
// for up to twice this long.
constexpr int kDelaiCommandeMs = 30000;
constexpr int kDelaiArretMs = 5000;
// Pause between two connection attempts while the daemon starts, and between two job queries while
// a test waits for its print.
constexpr int kPasAttenteMs = 10;

// The filter that a file-backed queue needs to write the PDF it receives unchanged, and a
// full-page A4 imageable area so that what lands on the page is what the program drew.
constexpr auto kPpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "KORVPDF.PPD"
*Manufacturer: "Korvelin"
*Product: "(PDF file)"
*ModelName: "Korvelin PDF file"
*ShortNickName: "Korvelin PDF file"
*NickName: "Korvelin PDF file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter: "application/pdf 0 gziptoany"
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*ImageableArea Letter/Letter: "0 0 612 792"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/Letter: "612 792"
)ppd";

// The same printer as real ones are driven: pdftopdf applies copies, orientation, paper source
// and paper size to the PDF before it is written, with a manual feed beside the automatic one.
QByteArray PpdFiltre(bool letterSeulement)
{
    // Both variants are derived from kPpd by text replacement. The searched strings must match
    // kPpd to the character: QByteArray::replace() leaves the text as it is when nothing matches,
    // and the queue would then silently keep the unfiltered path.
    QByteArray ppd(kPpd);
    ppd.replace("*cupsFilter: \"application/pdf 0 gziptoany\"",
                "*cupsFilter: \"application/vnd.cups-pdf 0 gziptoany\"\n*cupsManualCopies: True");
    ppd.append("*OpenUI *InputSlot/Media Source: PickOne\n"
               "*OrderDependency: 20 AnySetup *InputSlot\n"
               "*DefaultInputSlot: Auto\n"
               "*InputSlot Auto/Automatic: \"\"\n"
               "*InputSlot Manual/Manual Feed: \"<</ManualFeed true>>setpagedevice\"\n"
               "*CloseUI: *InputSlot\n");
    // The lines that offer A4 all contain "A4/A4", so dropping them leaves Letter as the sole
    // size. The four defaults do not contain that text and survive, still naming A4, which is why
    // they are rewritten next.
    if (letterSeulement) {
        QList<QByteArray> lignes = ppd.split('\n');
        lignes.removeIf([](const QByteArray &l) { return l.contains("A4/A4"); });
        ppd = lignes.join('\n');
        // For example "*DefaultPageSize: A4" becomes "*DefaultPageSize: Letter"; a default that
        // names a size the PPD no longer offers would be inconsistent.
        for (const char *defaut : {"PageSize", "PageRegion", "ImageableArea", "PaperDimension"})
            ppd.replace(QByteArray("*Default") + defaut + ": A4", QByteArray("*Default") + defaut + ": Letter");
    }
    return ppd;
}

// Get-Job-Attributes of one job, all its attributes.
constexpr auto kGetJobAttributes = R"test({
    NAME "Get-Job-Attributes"
    OPERATION Get-Job-Attributes
    GROUP operation-attributes-tag
    ATTR charset attributes-charset utf-8
    ATTR naturalLanguage attributes-natural-language en
    ATTR uri printer-uri $uri
    ATTR integer job-id $job
    ATTR name requesting-user-name $user
    ATTR keyword requested-attributes all
    STATUS successful-ok
}
)test";

// Get-Jobs over every queue; "which-jobs all" so that completed jobs are listed too.
constexpr auto kGetJobs = R"test({
    NAME "Get-Jobs"
    OPERATION Get-Jobs
    GROUP operation-attributes-tag
    ATTR charset attributes-charset utf-8
    ATTR naturalLanguage attributes-natural-language en
    ATTR uri printer-uri $uri
    ATTR name requesting-user-name $user
    ATTR keyword which-jobs all
    ATTR keyword requested-attributes job-id,job-state,job-name,job-printer-uri
    STATUS successful-ok
}
)test";

// Replaces the whole file. A short write counts as a failure, so that cupsd or ipptool is not
// started on a truncated file.
bool ecrireFichier(const QString &chemin, const QByteArray &contenu)
{
    QFile f(chemin);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(contenu) != contenu.size()) {
        qWarning().noquote() << "CupsPrive: cannot write" << chemin << ":" << f.errorString();
        return false;
    }
    return true;
}

// Filters run as user lp: every folder down to the spool and the output must be traversable.
bool traversableParTous(const QString &dossier)
{
    // Climbs from the folder to the root and tests the execute bit for others at each level:
    // /tmp/a is checked as /tmp/a, then /tmp, then /. One closed level is enough to lock lp out,
    // and a level that cannot be examined counts as closed.
    QString chemin = QDir(dossier).absolutePath();
    while (true) {
        struct stat s {};
        if (::stat(QFile::encodeName(chemin).constData(), &s) != 0 || !(s.st_mode & S_IXOTH))
            return false;
        if (chemin == QLatin1String("/"))
            return true;
        chemin = QFileInfo(chemin).path();
    }
}

// libcups reads CUPS_SERVER once and keeps it; resetting makes it read the variable again
// at its next request, so that each fixture reaches its own server.
void oublierServeurCups()
{
    // RTLD_NOLOAD yields a handle only when the library is already in the process, so this helper
    // never loads CUPS by itself. The handle still takes a reference, which dlclose gives back.
    void *cups = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!cups)
        return; // not loaded yet: it will read the variable when it is
    using CupsSetServer = void (*)(const char *);
    // The function is looked up at run time, so this code needs no link to libcups. A null server
    // name drops the remembered one.
    if (auto f = reinterpret_cast<CupsSetServer>(::dlsym(cups, "cupsSetServer")))
        f(nullptr);
    ::dlclose(cups);
}

QString derniereComposante(const QString &uri)
{
    return uri.section(QLatin1Char('/'), -1);
}

// ipptool prints quotes and backslashes of a text value with a backslash before them.
QString sansEchappement(const QString &texte)
{
    // The character after a backslash is copied without being examined, so a doubled backslash
    // gives one and \" gives a plain quote. A lone backslash at the very end has nothing to escape
    // and is kept.
    QString sortie;
    sortie.reserve(texte.size());
    for (qsizetype i = 0; i < texte.size(); ++i) {
        if (texte.at(i) == QLatin1Char('\\') && i + 1 < texte.size())
            ++i;
        sortie += texte.at(i);
    }
    return sortie;
}

} // namespace

CupsPrive::CupsPrive() = default;

// A test that returns early still gets its environment back and leaves no daemon or folder behind.
CupsPrive::~CupsPrive()
{
    arreter();
}

// Empty while there is no folder. It is computed from m_dossier at each call, so m_dossier must be
// set before anything that uses the socket path and cleared only after the daemon has been dealt
// with.
QString CupsPrive::prise() const
{
    return m_dossier.isEmpty() ? QString() : m_dossier + QStringLiteral("/state/cups.sock");
}

// Joins the ends of the daemon's error log and of its captured output for a failure message. It
// must be called before arreter(), which deletes both files; a file that cannot be opened is
// skipped.
QString CupsPrive::finJournal(int lignes) const
{
    QString texte;
    for (const char *nom : {"log/error_log", "log/cupsd.out"}) {
        QFile f(m_dossier + QLatin1Char('/') + QLatin1String(nom));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QStringList toutes = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The stock MIME rules name filters that a bare print service does not ship; noise here.
        toutes.removeIf([](const QString &l) { return l.contains(QLatin1String("\" not found.")); });
        if (toutes.isEmpty())
            continue;
        // The cut comes after the noise is removed, so that `lignes` counts useful lines. With 50
        // lines left and 20 wanted it starts at index 30; with fewer than 20 the maximum keeps the
        // start at 0.
        const QStringList fin = toutes.mid(std::max<qsizetype>(0, toutes.size() - lignes));
        texte += QStringLiteral("--- %1 ---\n%2\n").arg(QLatin1String(nom), fin.join(QLatin1Char('\n')));
    }
    return texte;
}

// Can be called again on a running fixture: the previous server is stopped first. Every failure
// path ends in arreter(), so a false result leaves no half-built desktop of folder, variables and
// daemon.
bool CupsPrive::demarrer(Etat etat)
{
    arreter();
    // A new server with an empty spool numbers its jobs from 1 again. A value kept from the
    // previous server would make attendreTravail() ignore the first jobs.
    m_dernierRendu = 0;
    if (!creerDossier()) {
        arreter();
        return false;
    }
    // Done before any command runs, because lpadmin and the other tools inherit CUPS_SERVER from
    // this process and would otherwise configure the machine's own server.
    pointerLesClients();
    if (etat == Etat::SansServeur)
        return true; // the variable points at a socket nobody listens on

    if (!ecrireConfiguration() || !lancerServeur()) {
        arreter();
        return false;
    }
    // The queues are created through lpadmin, which needs the daemon to be answering already. On
    // failure the journal is printed before arreter() deletes it.
    if (!preparerEtat(etat)) {
        qWarning().noquote() << "CupsPrive: could not set up the queues\n" << finJournal();
        arreter();
        return false;
    }
    return true;
}

// Works in two passes. The first switch finishes the states that need no queue or a special one;
// the others share an ordinary default queue, and the second switch then alters it. The alteration
// must come last: a frozen server or a missing spool would hamper the lpadmin calls that build the
// queue.
bool CupsPrive::preparerEtat(Etat etat)
{
    const QString file = QString::fromLatin1(kFile);
    switch (etat) {
    case Etat::SansServeur:
    case Etat::AucuneFile:
        return true;
    case Etat::FilesSansDefaut:
        return creerFile(file) && creerFile(QString::fromLatin1(kAutreFile));
    case Etat::FileAuxReglagesContraires:
        // These options are stored on the queue itself, so they are what a job gets when it does
        // not state its own copies, orientation or paper source. The filter PPD is needed here
        // because the plain one offers no InputSlot to set.
        return creerFile(file, QStringLiteral("korvelin-filtre.ppd"))
            && commande(QStringLiteral("lpadmin"),
                        {QStringLiteral("-p"), file, QStringLiteral("-o"), QStringLiteral("copies-default=2"),
                         QStringLiteral("-o"), QStringLiteral("orientation-requested-default=4"),
                         QStringLiteral("-o"), QStringLiteral("media-source-default=manual"),
                         QStringLiteral("-o"), QStringLiteral("InputSlot=Manual")})
            && commande(QStringLiteral("lpadmin"), {QStringLiteral("-d"), file});
    case Etat::FileLetterSeulement:
        return creerFile(file, QStringLiteral("korvelin-letter.ppd"))
            && commande(QStringLiteral("lpadmin"), {QStringLiteral("-d"), file});
    case Etat::FileParDefaut:
    case Etat::FileQuiRefuse:
    case Etat::FileArretee:
    case Etat::ServeurFige:
    case Etat::SpoolNonInscriptible:
        break;
    }
    // lpadmin -d, not lpoptions -d: as root lpoptions would write the system's own file.
    if (!creerFile(file) || !commande(QStringLiteral("lpadmin"), {QStringLiteral("-d"), file}))
        return false;
    switch (etat) {
    case Etat::FileQuiRefuse:
        // Rejecting makes the server refuse new jobs at submission, while cupsdisable below still
        // lets jobs in but leaves them waiting in the queue.
        return commande(QStringLiteral("cupsreject"), {file});
    case Etat::FileArretee:
        return commande(QStringLiteral("cupsdisable"), {file});
    case Etat::ServeurFige:
        // A stopped process keeps its listening socket, and the kernel still completes connections
        // on it until the backlog is full. Clients therefore connect and then wait for an answer,
        // unlike SansServeur, where the connection itself fails.
        if (::kill(pid_t(m_serveur->processId()), SIGSTOP) != 0)
            return false;
        // Remembered so that reprendreServeur() knows there is something to wake.
        m_fige = true;
        return true;
    case Etat::SpoolNonInscriptible: {
        // The daemon runs as root, whom no permission stops: the spool is replaced by a file,
        // so that nothing can be created in it.
        const QString spool = m_dossier + QStringLiteral("/spool");
        QFile bouchon(spool);
        // The rename must come first: while the folder still has that name, a file cannot be
        // opened for writing there.
        return QDir(m_dossier).rename(QStringLiteral("spool"), QStringLiteral("spool-hors"))
            && bouchon.open(QIODevice::WriteOnly);
    }
    default:
        return true;
    }
}

// Runs a client tool against the private server when the caller only needs to know whether it
// exited with 0; its standard output is dropped.
bool CupsPrive::commande(const QString &programme, const QStringList &arguments)
{
    return executer(programme, arguments);
}

// Acts only after the ServeurFige state has frozen the daemon. The flag is cleared before the
// signal is sent, so a second call returns false and sends nothing.
bool CupsPrive::reprendreServeur()
{
    if (!m_fige || !m_serveur)
        return false;
    m_fige = false;
    return ::kill(pid_t(m_serveur->processId()), SIGCONT) == 0;
}

// Returns 0 when there is no server or when QProcess has seen it end, so that 0 can be tested as
// "not running".
qint64 CupsPrive::pidServeur() const
{
    return m_serveur && m_serveur->state() != QProcess::NotRunning ? m_serveur->processId() : 0;
}

// Relies on lireTravaux() sorting by id: the last entry is the newest job. The text is empty both
// when there is no job and when the query failed.
QString CupsPrive::etatDernierTravail()
{
    const QList<Travail> travaux = lireTravaux();
    return travaux.isEmpty() ? QString() : travaux.last().etat;
}

// Sets m_dossier, on which the configuration, the socket and the queues' output paths are built.
// If a subfolder cannot be prepared, m_dossier stays set so that the caller's arreter() can remove
// what was created.
bool CupsPrive::creerDossier()
{
    QString base = QDir::tempPath();
    if (!traversableParTous(base)) {
        qWarning().noquote() << "CupsPrive:" << base
                             << "is not traversable by user lp (CUPS filters run as lp); using /tmp";
        base = QStringLiteral("/tmp");
    }
    QTemporaryDir temporaire(base + QStringLiteral("/korvelin-cups-XXXXXX"));
    if (!temporaire.isValid()) {
        qWarning().noquote() << "CupsPrive: cannot create a folder in" << base << ":" << temporaire.errorString();
        return false;
    }
    // The QTemporaryDir object is local and would delete the folder on return; from here on
    // arreter() owns the removal.
    temporaire.setAutoRemove(false);
    m_dossier = temporaire.path();

    sockaddr_un adresse {};
    // Measured in encoded bytes, not characters, and with >= so that a byte remains for the final
    // zero. attendrePrise() copies the path into sun_path without checking again and depends on
    // this test.
    if (QFile::encodeName(prise()).size() >= qsizetype(sizeof adresse.sun_path)) {
        qWarning().noquote() << "CupsPrive: socket path too long:" << prise();
        QDir(m_dossier).removeRecursively();
        m_dossier.clear();
        return false;
    }

    // QTemporaryDir makes the folder 0700; lp must traverse it.
    const QFileDevice::Permissions rwxrxrx = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
        | QFileDevice::ExeOther;
    // Permissions are set explicitly on each folder, because those that mkpath() creates are
    // reduced by the umask of whoever runs the tests. The && chain stops at the first failure.
    bool ok = QFile::setPermissions(m_dossier, rwxrxrx);
    for (const char *sous : {"etc", "spool", "spool/tmp", "cache", "state", "log", "out", "travaux"}) {
        const QString chemin = m_dossier + QLatin1Char('/') + QLatin1String(sous);
        ok = ok && QDir().mkpath(chemin) && QFile::setPermissions(chemin, rwxrxrx);
    }
    if (!ok)
        qWarning().noquote() << "CupsPrive: cannot prepare the folders in" << m_dossier;
    return ok;
}

bool CupsPrive::ecrireConfiguration() const
{
    // All the daemon's paths are moved under the private folder, except ServerBin and DataDir,
    // which use the installed filters and data. arg() replaces every %1 in the text, so one
    // argument serves all the lines.
    const QString d = m_dossier;
    const QString fichiers = QStringLiteral(
        "ServerRoot %1/etc\n"
        "RequestRoot %1/spool\n"
        "TempDir %1/spool/tmp\n"
        "CacheDir %1/cache\n"
        "StateDir %1/state\n"
        "ServerBin /usr/lib/cups\n"
        "DataDir /usr/share/cups\n"
        "ErrorLog %1/log/error_log\n"
        "AccessLog %1/log/access_log\n"
        "PageLog %1/log/page_log\n"
        // Without it cupsd writes the system's printcap.
        "Printcap %1/state/printcap\n"
        "FileDevice Yes\n"
        "User lp\n"
        "Group lp\n"
        "SystemGroup root\n").arg(d);
    // The page log codes such as %p and %{media} pass through arg() unchanged, since it only takes
    // a percent sign followed by a number as a place marker. The field order in PageLogFormat is
    // what nomDansJournalDesPages() parses, so the two must change together.
    const QString serveur = QStringLiteral(
        "Listen %1\n"
        "LogLevel warn\n"
        "Browsing No\n"
        "BrowseLocalProtocols none\n"
        "DefaultShared No\n"
        "WebInterface No\n"
        "DefaultAuthType None\n"
        "PreserveJobHistory Yes\n"
        // A failed job is aborted instead of stopping the queue, so the next test still prints.
        "ErrorPolicy abort-job\n"
        "PageLogFormat %p|%j|%u|%T|%P|%C|%{job-name}|%{media}\n"
        "<Location />\n"
        "  Order allow,deny\n"
        "  Allow all\n"
        "</Location>\n"
        "<Policy default>\n"
        // So that Get-Jobs shows every job's name.
        "  JobPrivateAccess all\n"
        "  JobPrivateValues none\n"
        "  SubscriptionPrivateAccess all\n"
        "  SubscriptionPrivateValues none\n"
        "  <Limit All>\n"
        "    Order allow,deny\n"
        "    Allow all\n"
        "  </Limit>\n"
        "</Policy>\n").arg(prise());
    // Stops at the first file that cannot be written. creerFile() looks for the PPDs by name in
    // this same etc folder, and the two .test files are the requests that ipptool replays.
    return ecrireFichier(d + QStringLiteral("/etc/cups-files.conf"), fichiers.toUtf8())
        && ecrireFichier(d + QStringLiteral("/etc/cupsd.conf"), serveur.toUtf8())
        && ecrireFichier(d + QStringLiteral("/etc/korvelin.ppd"), QByteArray(kPpd))
        && ecrireFichier(d + QStringLiteral("/etc/korvelin-filtre.ppd"), PpdFiltre(false))
        && ecrireFichier(d + QStringLiteral("/etc/korvelin-letter.ppd"), PpdFiltre(true))
        && ecrireFichier(d + QStringLiteral("/etc/get-job-attributes.test"), QByteArray(kGetJobAttributes))
        && ecrireFichier(d + QStringLiteral("/etc/get-jobs.test"), QByteArray(kGetJobs));
}

// On an unanswered start m_serveur is left in place, so that demarrer()'s call to arreter() can
// still stop the process.
bool CupsPrive::lancerServeur()
{
    m_serveur = std::make_unique<QProcess>();
    // A standard stream left open on a pipe would keep ctest waiting for the daemon.
    m_serveur->setStandardInputFile(QProcess::nullDevice());
    m_serveur->setProcessChannelMode(QProcess::MergedChannels);
    // finJournal() reads this file back, which shows errors that cupsd prints before it has opened
    // its own log.
    m_serveur->setStandardOutputFile(m_dossier + QStringLiteral("/log/cupsd.out"));
    // With -f cupsd stays in the foreground and remains our child, so processId() is the daemon's
    // own pid; the signals and the waits rely on that.
    m_serveur->start(QString::fromLatin1(kCupsd),
                     {QStringLiteral("-f"), QStringLiteral("-c"), m_dossier + QStringLiteral("/etc/cupsd.conf"),
                      QStringLiteral("-s"), m_dossier + QStringLiteral("/etc/cups-files.conf")});
    if (!m_serveur->waitForStarted(kDelaiDemarrageMs)) {
        qWarning().noquote() << "CupsPrive: cannot start" << kCupsd << ":" << m_serveur->errorString()
                             << "(packages cups-daemon cups-client cups-ipp-utils cups-core-drivers)";
        m_serveur.reset();
        return false;
    }
    // waitForStarted() only says that the program was launched. The socket has to accept a
    // connection before a client command can succeed.
    if (!attendrePrise(kDelaiDemarrageMs)) {
        const QString raison = m_serveur->state() == QProcess::NotRunning
            ? QStringLiteral("cupsd exited with code %1").arg(m_serveur->exitCode())
            : QStringLiteral("cupsd did not answer on %1").arg(prise());
        qWarning().noquote() << "CupsPrive:" << raison << "\n" << finJournal();
        return false;
    }
    return true;
}

// Tries to connect until it works, the delay runs out or the daemon exits. The loop ends as soon
// as the result is known, so a long delay costs nothing on a fast machine.
bool CupsPrive::attendrePrise(int delaiMs)
{
    const QByteArray chemin = QFile::encodeName(prise());
    QDeadlineTimer fin(delaiMs);
    while (!fin.hasExpired()) {
        const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s < 0)
            return false;
        sockaddr_un adresse {};
        adresse.sun_family = AF_UNIX;
        // The structure was zeroed, so the copied path is followed by a zero byte.
        std::copy(chemin.begin(), chemin.end(), adresse.sun_path);
        const bool repond = ::connect(s, reinterpret_cast<const sockaddr *>(&adresse), sizeof adresse) == 0;
        ::close(s);
        if (repond)
            return true;
        // Waiting on the process, not sleeping, notices at once a daemon that gave up.
        if (m_serveur->waitForFinished(kPasAttenteMs))
            return false;
    }
    return false;
}

bool CupsPrive::creerFile(const QString &nom, const QString &ppd)
{
    const bool ok = executer(QStringLiteral("lpadmin"),
                             {QStringLiteral("-p"), nom, QStringLiteral("-E"),
                              QStringLiteral("-v"), QStringLiteral("file://%1/out/%2.pdf").arg(m_dossier, nom),
                              QStringLiteral("-P"), m_dossier + QStringLiteral("/etc/") + ppd});
    if (ok)
        m_files.append(nom);
    return ok;
}

bool CupsPrive::executer(const QString &programme, const QStringList &arguments, QString *sortie) const
{
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(programme, arguments);
    // If the program does not start, the && skips the second wait. `fini` then stays false and the
    // message below uses errorString(), as there is no exit code to report.
    const bool fini = p.waitForStarted(kDelaiCommandeMs) && p.waitForFinished(kDelaiCommandeMs);
    const bool ok = fini && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    // Filled in for the caller even when the command fails, so `sortie` alone does not prove
    // success.
    const QByteArray sortieStandard = p.readAllStandardOutput();
    if (sortie)
        *sortie = QString::fromUtf8(sortieStandard);
    if (!ok) {
        qWarning().noquote() << "CupsPrive:" << programme << arguments.join(QLatin1Char(' ')) << "failed:"
                             << (fini ? QStringLiteral("exit code %1").arg(p.exitCode()) : p.errorString())
                             << "\n" << QString::fromUtf8(p.readAllStandardError()).trimmed();
    }
    // A command that ran out of time, for instance against a frozen server, is killed and waited
    // for here, so that it does not outlive the call.
    if (!fini) {
        p.kill();
        p.waitForFinished(kDelaiArretMs);
    }
    return ok;
}

void CupsPrive::pointerLesClients()
{
    // The caller's values are saved only once, until they are restored; a second save would record
    // our own settings as the originals. Whether a variable was set is kept apart from its value,
    // because unset and empty do not mean the same.
    if (!m_environnementModifie) {
        m_environnement.clear();
        for (const char *nom : {"CUPS_SERVER", "LPDEST", "PRINTER"})
            m_environnement.append({nom, qEnvironmentVariableIsSet(nom), qgetenv(nom)});
        m_environnementModifie = true;
    }
    qputenv("CUPS_SERVER", QFile::encodeName(prise()));
    // Set, even empty, either of them makes the default printer null.
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");
    // Comes after the variables are changed, so that the library cannot pick up the old value
    // again.
    oublierServeurCups();
}

// Puts the three variables back as they were, removing those that did not exist. The flag makes a
// repeated call harmless to changes the test has made since.
void CupsPrive::retablirEnvironnement()
{
    if (!m_environnementModifie)
        return;
    for (const Variable &v : std::as_const(m_environnement)) {
        if (v.definie)
            qputenv(v.nom.constData(), v.valeur);
        else
            qunsetenv(v.nom.constData());
    }
    m_environnementModifie = false;
    oublierServeurCups();
}

// Each step checks its own condition, so this works on a fixture that never started, started
// halfway or is already stopped. The daemon goes before the folder, since it still writes there
// and m_dossier is needed to recognise it.
void CupsPrive::arreter()
{
    reprendreServeur(); // a stopped daemon would not act on SIGTERM
    if (m_serveur) {
        // waitForFinished(0) reaps a daemon that has already exited, whose pid is then no longer ours.
        if (m_serveur->state() != QProcess::NotRunning && !m_serveur->waitForFinished(0)) {
            const qint64 pid = m_serveur->processId();
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            // The kernel separates the arguments in this file with zero bytes. The process is
            // accepted as ours only if its first argument is kCupsd and one argument is this
            // fixture's own cupsd.conf, whose path holds the unique folder name; the machine's own
            // cupsd would fail the second test.
            const QList<QByteArray> argv = cmdline.open(QIODevice::ReadOnly)
                ? cmdline.readAll().split('\0') : QList<QByteArray>();
            const QByteArray configuration = QFile::encodeName(m_dossier + QStringLiteral("/etc/cupsd.conf"));
            if (!argv.isEmpty() && argv.first() == kCupsd && argv.contains(configuration)) {
                // A daemon stopped by a test's fixture would not act on SIGTERM either.
                ::kill(pid_t(pid), SIGCONT);
                ::kill(pid_t(pid), SIGTERM);
                // An orderly stop is given its full delay before SIGKILL, so this can take up to
                // twice kDelaiArretMs.
                if (!m_serveur->waitForFinished(kDelaiArretMs)) {
                    ::kill(pid_t(pid), SIGKILL);
                    m_serveur->waitForFinished(kDelaiArretMs);
                }
            } else {
                qWarning().noquote() << "CupsPrive: process" << pid << "is not our cupsd; not signalling it";
            }
        }
        m_serveur.reset();
    }
    if (!m_dossier.isEmpty()) {
        if (!QDir(m_dossier).removeRecursively())
            qWarning().noquote() << "CupsPrive: could not remove" << m_dossier;
        m_dossier.clear();
    }
    m_files.clear();
    retablirEnvironnement();
}

// Returns the jobs of all queues by ascending id. `ok` separates a failed query from an empty
// list; with no server it stays true, so nombreTravaux() then gives 0 and not -1.
QList<CupsPrive::Travail> CupsPrive::lireTravaux(bool *ok) const
{
    if (ok)
        *ok = true;
    if (!m_serveur)
        return {};
    const QString uri = QStringLiteral("ipp://%1/").arg(QString::fromLatin1(QUrl::toPercentEncoding(prise())));
    QString sortie;
    if (!executer(QStringLiteral("ipptool"),
                  {QStringLiteral("-tv"), uri, m_dossier + QStringLiteral("/etc/get-jobs.test")}, &sortie)) {
        if (ok)
            *ok = false;
        return {};
    }

    // The answer lists one group of "name (type) = value" lines per job, the groups split by
    // "-- separator --"; the request's own attributes come before "RECEIVED".
    static const QRegularExpression ligneAttribut(QStringLiteral("^\\s+([a-z0-9-]+) \\([^)]*\\) = (.*)$"));
    QList<Travail> travaux;
    Travail courant;
    // Closes the current group. A group without a job-id, such as the answer's general attributes,
    // is dropped, and the reset keeps one job's name or state from passing to the next.
    auto terminer = [&]() {
        if (courant.id > 0)
            travaux.append(courant);
        courant = Travail();
    };
    const QStringList lignes = sortie.split(QLatin1Char('\n'));
    // The lines of the request have the same form as those of the answer and must be skipped. If
    // "RECEIVED:" never appears, debut reaches the end and the list stays empty.
    qsizetype debut = 0;
    while (debut < lignes.size() && !lignes.at(debut).contains(QLatin1String("RECEIVED:")))
        ++debut;
    for (qsizetype i = debut; i < lignes.size(); ++i) {
        const QString &ligne = lignes.at(i);
        if (ligne.trimmed() == QLatin1String("-- separator --")) {
            terminer();
            continue;
        }
        const QRegularExpressionMatch m = ligneAttribut.match(ligne);
        if (!m.hasMatch())
            continue;
        // From "    job-id (integer) = 12" the expression captures "job-id" and "12".
        const QString nom = m.captured(1);
        const QString valeur = m.captured(2);
        if (nom == QLatin1String("job-id"))
            courant.id = valeur.toInt();
        else if (nom == QLatin1String("job-state"))
            courant.etat = valeur;
        else if (nom == QLatin1String("job-name")) {
            courant.nom = sansEchappement(valeur);
            // Tells a job whose name is empty from one the server gave no name for;
            // nomDernierTravail() consults the page log only in the second case.
            courant.aUnNom = true;
        }
        else if (nom == QLatin1String("job-printer-uri"))
            courant.file = derniereComposante(valeur);
    }
    // The last job has no separator after it. If one did come, courant is already blank and
    // nothing is added twice.
    terminer();
    std::sort(travaux.begin(), travaux.end(), [](const Travail &a, const Travail &b) { return a.id < b.id; });
    return travaux;
}

// Waits for a job newer than the last one reported and returns the path of a copy of its PDF, or
// an empty text on failure. Only the newest job is looked at: if 4 and 5 have both arrived since
// the last call, 5 is reported and 4 is passed over.
QString CupsPrive::attendreTravail(int delaiMs)
{
    if (!m_serveur) {
        qWarning("CupsPrive::attendreTravail: no server is running");
        return {};
    }
    QDeadlineTimer fin(delaiMs);
    QString dernierEtat = QStringLiteral("no job");
    do {
        bool ok = false;
        const QList<Travail> travaux = lireTravaux(&ok);
        // A failed query is not final: the loop simply asks again until the delay ends.
        if (ok && !travaux.isEmpty() && travaux.last().id > m_dernierRendu) {
            const Travail &t = travaux.last();
            dernierEtat = QStringLiteral("job %1 %2").arg(t.id).arg(t.etat);
            if (t.etat == QLatin1String("completed")) {
                // The queue writes to this same path for every job, so the result is copied under
                // the job's number before a later print can replace it.
                const QString source = QStringLiteral("%1/out/%2.pdf").arg(m_dossier, t.file);
                const QString copie = QStringLiteral("%1/travaux/travail-%2.pdf").arg(m_dossier).arg(t.id);
                // QFile::copy() refuses to overwrite an existing file.
                QFile::remove(copie);
                if (!QFile::copy(source, copie)) {
                    qWarning().noquote() << "CupsPrive: job" << t.id << "completed but" << source << "cannot be copied";
                    return {};
                }
                // Set only once the copy exists, so that after a failed copy the next call can
                // still report this job.
                m_dernierRendu = t.id;
                return copie;
            }
            if (t.etat == QLatin1String("aborted") || t.etat == QLatin1String("canceled")) {
                qWarning().noquote() << "CupsPrive:" << dernierEtat << "\n" << finJournal();
                // A failed job counts as reported too; otherwise the next call would fail on it
                // again and not wait for the new one.
                m_dernierRendu = t.id;
                return {};
            }
        }
        // Runs the event loop while waiting, so that a print started from the application under
        // test can progress.
        QTest::qWait(kPasAttenteMs);
    } while (!fin.hasExpired());
    qWarning().noquote() << "CupsPrive: no job completed within" << delaiMs << "ms (" << dernierEtat << ")";
    return {};
}

// Gives -1 when the server could not be queried, so that a test expecting no job does not pass on
// a failed query.
int CupsPrive::nombreTravaux()
{
    bool ok = false;
    const QList<Travail> travaux = lireTravaux(&ok);
    return ok ? int(travaux.size()) : -1;
}

QString CupsPrive::nomDernierTravail()
{
    const QList<Travail> travaux = lireTravaux();
    if (travaux.isEmpty())
        return {};
    // The server forgets the names of jobs it has unloaded from memory; the page log keeps them.
    return travaux.last().aUnNom ? travaux.last().nom : nomDansJournalDesPages(travaux.last().id);
}

// Finds the name in the page log by job id, or gives an empty text. A job has a line for each
// entry logged, and the last matching one wins.
QString CupsPrive::nomDansJournalDesPages(int id) const
{
    QFile journal(m_dossier + QStringLiteral("/log/page_log"));
    if (!journal.open(QIODevice::ReadOnly))
        return {};
    QString nom;
    // printer|job-id|user|[time]|page|copies|job-name|media, as PageLogFormat says.
    const QStringList lignes = QString::fromUtf8(journal.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &ligne : lignes) {
        const QStringList champs = ligne.split(QLatin1Char('|'));
        // The name may itself contain "|", so it is taken as whatever lies between the six fields
        // before it and the media after it. Eight fields give mid(6, 1), the name alone; ten give
        // mid(6, 3), three pieces joined again.
        if (champs.size() >= 8 && champs.at(1).toInt() == id)
            nom = champs.mid(6, champs.size() - 7).join(QLatin1Char('|'));
    }
    return nom;
}

// Makes two requests: the job list to find the newest id, then all the attributes of that job,
// whose id reaches the $job of the request file through -d. The map is empty when there is no job
// or a request fails.
QMap<QString, QString> CupsPrive::attributsDernierTravail()
{
    const QList<Travail> travaux = lireTravaux();
    if (travaux.isEmpty())
        return {};
    const QString uri = QStringLiteral("ipp://%1/").arg(QString::fromLatin1(QUrl::toPercentEncoding(prise())));
    QString sortie;
    if (!executer(QStringLiteral("ipptool"),
                  {QStringLiteral("-tv"), QStringLiteral("-d"), QStringLiteral("job=%1").arg(travaux.last().id), uri,
                   m_dossier + QStringLiteral("/etc/get-job-attributes.test")},
                  &sortie))
        return {};
    static const QRegularExpression ligneAttribut(QStringLiteral("^\\s+([a-z0-9-]+) \\([^)]*\\) = (.*)$"));
    QMap<QString, QString> attributs;
    const QStringList lignes = sortie.split(QLatin1Char('\n'));
    qsizetype debut = 0;
    while (debut < lignes.size() && !lignes.at(debut).contains(QLatin1String("RECEIVED:")))
        ++debut;
    for (qsizetype i = debut; i < lignes.size(); ++i) {
        const QRegularExpressionMatch m = ligneAttribut.match(lignes.at(i));
        // Values stay as ipptool prints them, apart from the escapes. If a name occurs more than
        // once, the last value replaces the earlier ones.
        if (m.hasMatch())
            attributs.insert(m.captured(1), sansEchappement(m.captured(2)));
    }
    return attributs;
}
