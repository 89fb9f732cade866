#pragma once

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

// Reads a printed page back (pages, page size, words with their boxes) through poppler's
// pdfinfo and pdftotext, so that tests check the report by where its texts landed.

// One word's box, in millimetres from the sheet's top-left corner.
struct MotPdf {
    QString texte;
    double xMinMm = 0, yMinMm = 0, xMaxMm = 0, yMaxMm = 0;
};

// Whether this system has the PDF readers used here (poppler-utils' pdfinfo and pdftotext).
// Always true on Linux, where a missing reader is a failure; a Windows machine may have none.
bool LecturePdfPossible();

// Number of pages, -1 when the file cannot be read.
int PagesPdf(const QString &chemin);
// Size of the first page in points, as pdfinfo gives it (595 x 842 for A4); invalid on error.
QSizeF TaillePagePts(const QString &chemin);
// The words of one page (1 is the first), in reading order; empty on error.
QList<MotPdf> MotsPdf(const QString &chemin, int page = 1);
// The words' texts alone, in reading order.
QStringList Textes(const QList<MotPdf> &mots);

// One raster picture of a page as pdfimages -list gives it: its pixels and its resolution on
// the page, from which its printed size follows.
struct ImagePdf {
    int largeur = 0, hauteur = 0;  // pixels
    double ppiX = 0, ppiY = 0;     // pixels per inch on the page
    double largeurMm() const { return ppiX > 0 ? largeur / ppiX * 25.4 : 0; }
    double hauteurMm() const { return ppiY > 0 ? hauteur / ppiY * 25.4 : 0; }
};
// The raster pictures of one page (1 is the first), in the order they are drawn; empty on
// error or when the page has none.
QList<ImagePdf> ImagesPdf(const QString &chemin, int page = 1);

// Every run of consecutive words that reads `texte` (its words split at blanks), each as one
// box enclosing the run, with the words joined by one space as its text.
QList<MotPdf> TrouverTextes(const QList<MotPdf> &mots, const QString &texte);
// The first such run, if any.
std::optional<MotPdf> TrouverTexte(const QList<MotPdf> &mots, const QString &texte);

// The words of one printed line, whose top is `haut` millimetres from the sheet's top, between
// two abscissas, joined by blanks; within 0.3 mm. `boite`, when given, receives the box around them.
QString TexteDansBoite(const QList<MotPdf> &mots, double gauche, double haut, double droite, MotPdf *boite = nullptr);
