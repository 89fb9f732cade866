// Draws the program's pictures and icon into a folder, so that they can be made
// again from source, byte for byte, whenever the look has to change.

#include <QDir>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr auto kNom = "KORVELIN";
constexpr auto kPolice = "Liberation Sans"; // metric twin of Arial
// Letters are shaded on a finer grid, then averaged: 4 x 4 for the screen's pictures; the
// printer's pictures have pixels four times smaller already and use 2 x 2.
constexpr int kSurEchantillonEcran = 4;
constexpr int kSurEchantillonImpression = 2;
constexpr double kPointsParMetreParPpi = 1.0 / 0.0254;
constexpr double kPpiEcran = 96.0;
// Screens of higher density get the same pictures drawn again for 1.5 and 2 device pixels a
// pixel; the printer gets them for 4, which is 384 ppi at the report's millimetre sizes.
constexpr double kDensitesEcran[] = {1.5, 2.0};
constexpr double kDensiteImpression = 4.0;
constexpr int kQualiteJpeg = 95;
// On the black pictures the window keys out black; darker blends than this would
// show as a dark fringe around the letters, so they are made black as well.
constexpr int kSeuilNoir = 24;

QTextStream &erreurs()
{
    static QTextStream flux(stderr);
    return flux;
}

struct Rgb {
    double r = 0, g = 0, b = 0;
};

Rgb melange(Rgb a, Rgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb depuis(QColor c) { return {double(c.red()), double(c.green()), double(c.blue())}; }

int octet(double v) { return std::clamp(int(std::lround(v)), 0, 255); }

// Look of one relief title: the same drawing serves the two black pictures and the
// report's banner on white.
struct Relief {
    QSize taille;                         // in pixels of the 96 ppi screen
    double echelle = 1.0;                 // device pixels a screen pixel: every length below scales by it
    QColor fond;
    QColor faceHaut, faceMilieu, faceBas; // metal of the letter faces, top to bottom
    QColor bord;                          // thin rim that closes each letter
    double biseau = 4.0;                  // width of the bevel in pixels
    double margeX = 10, margeY = 10;
    bool ombre = false;                   // soft shadow, only where the background is white
    bool nettoyerNoir = false;            // snap near-black blends to black
    int surEchantillon = kSurEchantillonEcran;

    // The picture's own size: the scaled size, a pixel more where it falls between two.
    QSize pixels() const
    {
        return {int(std::ceil(taille.width() * echelle)), int(std::ceil(taille.height() * echelle))};
    }
};

// Exact Euclidean distance transform of one line (Felzenszwalb and Huttenlocher).
void distance1D(const std::vector<double> &f, std::vector<double> &d, std::vector<int> &v,
                std::vector<double> &z)
{
    const int n = int(f.size());
    constexpr double kInfini = std::numeric_limits<double>::infinity();
    int k = 0;
    v[0] = 0;
    z[0] = -kInfini;
    z[1] = kInfini;
    auto intersection = [&](int q, int p) {
        return ((f[q] + double(q) * q) - (f[p] + double(p) * p)) / (2.0 * q - 2.0 * p);
    };
    for (int q = 1; q < n; ++q) {
        double s = intersection(q, v[k]);
        while (s <= z[k]) {
            --k;
            s = intersection(q, v[k]);
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = kInfini;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q)
            ++k;
        const double e = q - v[k];
        d[q] = e * e + f[v[k]];
    }
}

// Distance of every inside pixel to the nearest outside one, in pixels of the grid.
std::vector<double> distancesInterieures(const std::vector<double> &couverture, int w, int h)
{
    const double grand = double(w) * w + double(h) * h;
    std::vector<double> carre(size_t(w) * h);
    for (size_t i = 0; i < carre.size(); ++i)
        carre[i] = couverture[i] >= 0.5 ? grand : 0.0;

    const int n = std::max(w, h);
    std::vector<double> f(n), d(n), z(n + 1);
    std::vector<int> v(n);
    f.resize(h);
    d.resize(h);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y)
            f[y] = carre[size_t(y) * w + x];
        distance1D(f, d, v, z);
        for (int y = 0; y < h; ++y)
            carre[size_t(y) * w + x] = d[y];
    }
    f.resize(w);
    d.resize(w);
    for (int y = 0; y < h; ++y) {
        std::copy_n(carre.begin() + ptrdiff_t(y) * w, w, f.begin());
        distance1D(f, d, v, z);
        for (int x = 0; x < w; ++x)
            carre[size_t(y) * w + x] = std::sqrt(d[x]);
    }
    return carre;
}

