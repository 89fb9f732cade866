// Figures of the printed report: the time from the "&Oui" of the Imprimer question to the job
// handed to the print server, on a private CUPS server with a PDF queue set as the default,
// against a bare QPrinter page of one text line on the same queue (run in turn, ratio pair by
// pair), and the CPU time of painting the page alone on a PDF writer.
//
// Usage: bench_impression [runs] [--page FILE.pdf]
//   --page keeps the PDF the print server wrote for the last run.
// Needs cupsd, lpadmin and lpstat (cups-daemon, cups-client, cups-core-drivers); run as a user
// who may start cupsd (root in the project's containers). Prints nothing on real printers.
#include "Application.h"
#include "Impression.h"
#include "Korvelin.h"
#include "Principal.h"
#include "TQRBand.h"
#include "TQRPrintable.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>

namespace {

constexpr auto kFile = "Korvelin_Bench";

// A queue that writes the PDF it receives unchanged, on a full A4 page.
constexpr auto kPpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "KORVBNCH.PPD"
*Manufacturer: "Korvelin"
*Product: "(PDF file)"
*ModelName: "Korvelin bench PDF file"
*ShortNickName: "Korvelin bench PDF file"
*NickName: "Korvelin bench PDF file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter: "application/pdf 0 gziptoany"
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
)ppd";

