#include "Fournisseurs.h"
#include "SystemeFenetres.h"

#include <QWidget>
#include <QWindow>

namespace {

// Windows draws the frame of every window itself, from the window's styles, and Qt's windows
// plugin turns a form's flags into those styles: a form without caption bar (CustomizeWindowHint
// without WindowTitleHint) gets a border and no caption, with nothing to ask. The frame is known
// as soon as the native window exists, before it is shown: Windows computes it from the styles.
class Windows final : public SystemeFenetres
{
public:
    std::optional<QMargins> MargesPrevues(const QWidget &fenetre) override
    {
        // The native window, created hidden, is what Windows measures the frame of.
        const_cast<QWidget &>(fenetre).winId();
        if (const QWindow *propre = fenetre.windowHandle())
            return propre->frameMargins();
        return std::nullopt;
    }

    std::optional<QMargins> MargesActuelles(const QWidget &fenetre) override
    {
        const QWindow *propre = fenetre.windowHandle();
        if (!propre || !fenetre.isVisible())
            return std::nullopt;
        return propre->frameMargins();
    }
};

} // namespace

SystemeFenetres &SystemeFenetresWindows()
{
    static Windows windows;
    return windows;
}