QFont policeTitre()
{
    QFont police(QString::fromLatin1(kPolice));
    police.setBold(true);
    police.setPixelSize(200);
    police.setLetterSpacing(QFont::PercentageSpacing, 104); // a little air between the capitals
    police.setHintingPreference(QFont::PreferNoHinting);
    police.setStyleStrategy(QFont::NoFontMerging);
    return police;
}

// The name as an outline fitted, centred and unstretched, into the picture less its margins,
// on the fine grid.
QPainterPath contourDuNom(const Relief &r)
{
    QPainterPath chemin;
    chemin.addText(0, 0, policeTitre(), QString::fromLatin1(kNom));
    const QRectF boite = chemin.boundingRect();
    const double largeur = r.taille.width() - 2 * r.margeX;
    const double hauteur = r.taille.height() - 2 * r.margeY;
    const double echelle = std::min(largeur / boite.width(), hauteur / boite.height());
    QTransform t;
    t.scale(r.surEchantillon, r.surEchantillon);
    if (r.echelle != 1.0)
        t.scale(r.echelle, r.echelle);
    t.translate(r.taille.width() / 2.0, r.taille.height() / 2.0);
    t.scale(echelle, echelle);
    t.translate(-boite.center().x(), -boite.center().y());
    return t.map(chemin);
}

std::vector<double> couvertureDe(const QPainterPath &chemin, int w, int h)
{
    QImage masque(w, h, QImage::Format_Grayscale8);
    masque.fill(0);
    {
        QPainter p(&masque);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(chemin);
    }
    std::vector<double> c(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const uchar *ligne = masque.constScanLine(y);
        for (int x = 0; x < w; ++x)
            c[size_t(y) * w + x] = ligne[x] / 255.0;
    }
    return c;
}

// Box blur of a small single-channel picture, used for the report banner's shadow.
std::vector<double> flou(const std::vector<double> &source, int w, int h, int rayon)
{
    std::vector<double> tmp(source.size()), sortie(source.size());
    const double n = 2.0 * rayon + 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double s = 0;
            for (int k = -rayon; k <= rayon; ++k)
                s += source[size_t(y) * w + std::clamp(x + k, 0, w - 1)];
            tmp[size_t(y) * w + x] = s / n;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double s = 0;
            for (int k = -rayon; k <= rayon; ++k)
                s += tmp[size_t(std::clamp(y + k, 0, h - 1)) * w + x];
            sortie[size_t(y) * w + x] = s / n;
        }
    return sortie;
}

