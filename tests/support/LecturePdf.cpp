/*
 * Runs poppler's command-line tools on a PDF and turns their text output into page counts, sizes,
 * words and pictures. Each reader starts a tool through sortieDe(), which gives the output or
 * nothing, then parses it and falls back to -1, an invalid size or an empty list. The word
 * searches start no process: they work on the list MotsPdf() returned, so one reading of a page
 * can serve many checks. Word boxes are converted from points to millimetres as they are read, and
 * the searches compare and join them in millimetres.
 */
#include "LecturePdf.h"

#include <algorithm>
#include <cmath>

#include <QDebug>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// Applied separately to the start, to the run and to the end after a kill, so one call can last
// longer than this.
constexpr int kDelaiMs = 30000;
// A point is 1/72 inch and an inch 25.4 mm: a width of 595 points becomes about 209.9 mm.
constexpr double kMmParPoint = 25.4 / 72.0;

// Blocks until the tool ends. Nothing is returned on a failed start, a timeout, a crash or a
// non-zero exit code, which keeps a failure distinct from a tool that succeeded and printed
// nothing.
std::optional<QByteArray> sortieDe(const QString &programme, const QStringList &arguments)
{
    QProcess p;
    // A tool that reads its standard input meets the end of file at once instead of waiting for
    // it.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(programme, arguments);
    if (!p.waitForStarted(kDelaiMs) || !p.waitForFinished(kDelaiMs) || p.exitStatus() != QProcess::NormalExit
        || p.exitCode() != 0) {
        // Logged before the kill below, so that errorString() still tells the first failure and
        // not the crash the kill causes.
        qWarning().noquote() << "LecturePdf:" << programme << arguments.join(QLatin1Char(' ')) << "failed:"
                             << p.errorString() << QString::fromUtf8(p.readAllStandardError()).trimmed()
                             << "(package poppler-utils)";
        // Still running only after a timeout; it is ended and waited for here so that the QProcess
        // is not destroyed with a live child.
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(kDelaiMs);
        }
        return std::nullopt;
    }
    return p.readAllStandardOutput();
}

} // namespace

bool LecturePdfPossible()
{
#ifdef Q_OS_WIN
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
#else
    return true;
#endif
}

namespace {

// Returns the value of the first line that starts with the field's name and a colon, blanks
// trimmed: "Pages:   3" gives "3" for "Pages".
std::optional<QString> champPdfinfo(const QString &chemin, const QString &champ)
{
    const auto sortie = sortieDe(QStringLiteral("pdfinfo"), {chemin});
    if (!sortie)
        return std::nullopt;
    for (const QString &ligne : QString::fromUtf8(*sortie).split(QLatin1Char('\n'))) {
        // The colon is part of the comparison, so a field whose name merely begins with `champ`
        // does not match.
        if (ligne.startsWith(champ + QLatin1Char(':')))
            return ligne.mid(champ.size() + 1).trimmed();
    }
    qWarning().noquote() << "LecturePdf: pdfinfo gives no" << champ << "for" << chemin;
    return std::nullopt;
}

double attributMm(const QXmlStreamAttributes &a, const char *nom)
{
    return a.value(QLatin1String(nom)).toDouble() * kMmParPoint;
}

} // namespace

int PagesPdf(const QString &chemin)
{
    const auto valeur = champPdfinfo(chemin, QStringLiteral("Pages"));
    bool ok = false;
    // `ok` stays false when there is no value and turns false when it is not a number, so both
    // cases end in -1.
    const int pages = valeur ? valeur->toInt(&ok) : -1;
    return ok ? pages : -1;
}

QSizeF TaillePagePts(const QString &chemin)
{
    // The pattern is anchored at the start only, so a paper name after "pts" is ignored. A default
    // match has no match, which sends a failed reading to the invalid size below.
    const auto valeur = champPdfinfo(chemin, QStringLiteral("Page size"));
    // "595 x 842 pts (A4)", or with decimals: "595.276 x 841.89 pts"
    static const QRegularExpression forme(QStringLiteral("^([0-9.]+) x ([0-9.]+) pts"));
    const QRegularExpressionMatch m = valeur ? forme.match(*valeur) : QRegularExpressionMatch();
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toDouble(), m.captured(2).toDouble()};
}

QList<MotPdf> MotsPdf(const QString &chemin, int page)
{
    const QString numero = QString::number(page);
    // The same number as first and last page limits the output to that page, and the final "-"
    // sends it to standard output, where sortieDe() collects it.
    const auto sortie = sortieDe(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-bbox"), QStringLiteral("-f"), numero, QStringLiteral("-l"),
                                  numero, chemin, QStringLiteral("-")});
    if (!sortie)
        return {};
    QList<MotPdf> mots;
    QXmlStreamReader xml(*sortie);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("word"))
            continue;
        // Taken before readElementText(), which moves the reader on to the closing tag, where the
        // attributes are no longer available.
        const QXmlStreamAttributes a = xml.attributes();
        MotPdf mot;
        mot.xMinMm = attributMm(a, "xMin");
        mot.yMinMm = attributMm(a, "yMin");
        mot.xMaxMm = attributMm(a, "xMax");
        mot.yMaxMm = attributMm(a, "yMax");
        mot.texte = xml.readElementText();
        mots.append(mot);
    }
    // A document broken midway gives no words at all rather than the first part of the page.
    if (xml.hasError()) {
        qWarning().noquote() << "LecturePdf: cannot read the words of" << chemin << ":" << xml.errorString();
        return {};
    }
    return mots;
}

