#include "TTitlebar.h"

#include "SystemeFenetres.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <stdexcept>

TTitlebar::TTitlebar(QWidget *form)
    : QObject(form)
{
    if (!form)
        throw std::invalid_argument("TTitlebar: a title-bar switch needs the form it belongs to");

    const Qt::WindowFlags flags = form->windowFlags();
    const bool captionGone = flags.testFlag(Qt::FramelessWindowHint)
        || (flags.testFlag(Qt::CustomizeWindowHint) && !flags.testFlag(Qt::WindowTitleHint));
    if (captionGone)
        return;

    // Changing the flags re-creates the native window: keep what the form had set.
    const QSize clientSize = form->size();
    const bool visible = form->isVisible();
    // Where the platform would draw a caption bar of its own on any framed window (Qt's Wayland
    // plugin), the form asks for no frame at all.
    form->setWindowFlags((flags & Qt::WindowType_Mask) | kIndicesSansTitre
                         | SystemeFenetres::Courant().IndicesSansTitreEnPlus());
    if (form->size() != clientSize)
        form->resize(clientSize);
    m_captionRemoved = true;
    form->installEventFilter(this);
    if (visible)
        form->show();
}

bool TTitlebar::eventFilter(QObject *watched, QEvent *event)
{
    // The form's show event comes before its native window is mapped, each time it is shown.
    if (event->type() == QEvent::Show && watched == parent()) {
        auto *form = static_cast<QWidget *>(watched);
        if (QWindow *window = form->windowHandle(); window && SansTitreAvecBordure(form->windowFlags()))
            SystemeFenetres::Courant().DemanderBordureSansTitre(*window);
    }
    return QObject::eventFilter(watched, event);
}
