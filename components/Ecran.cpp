#include "Ecran.h"

#include "CadreFenetre.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// On Wayland a window cannot place itself: the compositor does, and it places a window over the
// one it is transient for. A secondary window or dialog is made transient for the window the
// user works in (the one with the focus, else the first one shown), once its native window exists.
void RattacherALaFenetreActive(QWidget &fenetre)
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

// Places the client area so that the frame around it, of these margins, is centred.
void Placer(QWidget &fenetre, const QMargins &marges)
{
    const QScreen *ecran = fenetre.screen() ? fenetre.screen() : QGuiApplication::primaryScreen();
    if (!ecran)
        return;
    const QRect libre = ecran->availableGeometry();
    QRect cadre(QPoint(0, 0), fenetre.size().grownBy(marges));
    cadre.moveCenter(libre.center());
    // A window larger than the screen (a dense screen has few logical pixels) keeps its top left
    // corner on it: without a caption bar it could not be dragged back into view.
    cadre.moveTopLeft(QPoint(std::max(cadre.left(), libre.left()), std::max(cadre.top(), libre.top())));
    // The client area is placed explicitly: an explicit place also keeps a dialog from centring
    // itself again at its next showing.
    fenetre.setGeometry(QRect(cadre.topLeft() + QPoint(marges.left(), marges.top()), fenetre.size()));
}

// When the window manager did not say in time what frame it would draw, the window is placed
// as if it had none, then placed again once, as soon as the frame it drew is known.
class PlacementApresCadre : public QObject
{
public:
    static constexpr const char *kNom = "PlacementApresCadre";

    explicit PlacementApresCadre(QWidget &fenetre)
        : QObject(&fenetre)
        , m_fenetre(fenetre)
    {
        setObjectName(QLatin1String(kNom));
        m_minuterie.setInterval(kPas);
        connect(&m_minuterie, &QTimer::timeout, this, &PlacementApresCadre::verifier);
        fenetre.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !m_minuterie.isActive()) {
            m_depuis.start();
            m_minuterie.start();
        }
        return false;
    }

private:
    static constexpr int kPas = 20;              // ms between two looks at the frame
    static constexpr int kAttenteMaximale = 5000; // ms: a window manager that never frames it

    void verifier()
    {
        if (const auto marges = CadreFenetre::MargesActuelles(m_fenetre)) {
            m_minuterie.stop();
            if (*marges != QMargins())
                Placer(m_fenetre, *marges);
            deleteLater();
        } else if (m_depuis.elapsed() > kAttenteMaximale) {
            m_minuterie.stop();
            deleteLater();
        }
    }

    QWidget &m_fenetre;
    QTimer m_minuterie;
    QElapsedTimer m_depuis;
};

} // namespace

void CentrerSurEcran(QWidget &fenetre)
{
    if (SurWayland()) {
        RattacherALaFenetreActive(fenetre);
        return;
    }
    // Once the window manager has framed the window its frame is known; before that it is asked.
    if (const auto marges = CadreFenetre::MargesActuelles(fenetre)) {
        Placer(fenetre, *marges);
        return;
    }
    const std::optional<QMargins> prevues = CadreFenetre::MargesPrevues(fenetre);
    Placer(fenetre, prevues.value_or(QMargins()));
    if (!prevues && CadreFenetre::CadreAnnonce()
        && !fenetre.findChild<QObject *>(QLatin1String(PlacementApresCadre::kNom), Qt::FindDirectChildrenOnly))
        new PlacementApresCadre(fenetre);
}

bool SurWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
