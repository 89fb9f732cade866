// Figures of the printed report: the time from the "&Oui" of the Imprimer question to the job
// handed to the print server, on a private CUPS server with a PDF queue set as the default,
// against a bare QPrinter page of one text line on the same queue (run in turn, ratio pair by
// pair), and the CPU time of painting the page alone on a PDF writer.
//
// Usage: bench_impression [runs] [--page FILE.pdf]
//   --page keeps the PDF the print server wrote for the last run.
// Needs cupsd, lpadmin and lpstat (cups-daemon, cups-client, cups-core-drivers); run as a user
// who may start cupsd (root in the project's containers). Prints nothing on real printers.
#include "CupsPrive.h"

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

    CupsPrive serveur;
    if (!serveur.demarrer(CupsPrive::Etat::FileParDefaut))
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
    // The report lets its decoded pictures go a second after its last page.
    QTest::qWait(1500);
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
    // Every job, the program's and the bare pages, on the server; the last one printed, and kept.
    const QDeadlineTimer limite(10000);
    while (serveur.nombreTravaux() < 2 * runs + 1 && !limite.hasExpired())
        QThread::msleep(10);
    const QString dernierePage = serveur.attendreTravail();
    const bool travauxFaits = serveur.nombreTravaux() == 2 * runs + 1 && !dernierePage.isEmpty() && premiere > 0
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
        if (!travauxFaits || !QFile::copy(dernierePage, garder)) {
            std::fprintf(stderr, "bench_impression: cannot keep the page as %s\n", qPrintable(garder));
            code = 1;
        }
    }
    DetruireLesFiches();
    return code;
}