QImage titreEnRelief(const Relief &r)
{
    const int grain = r.surEchantillon;
    const int w = r.pixels().width() * grain;
    const int h = r.pixels().height() * grain;
    const double biseau = r.biseau * r.echelle;
    const QPainterPath chemin = contourDuNom(r);
    const QRectF lettres = chemin.boundingRect();
    const std::vector<double> couverture = couvertureDe(chemin, w, h);
    const std::vector<double> distance = distancesInterieures(couverture, w, h);

    // Rounded bevel: steep at the rim, flat on the top of each stroke.
    auto hauteur = [&](int x, int y) {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        const double t = std::min(distance[size_t(y) * w + x] / grain / biseau, 1.0);
        return biseau * (1.0 - (1.0 - t) * (1.0 - t));
    };

    // Light from the upper left, viewer straight ahead.
    const double lx = -1.0, ly = -1.2, lz = 1.5;
    const double ln = std::sqrt(lx * lx + ly * ly + lz * lz);
    const double Lx = lx / ln, Ly = ly / ln, Lz = lz / ln;
    const double hx = Lx, hy = Ly, hz = Lz + 1.0;
    const double hn = std::sqrt(hx * hx + hy * hy + hz * hz);
    const double Hx = hx / hn, Hy = hy / hn, Hz = hz / hn;
    constexpr double kBrillance = 28.0;
    const double kLargeurBord = 0.8 * r.echelle; // pixels

    const Rgb haut = depuis(r.faceHaut), milieu = depuis(r.faceMilieu), bas = depuis(r.faceBas);
    const Rgb bord = depuis(r.bord);
    const double pas = 2.0 / grain; // central difference over two fine pixels, in pixels

    std::vector<Rgb> lettre(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const double v = std::clamp((y + 0.5 - lettres.top()) / lettres.height(), 0.0, 1.0);
        const Rgb face = v < 0.45 ? melange(haut, milieu, v / 0.45) : melange(milieu, bas, (v - 0.45) / 0.55);
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            if (couverture[i] <= 0.0)
                continue;
            const double dx = (hauteur(x + 1, y) - hauteur(x - 1, y)) / pas;
            const double dy = (hauteur(x, y + 1) - hauteur(x, y - 1)) / pas;
            const double nn = std::sqrt(dx * dx + dy * dy + 1.0);
            const double nx = -dx / nn, ny = -dy / nn, nz = 1.0 / nn;
            const double diffus = std::max(0.0, nx * Lx + ny * Ly + nz * Lz) / Lz;
            const double reflet = std::pow(std::max(0.0, nx * Hx + ny * Hy + nz * Hz), kBrillance);
            const double lumiere = 0.28 + 0.72 * std::min(diffus, 1.5);
            Rgb c{face.r * lumiere + 255 * 0.55 * reflet, face.g * lumiere + 255 * 0.55 * reflet,
                  face.b * lumiere + 235 * 0.55 * reflet};
            const double d = distance[i] / grain;
            if (d < kLargeurBord)
                c = melange(bord, c, d / kLargeurBord);
            lettre[i] = c;
        }
    }

    const int W = r.pixels().width(), H = r.pixels().height();
    std::vector<double> couvertureFinale(size_t(W) * H, 0.0);
    std::vector<Rgb> couleurLettre(size_t(W) * H);
    const double kAire = grain * grain;
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            double a = 0;
            Rgb s;
            for (int j = 0; j < grain; ++j)
                for (int k = 0; k < grain; ++k) {
                    const size_t i = size_t(Y * grain + j) * w + (X * grain + k);
                    const double c = couverture[i];
                    a += c;
                    s.r += lettre[i].r * c;
                    s.g += lettre[i].g * c;
                    s.b += lettre[i].b * c;
                }
            const size_t I = size_t(Y) * W + X;
            couvertureFinale[I] = a / kAire;
            if (a > 0)
                couleurLettre[I] = {s.r / a, s.g / a, s.b / a};
        }

    std::vector<double> ombre;
    const int kDecalageOmbre = int(std::lround(3 * r.echelle)); // pixels down and to the right
    const int rayonFlou = std::max(1, int(std::lround(r.echelle)));
    if (r.ombre) {
        std::vector<double> decale(size_t(W) * H, 0.0);
        for (int Y = kDecalageOmbre; Y < H; ++Y)
            for (int X = kDecalageOmbre; X < W; ++X)
                decale[size_t(Y) * W + X] = couvertureFinale[size_t(Y - kDecalageOmbre) * W + X - kDecalageOmbre];
        ombre = flou(flou(decale, W, H, rayonFlou), W, H, rayonFlou);
    }

    const Rgb fond = depuis(r.fond);
    const Rgb teinteOmbre{110, 110, 90};
    QImage image(W, H, QImage::Format_RGB32);
    for (int Y = 0; Y < H; ++Y) {
        auto *ligne = reinterpret_cast<QRgb *>(image.scanLine(Y));
        for (int X = 0; X < W; ++X) {
            const size_t I = size_t(Y) * W + X;
            Rgb c = fond;
            if (r.ombre)
                c = melange(c, teinteOmbre, 0.45 * ombre[I]);
            c = melange(c, couleurLettre[I], couvertureFinale[I]);
            int R = octet(c.r), G = octet(c.g), B = octet(c.b);
            if (r.nettoyerNoir && std::max({R, G, B}) < kSeuilNoir)
                R = G = B = 0;
            ligne[X] = qRgb(R, G, B);
        }
    }
    return image;
}

QImage banniere(double echelle)
{
    Relief r;
    r.echelle = echelle;
    r.taille = {465, 89};
    r.fond = Qt::black;
    r.faceHaut = QColor(246, 234, 138);
    r.faceMilieu = QColor(206, 186, 52);
    r.faceBas = QColor(170, 146, 24); // stays lighter than the dark olive foot of the banner
    r.bord = QColor(72, 60, 0);
    r.biseau = 4.5;
    r.margeX = 12;
    r.margeY = 12;
    r.nettoyerNoir = true;
    return titreEnRelief(r);
}

