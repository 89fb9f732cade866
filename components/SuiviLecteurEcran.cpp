/*
 * Keeps two flags of the accessibility bus and tells the callback when their union changes. The
 * constructor subscribes to the changes and asks for the current values; both answers arrive
 * through the event loop and end in appliquer.
 */
#include "SuiviLecteurEcran.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace {

const QString kService = QStringLiteral("org.a11y.Bus");
const QString kChemin = QStringLiteral("/org/a11y/bus");
const QString kInterfaceEtat = QStringLiteral("org.a11y.Status");
const QString kProprietes = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

SuiviLecteurEcran::SuiviLecteurEcran(std::function<void(bool)> changement, QObject *parent)
    : QObject(parent)
    , m_changement(std::move(changement))
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus the state stays false and the callback is not called.
    if (!bus.isConnected())
        return;
    // Subscribed before the reading is asked for, so that a change between the two is not missed.
    bus.connect(kService, kChemin, kProprietes, QStringLiteral("PropertiesChanged"), this,
                SLOT(proprietesChangees(QString, QVariantMap, QStringList)));
    // Read without waiting: the answer comes back to the event loop.
    QDBusMessage lecture = QDBusMessage::createMethodCall(kService, kChemin, kProprietes, QStringLiteral("GetAll"));
    lecture << kInterfaceEtat;
    bus.callWithCallback(lecture, this, SLOT(proprietesLues(QVariantMap)));
}

void SuiviLecteurEcran::proprietesChangees(const QString &interface, const QVariantMap &changees, const QStringList &)
{
    if (interface == kInterfaceEtat)
        appliquer(changees);
}

void SuiviLecteurEcran::proprietesLues(const QVariantMap &proprietes)
{
    appliquer(proprietes);
}

void SuiviLecteurEcran::appliquer(const QVariantMap &proprietes)
{
    // A change signal may carry one property alone; the absent one keeps its last value.
    if (const auto it = proprietes.constFind(QStringLiteral("IsEnabled")); it != proprietes.cend())
        m_active = it->toBool();
    if (const auto it = proprietes.constFind(QStringLiteral("ScreenReaderEnabled")); it != proprietes.cend())
        m_lecteur = it->toBool();
    const bool actif = m_active || m_lecteur;
    // With IsEnabled already true, ScreenReaderEnabled turning true changes nothing and is not
    // reported.
    if (actif == m_actif)
        return;
    m_actif = actif;
    if (m_changement)
        m_changement(actif);
}
