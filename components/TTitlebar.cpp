#include "TTitlebar.h"

#include <QWidget>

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
    form->setWindowFlags((flags & Qt::WindowType_Mask) | kIndicesSansTitre);
    if (form->size() != clientSize)
        form->resize(clientSize);
    if (visible)
        form->show();
    m_captionRemoved = true;
}