// A print server of our own in a temporary folder, so that no real printer receives a page.
class ServeurPrive
{
public:
    ~ServeurPrive()
    {
        if (m_cupsd.state() != QProcess::NotRunning) {
            m_cupsd.terminate();
            if (!m_cupsd.waitForFinished(5000))
                m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }

    bool demarrer()
    {
        if (!m_dossier.isValid())
            return erreur("no temporary folder");
        const QString d = m_dossier.path();
        // Filters run as user lp: the folder must be traversable.
        ::chmod(QFile::encodeName(d).constData(), 0755);
        for (const char *sous : {"etc", "spool/tmp", "cache", "state", "log", "out"})
            QDir(d).mkpath(QLatin1String(sous));
        ::chmod(QFile::encodeName(d + "/spool").constData(), 0755);
        ::chmod(QFile::encodeName(d + "/out").constData(), 0777);
        const QByteArray D = QFile::encodeName(d);
        ecrire(d + "/etc/cups-files.conf",
               "ServerRoot " + D + "/etc\nRequestRoot " + D + "/spool\nTempDir " + D + "/spool/tmp\n"
               "CacheDir " + D + "/cache\nStateDir " + D + "/state\nServerBin /usr/lib/cups\n"
               "DataDir /usr/share/cups\nErrorLog " + D + "/log/error_log\nAccessLog " + D + "/log/access_log\n"
               "PageLog " + D + "/log/page_log\nPrintcap " + D + "/state/printcap\nFileDevice Yes\n"
               "User lp\nGroup lp\nSystemGroup root\n");
        ecrire(d + "/etc/cupsd.conf",
               "Listen " + D + "/state/cups.sock\nBrowsing No\nBrowseLocalProtocols none\nDefaultShared No\n"
               "WebInterface No\nDefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
               "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n");
        ecrire(d + "/korvelin.ppd", kPpd);

        qputenv("CUPS_SERVER", QFile::encodeName(prise()));
        qunsetenv("LPDEST"); // set, even empty, either one hides the default printer
        qunsetenv("PRINTER");
        m_cupsd.setStandardInputFile(QProcess::nullDevice());
        m_cupsd.setStandardOutputFile(d + "/log/cupsd.out");
        m_cupsd.setStandardErrorFile(d + "/log/cupsd.out");
        m_cupsd.start(QStringLiteral("/usr/sbin/cupsd"),
                      {"-f", "-c", d + "/etc/cupsd.conf", "-s", d + "/etc/cups-files.conf"});
        if (!m_cupsd.waitForStarted(5000))
            return erreur("cupsd does not start: " + m_cupsd.errorString());
        QDeadlineTimer fin(10000);
        while (!executer("lpstat", {"-r"})) {
            if (fin.hasExpired() || m_cupsd.state() == QProcess::NotRunning)
                return erreur("cupsd does not answer; see " + d + "/log");
            QThread::msleep(10);
        }
        if (!executer("lpadmin", {"-p", kFile, "-E", "-v", "file://" + d + "/out/page.pdf", "-P", d + "/korvelin.ppd"})
            || !executer("lpadmin", {"-d", kFile}))
            return erreur("lpadmin failed; see " + d + "/log");
        return true;
    }

    QString prise() const { return m_dossier.path() + QStringLiteral("/state/cups.sock"); }
    QString page() const { return m_dossier.path() + QStringLiteral("/out/page.pdf"); }

    // Waits until `n` jobs are completed; false after ten seconds.
    bool attendreTravaux(int n)
    {
        QDeadlineTimer fin(10000);
        while (!fin.hasExpired()) {
            QString sortie;
            executer("lpstat", {"-W", "completed", "-o", kFile}, &sortie);
            if (sortie.count(u'\n') >= n)
                return true;
            QThread::msleep(10);
        }
        return false;
    }

private:
    static bool erreur(const QString &texte)
    {
        std::fprintf(stderr, "bench_impression: %s\n", qPrintable(texte));
        return false;
    }
    static void ecrire(const QString &chemin, const QByteArray &contenu)
    {
        QFile f(chemin);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(contenu);
    }
    static bool executer(const QString &programme, const QStringList &arguments, QString *sortie = nullptr)
    {
        QProcess p;
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(programme, arguments);
        if (!p.waitForFinished(30000))
            return false;
        if (sortie)
            *sortie = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QTemporaryDir m_dossier;
    QProcess m_cupsd;
};

// This process's resident memory in kB: its own (heap and anonymous pages, "RssAnon") and that
// of the files it maps, the libraries' code among them ("RssFile"), which other processes share.
struct Memoire
{
    long anonyme = -1, fichiers = -1;
};
Memoire memoireKo()
{
    Memoire m;
    QFile statut(QStringLiteral("/proc/self/status"));
    if (!statut.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray &ligne : statut.readAll().split('\n')) {
        const long ko = ligne.mid(ligne.indexOf(':') + 1).trimmed().split(' ').value(0).toLong();
        if (ligne.startsWith("RssAnon:"))
            m.anonyme = ko;
        else if (ligne.startsWith("RssFile:"))
            m.fichiers = ko;
    }
    return m;
}

double cpuMs()
{
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
}

struct Resume
{
    double premier, min, mediane, max;
};

Resume resumer(QList<double> v)
{
    const double premier = v.first();
    std::sort(v.begin(), v.end());
    return {premier, v.first(), v.at(v.size() / 2), v.last()};
}

void afficher(const char *quoi, const Resume &r)
{
    std::printf("  %-44s first %6.1f  min %6.1f  median %6.1f  max %6.1f ms\n", quoi, r.premier, r.min, r.mediane,
                r.max);
}

// From the click on "&Oui" to the end of the print, once the print server has taken the page
// and said what became of its job; -1 when the page was not handed over.
double imprimerUneFois()
{
    QElapsedTimer horloge;
    auto *minuterie = new QTimer;
    minuterie->setInterval(1);
    QObject::connect(minuterie, &QTimer::timeout, minuterie, [&horloge, minuterie] {
        auto *boite = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!boite || !boite->isVisible())
            return;
        minuterie->stop();
        for (QPushButton *b : boite->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("&Oui")) {
                horloge.start();
                b->click();
            }
    });
    minuterie->start();
    QSignalSpy fin(QuickReportImage, &TQuickRep::PrintEnded);
    Form1->XiButton1Click();
    const bool remise = fin.wait(10000)
        && fin.first().first().value<FinImpression>().genre == FinImpression::Genre::Remise;
    const double ms = horloge.isValid() && remise ? horloge.nsecsElapsed() / 1e6 : -1;
    delete minuterie;
    return ms;
}

// The baseline: a bare QPrinter page of one text line on the same default queue, from the
// printer's lookup to the job handed over.
double pageNueUneFois()
{
    QElapsedTimer horloge;
    horloge.start();
    QPrinter imprimante(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    imprimante.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&imprimante);
    p.drawText(QPointF(1000, 1000), QStringLiteral("KORVELIN 1.0"));
    p.end();
    return horloge.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    int runs = 10;
    QString garder;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--page") && i + 1 < argc)
            garder = QString::fromLocal8Bit(argv[++i]);
        else if (a.toInt() > 0)
            runs = a.toInt();
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    ServeurPrive serveur;
    if (!serveur.demarrer())
        return 1;
    TApplication application(argc, argv);
    CreerLesFiches();
    Form1->show();
    QCoreApplication::processEvents();

    // What the first print leaves behind: the memory before it, and once it has ended and the
    // window has gone back to its events.
    QTest::qWait(200);
    const Memoire avantPremiere = memoireKo();
    const double premiere = imprimerUneFois();
    QTest::qWait(200);
    const Memoire apresPremiere = memoireKo();

    // The program's print and the bare page in turn, the order swapped at each pair.
    QList<double> impressions, nues, rapports;
    for (int i = 0; i < runs; ++i) {
        double programme = 0, nue = 0;
        if (i % 2) {
            nue = pageNueUneFois();
            programme = imprimerUneFois();
        } else {
            programme = imprimerUneFois();
            nue = pageNueUneFois();
        }
        impressions << programme;
        nues << nue;
        rapports << programme / nue;
    }
    const bool travauxFaits = serveur.attendreTravaux(2 * runs + 1) && premiere > 0
        && std::none_of(impressions.begin(), impressions.end(), [](double ms) { return ms < 0; });

    // The same band painted alone on a PDF writer at the printer's resolution.
    QList<double> peinture, fin;
    for (int i = 0; i < runs; ++i) {
        QBuffer tampon;
        tampon.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&tampon);
        pdf.setResolution(1200);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter p(&pdf);
        const double t0 = cpuMs();
        QuickReportImage->DetailBand1->Print(p, pdf.resolution() / TQRPrintable::kDixiemesParPouce);
        const double t1 = cpuMs();
        p.end();
        peinture << t1 - t0;
        fin << cpuMs() - t1;
    }

