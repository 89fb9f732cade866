// How long placing a new window holds the interface thread on a real X desktop (Xvfb and
// openbox, started here): CentrerSurEcran asks the window manager for the frame it will draw
// before the window exists. Against a baseline of the same kind of window: creating its native
// window alone. Three cases: the first window of each kind with a prompt window manager, a later
// window of a kind already seen, and three windows of a new kind in a row while the window
// manager is stopped (a window manager that answers late).
// Run: build/benchmarks/bench_cadres [kinds]   (default 8 kinds of window)
#include "BureauX.h"
#include "Ecran.h"

#include <QApplication>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Horloge = std::chrono::steady_clock;

double Millisecondes(Horloge::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Window kinds as the window manager frames them: flags, and a fixed size or not.
Qt::WindowFlags Genre(int i)
{
    static const Qt::WindowFlags genres[] = {
        Qt::Window,
        Qt::Dialog,
        Qt::Tool,
        Qt::Window | Qt::CustomizeWindowHint,
        Qt::Dialog | Qt::CustomizeWindowHint,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint,
        Qt::Window | Qt::WindowStaysOnTopHint,
        Qt::Dialog | Qt::WindowStaysOnTopHint,
        Qt::Tool | Qt::CustomizeWindowHint,
    };
    return genres[i % std::size(genres)];
}

struct Mesure
{
    double placement = 0; // ms in CentrerSurEcran
    double base = 0;      // ms to create the native window of the same kind
};

Mesure Placer(Qt::WindowFlags flags, bool tailleFixe)
{
    Mesure m;
    {
        QWidget nue(nullptr, flags);
        tailleFixe ? nue.setFixedSize(300, 200) : nue.resize(300, 200);
        const auto debut = Horloge::now();
        nue.winId();
        m.base = Millisecondes(Horloge::now() - debut);
    }
    QWidget fenetre(nullptr, flags);
    tailleFixe ? fenetre.setFixedSize(300, 200) : fenetre.resize(300, 200);
    const auto debut = Horloge::now();
    CentrerSurEcran(fenetre);
    m.placement = Millisecondes(Horloge::now() - debut);
    return m;
}

void Imprimer(const char *quoi, std::vector<Mesure> mesures)
{
    std::vector<double> p, b, r;
    for (const Mesure &m : mesures) {
        p.push_back(m.placement);
        b.push_back(m.base);
        r.push_back(m.placement / std::max(m.base, 1e-3));
    }
    const auto resume = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return std::array<double, 3>{v.front(), v[v.size() / 2], v.back()};
    };
    const auto rp = resume(p), rb = resume(b), rr = resume(r);
    std::printf("%s (%zu windows, min / median / max):\n", quoi, mesures.size());
    std::printf("  placing            : %8.2f / %8.2f / %8.2f ms\n", rp[0], rp[1], rp[2]);
    std::printf("  native window alone: %8.2f / %8.2f / %8.2f ms\n", rb[0], rb[1], rb[2]);
    std::printf("  ratio              : %8.1f / %8.1f / %8.1f\n", rr[0], rr[1], rr[2]);
}

} // namespace

int main(int argc, char *argv[])
{
    const int genres = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
    BureauX bureau;
    if (!bureau.demarrer())
        return 1;
    int code = 0;
    {
        QApplication application(argc, argv);
        std::vector<Mesure> premieres, suivantes;
        for (int i = 0; i < genres; ++i)
            premieres.push_back(Placer(Genre(i), i >= 10));
        for (int i = 0; i < genres; ++i)
            suivantes.push_back(Placer(Genre(i), i >= 10));
        Imprimer("first window of a kind, prompt window manager", premieres);
        Imprimer("later window of a kind already placed", suivantes);

        if (!bureau.suspendreGestionnaire()) {
            code = 1;
        } else {
            // A kind not placed yet: fixed size.
            std::vector<Mesure> tardives;
            for (int i = 0; i < 3; ++i)
                tardives.push_back(Placer(Qt::Dialog, true));
            bureau.reprendreGestionnaire();
            Imprimer("three windows of a new kind, window manager stopped", tardives);
        }
    }
    bureau.arreter();
    return code;
}
