/*
 * Compares Qt's platform name, read afresh at each call, with the systems compiled in, and falls
 * back on a shared base-class object whose defaults ask nothing.
 */
#include "SystemeFenetres.h"

#include "Fournisseurs.h"

#include <QGuiApplication>

SystemeFenetres &SystemeFenetres::Courant()
{
    static SystemeFenetres neutre;
    const QString nom = QGuiApplication::platformName();
#ifdef Q_OS_WIN
    if (nom == QLatin1String("windows"))
        return SystemeFenetresWindows();
#else
    if (nom == QLatin1String("xcb"))
        return SystemeFenetresXcb();
    // A prefix, so that variants such as "wayland-egl" match too.
    if (nom.startsWith(QLatin1String("wayland")))
        return SystemeFenetresWayland();
#endif
    return neutre;
}

bool SansTitreAvecBordure(Qt::WindowFlags flags)
{
    // Without CustomizeWindowHint, a missing title hint proves nothing: plain Qt::Window gives
    // false.
    return flags.testFlag(Qt::CustomizeWindowHint) && !flags.testFlag(Qt::WindowTitleHint)
           && !flags.testFlag(Qt::FramelessWindowHint);
}
