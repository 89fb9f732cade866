#include "TGradPan.h"

#include <QContextMenuEvent>
#include <QPainter>

TGradPan::TGradPan(QWidget *parent)
    : QWidget(parent)
    , m_clientArea(new QWidget(this))
{
    setFocusPolicy(Qt::NoFocus);
    setContentsMargins(kEdgeWidth, kEdgeWidth, kEdgeWidth, kEdgeWidth);
    m_clientArea->setGeometry(contentsRect());
}

void TGradPan::setColorStart(QColor c)
{
    if (c == m_colorStart)
        return;
    m_colorStart = c;
    update();
}

void TGradPan::setColorEnd(QColor c)
{
    if (c == m_colorEnd)
        return;
    m_colorEnd = c;
    update();
}

void TGradPan::setBackGroundEffect(TBackGroundEffect effect)
{
    if (effect == m_effect)
        return;
    m_effect = effect;
    update();
}

// The gradient is symmetric: stripe i and stripe 99 - i share a colour. With
// k = min(i, 99 - i), from 0 at both ends to 49 at the two middle stripes, each channel is
//     start + (end - start) * k / 49
// in integer arithmetic (the quotient truncated toward zero), so stripes 0 and 99 are exactly
// ColorStart, stripes 49 and 50 exactly ColorEnd, and each step between neighbours is even.
QColor TGradPan::StripeColor(int index) const
{
    constexpr int kHalf = kStripeCount / 2 - 1;
    const int k = qMin(index, kStripeCount - 1 - index);
    const auto channel = [k](int start, int end) { return start + (end - start) * k / kHalf; };
    return QColor(channel(m_colorStart.red(), m_colorEnd.red()),
                  channel(m_colorStart.green(), m_colorEnd.green()),
                  channel(m_colorStart.blue(), m_colorEnd.blue()));
}

void TGradPan::paintGradient(QPainter &p, const QRect &r) const
{
    // Sunken edge as the platform draws a client edge: shadow over dark shadow at top and
    // left, highlight over light at bottom and right.
    const QPalette &pal = palette();
    const auto line = [&p](int x, int y, int w, int h, const QColor &c) { p.fillRect(QRect(x, y, w, h), c); };
    line(r.left(), r.top(), r.width(), 1, pal.color(QPalette::Dark));
    line(r.left(), r.top(), 1, r.height(), pal.color(QPalette::Dark));
    line(r.left(), r.bottom(), r.width(), 1, pal.color(QPalette::Light));
    line(r.right(), r.top(), 1, r.height(), pal.color(QPalette::Light));
    const QRect inner = r.adjusted(1, 1, -1, -1);
    line(inner.left(), inner.top(), inner.width(), 1, pal.color(QPalette::Shadow));
    line(inner.left(), inner.top(), 1, inner.height(), pal.color(QPalette::Shadow));
    line(inner.left(), inner.bottom(), inner.width(), 1, pal.color(QPalette::Midlight));
    line(inner.right(), inner.top(), 1, inner.height(), pal.color(QPalette::Midlight));

    const QRect client = r.adjusted(kEdgeWidth, kEdgeWidth, -kEdgeWidth, -kEdgeWidth);
    const bool vertical = m_effect == TBackGroundEffect::bdVertIn;
    const int length = vertical ? client.width() : client.height();
    // Stripe i covers [i * length / 100, (i + 1) * length / 100): equal up to one pixel.
    for (int i = 0; i < kStripeCount; ++i) {
        const int from = i * length / kStripeCount;
        const int to = (i + 1) * length / kStripeCount;
        if (to <= from)
            continue;
        const QRect stripe = vertical
            ? QRect(client.left() + from, client.top(), to - from, client.height())
            : QRect(client.left(), client.top() + from, client.width(), to - from);
        p.fillRect(stripe, StripeColor(i));
    }
}

void TGradPan::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintGradient(p, rect());
}

void TGradPan::resizeEvent(QResizeEvent *)
{
    m_clientArea->setGeometry(contentsRect());
}

void TGradPan::contextMenuEvent(QContextMenuEvent *event)
{
    // The window's own context menu answers a right-click on a panel.
    event->ignore();
}
