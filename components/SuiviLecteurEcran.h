#pragma once

#include <QObject>
#include <QVariantMap>

#include <functional>

// Follows the desktop's word on assistive technologies: the accessibility bus's `IsEnabled` and
// `ScreenReaderEnabled` (org.a11y.Status on the session bus), read at start and on each change.
// Qt reads them once, when it joins the bus: a screen reader started after the program would find
// it silent. The program therefore has Qt join the accessibility bus from the start, and lets this
// watcher tell when someone listens.
class SuiviLecteurEcran : public QObject
{
    Q_OBJECT
public:
    // `changement` is called with the new state each time it changes, the first reading included.
    SuiviLecteurEcran(std::function<void(bool)> changement, QObject *parent = nullptr);

    bool Actif() const { return m_actif; }

private slots:
    void proprietesChangees(const QString &interface, const QVariantMap &changees, const QStringList &perimees);
    void proprietesLues(const QVariantMap &proprietes);

private:
    void appliquer(const QVariantMap &proprietes);

    std::function<void(bool)> m_changement;
    bool m_active = false;     // IsEnabled
    bool m_lecteur = false;    // ScreenReaderEnabled
    bool m_actif = false;
};