QList<MotPdf> TrouverTextes(const QList<MotPdf> &mots, const QString &texte)
{
    // Splitting at blanks makes "Total   due" search for the two words "Total" and "due"; a text
    // made of blanks alone finds nothing.
    const QStringList cherches = texte.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QList<MotPdf> trouves;
    if (cherches.isEmpty())
        return trouves;
    // Tries each start position, so runs may overlap: "a a" is found twice in "a a a". Words must
    // match exactly, case included, and follow each other in the list, whatever their place on the
    // page.
    for (qsizetype i = 0; i + cherches.size() <= mots.size(); ++i) {
        bool pareil = true;
        for (qsizetype k = 0; k < cherches.size() && pareil; ++k)
            pareil = mots.at(i + k).texte == cherches.at(k);
        if (!pareil)
            continue;
        // Grows from the first word's box to enclose the others; a run that continues on the next
        // line gives a box covering both lines.
        MotPdf boite = mots.at(i);
        for (qsizetype k = 1; k < cherches.size(); ++k) {
            const MotPdf &m = mots.at(i + k);
            boite.xMinMm = std::min(boite.xMinMm, m.xMinMm);
            boite.yMinMm = std::min(boite.yMinMm, m.yMinMm);
            boite.xMaxMm = std::max(boite.xMaxMm, m.xMaxMm);
            boite.yMaxMm = std::max(boite.yMaxMm, m.yMaxMm);
        }
        boite.texte = cherches.join(QLatin1Char(' '));
        trouves.append(boite);
    }
    return trouves;
}

std::optional<MotPdf> TrouverTexte(const QList<MotPdf> &mots, const QString &texte)
{
    const QList<MotPdf> trouves = TrouverTextes(mots, texte);
    if (trouves.isEmpty())
        return std::nullopt;
    return trouves.first();
}

QList<ImagePdf> ImagesPdf(const QString &chemin, int page)
{
    const QString numero = QString::number(page);
    const auto sortie = sortieDe(QStringLiteral("pdfimages"),
                                 {QStringLiteral("-list"), QStringLiteral("-f"), numero, QStringLiteral("-l"), numero, chemin});
    if (!sortie)
        return {};
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    QList<ImagePdf> images;
    const QStringList lignes = QString::fromUtf8(*sortie).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    static const QRegularExpression blancs(QStringLiteral("\\s+"));
    // mid() gives an empty list when there are no more than two lines, so a page without pictures
    // gives an empty result.
    for (const QString &ligne : lignes.mid(2)) { // two header lines
        const QStringList champs = ligne.split(blancs, Qt::SkipEmptyParts);
        // "object ID" fills two columns, which puts x-ppi at index 12 and y-ppi at 13, hence the
        // minimum of 14. Types other than "image", such as masks, are left out.
        if (champs.size() < 14 || champs.at(2) != QLatin1String("image"))
            continue;
        images.append({champs.at(3).toInt(), champs.at(4).toInt(), champs.at(12).toDouble(), champs.at(13).toDouble()});
    }
    return images;
}

QStringList Textes(const QList<MotPdf> &mots)
{
    QStringList textes;
    for (const MotPdf &m : mots)
        textes << m.texte;
    return textes;
}

// The words are joined in the order of the list, not sorted by abscissa.
QString TexteDansBoite(const QList<MotPdf> &mots, double gauche, double haut, double droite, MotPdf *boite)
{
    constexpr double kToleranceMm = 0.3;
    QStringList textes;
    // Starts inverted so that the first word kept sets all four sides. When no word is kept, the
    // text is empty and `boite` receives these starting values.
    MotPdf ensemble{{}, 1e9, 1e9, -1e9, -1e9};
    for (const MotPdf &m : mots) {
        // Only the top is compared with `haut`, while both sides must lie within the abscissas:
        // for 50 mm, a top at 50.2 is kept and one at 50.4 is not.
        if (std::abs(m.yMinMm - haut) > kToleranceMm || m.xMinMm < gauche - kToleranceMm
            || m.xMaxMm > droite + kToleranceMm)
            continue;
        textes << m.texte;
        ensemble.xMinMm = std::min(ensemble.xMinMm, m.xMinMm);
        ensemble.yMinMm = std::min(ensemble.yMinMm, m.yMinMm);
        ensemble.xMaxMm = std::max(ensemble.xMaxMm, m.xMaxMm);
        ensemble.yMaxMm = std::max(ensemble.yMaxMm, m.yMaxMm);
    }
    if (boite)
        *boite = ensemble;
    return textes.join(u' ');
}
