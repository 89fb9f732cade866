#include "TAsUrlLabel.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>

namespace {

TAsUrlLabel::Opener &opener()
{
    static TAsUrlLabel::Opener current;
    return current;
}

Qt::Alignment verticalFlag(TTextLayout layout)
{
    switch (layout) {
    case TTextLayout::tlTop:
        return Qt::AlignTop;
    case TTextLayout::tlCenter:
        return Qt::AlignVCenter;
    case TTextLayout::tlBottom:
        return Qt::AlignBottom;
    }
    return Qt::AlignTop;
}

} // namespace

TAsUrlLabel::TAsUrlLabel(QWidget *parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void TAsUrlLabel::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void TAsUrlLabel::setUrl(const QString &url)
{
    m_url = url;
}

void TAsUrlLabel::setFontColor(QColor c)
{
    if (c == m_fontColor)
        return;
    m_fontColor = c;
    update();
}

void TAsUrlLabel::setAlignment(Qt::Alignment horizontal)
{
    horizontal &= Qt::AlignHorizontal_Mask;
    if (horizontal == m_alignment)
        return;
    m_alignment = horizontal;
    update();
}

void TAsUrlLabel::setLayout(TTextLayout layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    update();
}

void TAsUrlLabel::setHoverCaption(const QString &caption)
{
    if (caption == m_hoverCaption)
        return;
    m_hoverCaption = caption;
    update();
}

void TAsUrlLabel::setHoverFont(const QFont &font)
{
    if (font == m_hoverFont)
        return;
    m_hoverFont = font;
    update();
}

void TAsUrlLabel::setHoverFontColor(QColor c)
{
    if (c == m_hoverFontColor)
        return;
    m_hoverFontColor = c;
    update();
}

void TAsUrlLabel::setHoverAlignment(Qt::Alignment horizontal)
{
    horizontal &= Qt::AlignHorizontal_Mask;
    if (horizontal == m_hoverAlignment)
        return;
    m_hoverAlignment = horizontal;
    update();
}

void TAsUrlLabel::setHoverLayout(TTextLayout layout)
{
    if (layout == m_hoverLayout)
        return;
    m_hoverLayout = layout;
    update();
}

void TAsUrlLabel::setOpener(Opener replacement)
{
    opener() = std::move(replacement);
}

void TAsUrlLabel::paintLabel(QPainter &p, const QRect &r) const
{
    // No background: the parent shows through in both looks.
    p.setFont(m_hovered ? m_hoverFont : font());
    p.setPen(m_hovered ? m_hoverFontColor : m_fontColor);
    const Qt::Alignment flags = m_hovered ? (m_hoverAlignment | verticalFlag(m_hoverLayout))
                                         : (m_alignment | verticalFlag(m_layout));
    p.drawText(r, int(flags | Qt::TextSingleLine), m_hovered ? m_hoverCaption : m_caption);
}

bool TAsUrlLabel::event(QEvent *e)
{
    // Handled here rather than in enterEvent() so that a plain QEvent::Enter counts too.
    if (e->type() == QEvent::Enter || e->type() == QEvent::Leave) {
        m_hovered = e->type() == QEvent::Enter;
        update();
    }
    // A window closed under the pointer (a right-click) sends no Leave: the link takes back its
    // kept look as it hides, for the next showing.
    if (e->type() == QEvent::Hide && m_hovered) {
        m_hovered = false;
        update();
    }
    return QWidget::event(e);
}

void TAsUrlLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintLabel(p, rect());
}

void TAsUrlLabel::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    m_pressed = true;
}

void TAsUrlLabel::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    const bool click = m_pressed && rect().contains(e->position().toPoint());
    m_pressed = false;
    if (click)
        Click();
}

void TAsUrlLabel::Click()
{
    emit clicked();
    openUrl();
}

void TAsUrlLabel::contextMenuEvent(QContextMenuEvent *e)
{
    // A right-click belongs to the window's context menu, never to the link.
    e->ignore();
}

void TAsUrlLabel::openUrl() const
{
    const QString address = m_url.trimmed();
    if (address.isEmpty())
        return;
    QUrl url(address);
    // The shell also opens an address written without its scheme ("www.exemple.fr").
    if (url.scheme().isEmpty())
        url = QUrl::fromUserInput(address);
    // The outcome is not looked at: an address nothing can open is a click without effect.
    if (opener())
        opener()(url);
    else
        QDesktopServices::openUrl(url);
}