    std::printf("bench_impression: %d runs, private CUPS server, PDF queue as default printer\n", runs);
    afficher("\"&Oui\" to job handed over (wall clock)", resumer(impressions));
    afficher("bare QPrinter page of one line (wall clock)", resumer(nues));
    const Resume r = resumer(rapports);
    std::printf("  %-44s min %6.2f  median %6.2f  max %6.2f\n", "ratio, pair by pair", r.min, r.mediane, r.max);
    afficher("band painted on a PDF writer (CPU)", resumer(peinture));
    afficher("PDF written at the end of the page (CPU)", resumer(fin));
    std::printf("  first print %.1f ms; kept after it: own memory %+ld kB (%ld to %ld kB), mapped files %+ld kB "
                "(libraries loaded at the first print)\n",
                premiere, apresPremiere.anonyme - avantPremiere.anonyme, avantPremiere.anonyme, apresPremiere.anonyme,
                apresPremiere.fichiers - avantPremiere.fichiers);
    std::printf("  all %d jobs completed by the server: %s\n", 2 * runs + 1, travauxFaits ? "yes" : "NO");
    std::printf("  target: under 150 ms from \"&Oui\" to job handed over: %s\n",
                resumer(impressions).max < 150 ? "met" : "NOT MET");

    int code = travauxFaits ? 0 : 1;
    if (!garder.isEmpty()) {
        QFile::remove(garder);
        if (!travauxFaits || !QFile::copy(serveur.page(), garder)) {
            std::fprintf(stderr, "bench_impression: cannot keep the page as %s\n", qPrintable(garder));
            code = 1;
        }
    }
    DetruireLesFiches();
    return code;
}