QImage logo(double echelle)
{
    Relief r;
    r.echelle = echelle;
    r.taille = {306, 45};
    r.fond = Qt::black;
    r.faceHaut = QColor(255, 238, 150);
    r.faceMilieu = QColor(226, 184, 60);
    r.faceBas = QColor(150, 108, 14);
    r.bord = QColor(96, 70, 6);
    r.biseau = 2.6;
    r.margeX = 8;
    r.margeY = 5;
    r.nettoyerNoir = true;
    return titreEnRelief(r);
}

QImage banniereRapport(double echelle)
{
    Relief r;
    r.echelle = echelle;
    r.taille = {465, 89};
    r.fond = Qt::white;
    r.faceHaut = QColor(196, 196, 70);
    r.faceMilieu = QColor(142, 142, 14);  // olive (128, 128, 0), a shade lighter
    r.faceBas = QColor(100, 100, 0);
    r.bord = QColor(70, 70, 0);
    r.biseau = 4.5;
    r.margeX = 12;
    r.margeY = 12;
    r.ombre = true;
    r.surEchantillon = kSurEchantillonImpression;
    return titreEnRelief(r);
}

QImage bandeRapport(double echelle)
{
    const int kLargeur = int(std::lround(50 * echelle)), kHauteur = int(std::lround(1100 * echelle));
    const Rgb blanc{255, 255, 255}, olive{128, 128, 0};
    QImage image(kLargeur, kHauteur, QImage::Format_RGB32);
    for (int y = 0; y < kHauteur; ++y) {
        const double t = double(y) / (kHauteur - 1);
        const double vers = 1.0 - std::abs(2.0 * t - 1.0); // 0 at both ends, 1 in the middle
        const Rgb c = melange(blanc, olive, vers);
        const QRgb p = qRgb(octet(c.r), octet(c.g), octet(c.b));
        auto *ligne = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::fill(ligne, ligne + kLargeur, p);
    }
    return image;
}

