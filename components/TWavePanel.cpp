/*
 * Moves a run of colour stripes across the panel: a repeating timer calls step, which shifts an
 * offset and requests a repaint, and paintWave draws the cached run from that offset. The colour
 * setters rebuild the cache before repainting. Setters return early on an unchanged value, which
 * avoids needless repaints and timer restarts.
 */
#include "TWavePanel.h"

#include <QPainter>
#include <QTimer>

TWavePanel::TWavePanel(QWidget *parent)
    : QWidget(parent)
    , m_timer(new QTimer(this))
{
    // The wave covers its whole rectangle: nothing beneath it needs painting at each step.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_timer->setInterval(kStepInterval);
    connect(m_timer, &QTimer::timeout, this, &TWavePanel::step);
    if (m_active)
        m_timer->start();
}

void TWavePanel::setStepSize(int pixels)
{
    pixels = qMax(1, pixels); // a run needs stripes at least one pixel wide to move
    if (pixels == m_stepSize)
        return;
    m_stepSize = pixels;
    update();
}

void TWavePanel::setStepColor(int perChannel)
{
    perChannel = qMax(1, perChannel); // a zero step would never reach ToColor
    if (perChannel == m_stepColor)
        return;
    m_stepColor = perChannel;
    m_run = computeRun();
    update();
}

void TWavePanel::setFromColor(QColor c)
{
    if (c == m_fromColor)
        return;
    m_fromColor = c;
    m_run = computeRun();
    update();
}

void TWavePanel::setToColor(QColor c)
{
    if (c == m_toColor)
        return;
    m_toColor = c;
    m_run = computeRun();
    update();
}

void TWavePanel::setDirection(TWaveDirection direction)
{
    if (direction == m_direction)
        return;
    m_direction = direction;
    update();
}

void TWavePanel::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (m_active)
        m_timer->start();
    else
        m_timer->stop();
}

void TWavePanel::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

// Also runs as m_run's initializer, so both colours and m_stepColor must stay declared before
// m_run.
QList<QColor> TWavePanel::computeRun() const
{
    // Clamps at the target: with a step of 5, 12 towards 20 gives 17, then 20.
    const auto towards = [this](int value, int target) {
        return value < target ? qMin(value + m_stepColor, target) : qMax(value - m_stepColor, target);
    };
    // Rebuilding both ends from rgb() drops alpha and other colour models; otherwise c might never
    // equal the target and the loop would not end.
    QList<QColor> up{QColor(m_fromColor.rgb())};
    QColor c = up.front();
    const QColor to(m_toColor.rgb());
    while (c != to) {
        c = QColor(towards(c.red(), to.red()), towards(c.green(), to.green()), towards(c.blue(), to.blue()));
        up.append(c);
    }
    QList<QColor> run = up;
    // Starts below the peak so it is not doubled: 3 colours up give 5 stripes, and equal end
    // colours give one.
    for (qsizetype i = up.size() - 2; i >= 0; --i)
        run.append(up.at(i));
    return run;
}

void TWavePanel::step()
{
    m_offset += m_stepSize;
    // Once the run's start has gone past the far edge it enters again from the near one.
    if (m_offset >= width())
        m_offset = 0;
    update();
}

void TWavePanel::paintWave(QPainter &p, const QRect &r) const
{
    p.save();
    p.setClipRect(r);
    // The stripes may cover only part of the rectangle, and an opaque widget must paint the rest
    // itself.
    p.fillRect(r, m_fromColor);
    const QList<QColor> &run = m_run;
    const bool leftToRight = m_direction == TWaveDirection::drLeftToRight;
    for (qsizetype k = 0; k < run.size(); ++k) {
        const int along = m_offset + int(k) * m_stepSize;
        // Mirrored case: with the right edge at 99, along 0 and 15-pixel stripes, x is 85 and the
        // stripe ends at 99.
        const int x = leftToRight ? r.left() + along : r.right() + 1 - along - m_stepSize;
        p.fillRect(QRect(x, r.top(), m_stepSize, r.height()), run.at(k));
    }
    if (!m_caption.isEmpty()) {
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r, Qt::AlignCenter, m_caption);
    }
    p.restore();
}

void TWavePanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintWave(p, rect());
}
