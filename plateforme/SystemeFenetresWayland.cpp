#include "Fournisseurs.h"
#include "SystemeFenetres.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace {

// On a Wayland compositor a window cannot place itself: the compositor does, and it places a
// window over the one it is transient for. Qt's wayland plugin draws its own caption bar on every
// window that is not frameless (the compositor draws none).
class Wayland final : public SystemeFenetres
{
public:
    bool PlaceSesFenetres() const override { return false; }

    Qt::WindowFlags IndicesSansTitreEnPlus() const override { return Qt::FramelessWindowHint; }

    // A secondary window or dialog is made transient for the window the user works in (the one
    // with the focus, else the first one shown), once its native window exists.
    void RattacherALaFenetreActive(QWidget &fenetre) override
    {
        fenetre.winId(); // creates the native window, which the compositor learns about when shown
        QWindow *propre = fenetre.windowHandle();
        if (!propre)
            return;
        QWindow *active = QGuiApplication::focusWindow();
        if (!active || active == propre) {
            active = nullptr;
            for (QWindow *w : QGuiApplication::topLevelWindows())
                if (w != propre && w->isVisible() && (w->type() == Qt::Window || w->type() == Qt::Dialog)) {
                    active = w;
                    break;
                }
        }
        if (active && active != propre)
            propre->setTransientParent(active);
    }
};

} // namespace

SystemeFenetres &SystemeFenetresWayland()
{
    static Wayland wayland;
    return wayland;
}