// The icon: a heart trace on a small monitor screen, drawn on a 32 x 32 grid and
// readable at 32 x 32 and again at 16 x 16. The same figures make the bitmaps
// (QPainter) and the scalable drawing (SVG), so the two cannot drift apart.
namespace Icone {
constexpr double kGrille = 32;                        // units of the drawing
constexpr QRectF kEcran{0.5, 0.5, kGrille - 1.0, kGrille - 1.0}; // the screen, half-unit inset for a 1-unit rim
constexpr double kRayon = 6;                          // corner radius of the screen
constexpr QRectF kReflet{1.5, 1.5, kGrille - 3.0, kGrille - 3.0}; // light inner rim
constexpr double kRayonReflet = 5;
constexpr QColor kFondHaut{150, 150, 20};
constexpr QColor kFondBas{64, 64, 0};
constexpr QColor kBord{48, 44, 0};
constexpr QColor kCouleurReflet{255, 255, 200, 70};
constexpr QColor kCouleurTrace{255, 224, 84};
constexpr double kEpaisseurTrace = 2;

// One stroke of the trace: a line to the last point, or a cubic curve through two
// control points to the last one. The first element is where the trace starts.
struct Segment {
    enum { Debut, Ligne, Courbe } sorte;
    QPointF c1, c2, fin;
};

const std::vector<Segment> &trace()
{
    static const std::vector<Segment> segments{
        {Segment::Debut, {}, {}, {3, 19}},
        {Segment::Ligne, {}, {}, {7, 19}},
        {Segment::Courbe, {8, 15.5}, {10, 15.5}, {11, 19}}, // P wave
        {Segment::Ligne, {}, {}, {13, 19}},
        {Segment::Ligne, {}, {}, {14, 21}},                 // Q
        {Segment::Ligne, {}, {}, {16.5, 5}},                // R
        {Segment::Ligne, {}, {}, {19, 25}},                 // S
        {Segment::Ligne, {}, {}, {20.5, 19}},
        {Segment::Ligne, {}, {}, {22, 19}},
        {Segment::Courbe, {23.5, 13.5}, {26, 13.5}, {27, 19}}, // T wave
        {Segment::Ligne, {}, {}, {29, 19}},
    };
    return segments;
}

QPainterPath chemin()
{
    QPainterPath chemin;
    for (const Segment &s : trace()) {
        if (s.sorte == Segment::Debut)
            chemin.moveTo(s.fin);
        else if (s.sorte == Segment::Ligne)
            chemin.lineTo(s.fin);
        else
            chemin.cubicTo(s.c1, s.c2, s.fin);
    }
    return chemin;
}

// The icon at cote x cote pixels: the drawing scaled from its 32-unit grid.
QImage image(int cote)
{
    QImage image(cote, cote, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(cote / kGrille, cote / kGrille);

    QLinearGradient fond(0, 0, 0, kGrille);
    fond.setColorAt(0.0, kFondHaut);
    fond.setColorAt(1.0, kFondBas);
    p.setPen(QPen(kBord, 1.0));
    p.setBrush(fond);
    p.drawRoundedRect(kEcran, kRayon, kRayon);

    p.setPen(QPen(kCouleurReflet, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(kReflet, kRayonReflet, kRayonReflet);

    QPen plume(kCouleurTrace, kEpaisseurTrace);
    plume.setJoinStyle(Qt::RoundJoin);
    plume.setCapStyle(Qt::RoundCap);
    p.setPen(plume);
    p.drawPath(chemin());
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QString nombre(double v) { return QString::number(v, 'g', 6); }
QString point(QPointF p) { return nombre(p.x()) + u',' + nombre(p.y()); }
QString couleur(QColor c) { return c.name(QColor::HexRgb); }

// The same drawing as SVG 1.1 shapes: a gradient-filled rounded rectangle, its
// rim, and the trace as one path of lines and cubic curves.
QByteArray svg()
{
    QString d;
    for (const Segment &s : trace()) {
        if (s.sorte == Segment::Debut)
            d += u'M' + point(s.fin);
        else if (s.sorte == Segment::Ligne)
            d += QStringLiteral(" L") + point(s.fin);
        else
            d += QStringLiteral(" C") + point(s.c1) + u' ' + point(s.c2) + u' ' + point(s.fin);
    }
    const auto rectangle = [](const QRectF &r, double rayon) {
        return QStringLiteral(R"~(x="%1" y="%2" width="%3" height="%4" rx="%5" ry="%5")~")
            .arg(nombre(r.x()), nombre(r.y()), nombre(r.width()), nombre(r.height()), nombre(rayon));
    };
    QString texte;
    QTextStream f(&texte);
    f << R"~(<?xml version="1.0" encoding="UTF-8"?>)~" << '\n'
      << R"~(<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="32" height="32" viewBox="0 0 32 32">)~" << '\n'
      << "  <title>KORVELIN</title>\n"
      << "  <defs>\n"
      << R"~(    <linearGradient id="fond" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="0" y2=")~" << nombre(kGrille) << R"~(">)~" << '\n'
      << R"~(      <stop offset="0" stop-color=")~" << couleur(kFondHaut) << R"~("/>)~" << '\n'
      << R"~(      <stop offset="1" stop-color=")~" << couleur(kFondBas) << R"~("/>)~" << '\n'
      << "    </linearGradient>\n"
      << "  </defs>\n"
      << "  <rect " << rectangle(kEcran, kRayon) << R"~( fill="url(#fond)" stroke=")~" << couleur(kBord)
      << R"~(" stroke-width="1"/>)~" << '\n'
      << "  <rect " << rectangle(kReflet, kRayonReflet) << R"~( fill="none" stroke=")~" << couleur(kCouleurReflet)
      << R"~(" stroke-opacity=")~" << nombre(kCouleurReflet.alphaF()) << R"~(" stroke-width="1"/>)~" << '\n'
      << R"~(  <path d=")~" << d << R"~(" fill="none" stroke=")~" << couleur(kCouleurTrace) << R"~(" stroke-width=")~"
      << nombre(kEpaisseurTrace) << R"~(" stroke-linecap="round" stroke-linejoin="round"/>)~" << '\n'
      << "</svg>\n";
    f.flush();
    return texte.toUtf8();
}

// The sizes of the freedesktop hicolor theme the package installs.
constexpr int kTaillesTheme[] = {16, 22, 24, 32, 48, 64, 128, 256};
} // namespace Icone

