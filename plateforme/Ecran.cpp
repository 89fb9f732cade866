#include "Ecran.h"

#include "SystemeFenetres.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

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
        if (const auto marges = SystemeFenetres::Courant().MargesActuelles(m_fenetre)) {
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
    SystemeFenetres &systeme = SystemeFenetres::Courant();
    if (!systeme.PlaceSesFenetres()) {
        systeme.RattacherALaFenetreActive(fenetre);
        return;
    }
    // Once the window manager has framed the window its frame is known; before that it is asked.
    if (const auto marges = systeme.MargesActuelles(fenetre)) {
        Placer(fenetre, *marges);
        return;
    }
    const std::optional<QMargins> prevues = systeme.MargesPrevues(fenetre);
    Placer(fenetre, prevues.value_or(QMargins()));
    if (!prevues && systeme.CadreAnnonce()
        && !fenetre.findChild<QObject *>(QLatin1String(PlacementApresCadre::kNom), Qt::FindDirectChildrenOnly))
        new PlacementApresCadre(fenetre);
}

bool SurWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