// The file declares its density: 96 ppi times the device pixels a screen pixel.
bool ecrire(QImage image, double echelle, const QDir &dossier, const QString &nom, const char *format,
            int qualite = -1)
{
    const int pointsParMetre = int(std::lround(kPpiEcran * echelle * kPointsParMetreParPpi));
    image.setDotsPerMeterX(pointsParMetre);
    image.setDotsPerMeterY(pointsParMetre);
    const QString chemin = dossier.filePath(nom);
    QImageWriter ecrivain(chemin, format);
    if (qualite >= 0)
        ecrivain.setQuality(qualite);
    if (!ecrivain.write(image)) {
        erreurs() << "generer_images: cannot write " << chemin << ": " << ecrivain.errorString() << Qt::endl;
        return false;
    }
    QTextStream(stdout) << chemin << " (" << image.width() << " x " << image.height() << ")" << Qt::endl;
    return true;
}

bool ecrireFichier(const QByteArray &contenu, const QDir &dossier, const QString &nom)
{
    const QString chemin = dossier.filePath(nom);
    QSaveFile fichier(chemin);
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(contenu) != contenu.size() || !fichier.commit()) {
        erreurs() << "generer_images: cannot write " << chemin << ": " << fichier.errorString() << Qt::endl;
        return false;
    }
    QTextStream(stdout) << chemin << " (" << contenu.size() << " bytes)" << Qt::endl;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // No display is needed: the pictures are drawn in memory.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);

    const QStringList arguments = application.arguments();
    if (arguments.size() != 2) {
        erreurs() << "usage: korvelin_generer_images OUTPUT_FOLDER" << Qt::endl;
        return 2;
    }
    QDir dossier(arguments.at(1));
    if (!dossier.mkpath(QStringLiteral("."))) {
        erreurs() << "generer_images: cannot create " << dossier.path() << Qt::endl;
        return 1;
    }

    const QFontInfo police(policeTitre());
    if (police.family() != QLatin1String(kPolice) || !police.bold()) {
        erreurs() << "generer_images: the font \"" << kPolice << "\" bold is not installed (got \""
                  << police.family() << "\"); install fonts-liberation2" << Qt::endl;
        return 1;
    }

    bool ok = true;
    ok &= ecrire(banniere(1.0), 1.0, dossier, QStringLiteral("banniere.png"), "png");
    ok &= ecrire(logo(1.0), 1.0, dossier, QStringLiteral("logo.png"), "png");
    const QImage icon = Icone::image(32);
    ok &= ecrire(icon, 1.0, dossier, QStringLiteral("icone.png"), "png");
    if (QImageWriter::supportedImageFormats().contains("ico"))
        ok &= ecrire(icon, 1.0, dossier, QStringLiteral("icone.ico"), "ico");
    else
        erreurs() << "generer_images: note: Qt has no ICO writer here, icone.ico left as it is" << Qt::endl;
    // Denser copies for screens scaled 150 % and 200 %, named as Qt names them ("@2x").
    for (const double densite : kDensitesEcran) {
        const QString suffixe = QStringLiteral("@%1x.png").arg(densite);
        ok &= ecrire(banniere(densite), densite, dossier, QStringLiteral("banniere") + suffixe, "png");
        ok &= ecrire(logo(densite), densite, dossier, QStringLiteral("logo") + suffixe, "png");
        const int cote = int(std::lround(Icone::kGrille * densite));
        ok &= ecrire(Icone::image(cote), densite, dossier, QStringLiteral("icone") + suffixe, "png");
    }
    // The desktop's icons, installed into the hicolor theme by the package.
    QDir icones(dossier.filePath(QStringLiteral("icones")));
    ok &= icones.mkpath(QStringLiteral("."));
    for (const int cote : Icone::kTaillesTheme)
        ok &= ecrire(Icone::image(cote), 1.0, icones, QStringLiteral("korvelin-%1.png").arg(cote), "png");
    ok &= ecrireFichier(Icone::svg(), icones, QStringLiteral("korvelin.svg"));
    const QString suffixe = QStringLiteral("@%1x.jpg").arg(kDensiteImpression);
    ok &= ecrire(banniereRapport(kDensiteImpression), kDensiteImpression, dossier,
                 QStringLiteral("banniere_rapport") + suffixe, "jpeg", kQualiteJpeg);
    ok &= ecrire(bandeRapport(kDensiteImpression), kDensiteImpression, dossier,
                 QStringLiteral("bande_rapport") + suffixe, "jpeg", kQualiteJpeg);
    return ok ? 0 : 1;
}
