#include "TTextFader.h"

#include "Accessibilite.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>

TTextFader::TTextFader(QWidget *parent)
    : QWidget(parent)
    , m_timer(new QTimer(this))
{
    // Every pixel comes from the composed picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_clock.start();
    // A coarse timer may fire 5 % late; each line would last 2 s instead of 1970 ms.
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &TTextFader::onTimer);
}

void TTextFader::setClock(std::function<qint64()> ms)
{
    m_clockSource = std::move(ms);
    schedule();
}

void TTextFader::setLines(const QStringList &lines)
{
    if (lines == m_lines)
        return;
    m_lines = lines;
    update();
}

void TTextFader::setLineDelay(int ms)
{
    m_lineDelay = qMax(0, ms);
}

void TTextFader::setFadeDelay(int ms)
{
    m_fadeDelay = qMax(0, ms);
}

void TTextFader::setFadeStep(int percent)
{
    m_fadeStep = qBound(1, percent, kFullyShown); // a fade must end
}

void TTextFader::setRepeatCount(int count)
{
    m_repeatCount = qMax(0, count);
}

void TTextFader::setAlignment(Qt::Alignment horizontal)
{
    horizontal &= Qt::AlignHorizontal_Mask;
    if (horizontal == m_alignment)
        return;
    m_alignment = horizontal;
    update();
}

void TTextFader::setWordWrap(bool wrap)
{
    if (wrap == m_wordWrap)
        return;
    m_wordWrap = wrap;
    update();
}

void TTextFader::setTransparent(bool transparent)
{
    if (transparent == m_transparent)
        return;
    m_transparent = transparent;
    update();
}

void TTextFader::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (m_active)
        m_due = ClockMs() + m_interval;
    schedule();
}

void TTextFader::selectNextLine()
{
    int next = m_index + 1;
    if (next >= m_lines.size()) {
        if (m_index >= 0) {
            ++m_cycles;
            if (m_repeatCount > 0 && m_cycles >= m_repeatCount) {
                setActive(false);
                return;
            }
        }
        next = 0;
    }
    m_previous = m_current;
    m_index = next;
    m_current = m_lines.at(next);
    m_progress = 0;
    m_interval = m_fadeDelay;
    // The line shown is the fader's name; a hidden fader keeps its cycle to itself.
    if (isVisible())
        AnnoncerNom(this);
}

void TTextFader::takeStep()
{
    if (m_progress >= kFullyShown) {
        if (m_lines.isEmpty()) {
            m_interval = m_lineDelay; // nothing to show yet: look again after a line's delay
            return;
        }
        selectNextLine();
        if (m_progress >= kFullyShown)
            return; // the last pass is over
    }
    m_progress = qMin(kFullyShown, m_progress + m_fadeStep);
    if (m_progress >= kFullyShown)
        m_interval = m_lineDelay;
}

void TTextFader::skipWholeCycles(qint64 clockMs)
{
    // From a line fully shown, a whole pass through the lines brings back the same state, one
    // cycle later; a fader hidden for hours skips those passes instead of stepping through them.
    if (m_repeatCount > 0 || m_index < 0 || m_progress < kFullyShown || m_lines.isEmpty())
        return;
    const qint64 stepsPerLine = (kFullyShown + m_fadeStep - 1) / m_fadeStep;
    const qint64 cycleMs = m_lines.size() * (m_lineDelay + (stepsPerLine - 1) * m_fadeDelay);
    if (cycleMs <= 0 || clockMs - m_due < cycleMs)
        return;
    const qint64 passes = (clockMs - m_due) / cycleMs;
    m_due += passes * cycleMs;
    m_cycles += int(passes);
}

void TTextFader::advanceTo(qint64 clockMs)
{
    skipWholeCycles(clockMs);
    while (m_active && m_due <= clockMs) {
        takeStep();
        if (m_interval <= 0) { // no delay: one step per pass of the event loop
            m_due = clockMs;
            return;
        }
        m_due += m_interval;
        skipWholeCycles(clockMs);
    }
}

void TTextFader::step()
{
    takeStep();
    m_due = ClockMs() + m_interval;
    schedule();
    repaint();
}

void TTextFader::onTimer()
{
    const int before = m_progress, index = m_index;
    advanceTo(ClockMs());
    schedule();
    if (m_progress != before || m_index != index)
        repaint();
}

void TTextFader::schedule()
{
    if (!m_active || !isVisible()) {
        m_timer->stop();
        return;
    }
    m_timer->start(int(std::clamp<qint64>(m_due - ClockMs(), 0, std::numeric_limits<int>::max())));
}

void TTextFader::showEvent(QShowEvent *)
{
    // The first paint, which follows, shows the state the clock has reached.
    advanceTo(ClockMs());
    schedule();
}

void TTextFader::hideEvent(QHideEvent *)
{
    m_timer->stop();
}

QColor TTextFader::backgroundColor() const
{
    // Over a plain window the background behind a transparent fader is the window's colour.
    const QWidget *behind = m_transparent && parentWidget() ? parentWidget() : this;
    return behind->palette().color(behind->backgroundRole());
}

QImage TTextFader::textImage(const QString &text, QSize size, QColor background, qreal devicePixelRatio) const
{
    // On a dense screen the picture has the screen's pixels, so the text is as sharp as a label's.
    QImage image((QSizeF(size) * devicePixelRatio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(background);
    if (text.isEmpty())
        return image;
    QPainter p(&image);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    // Without Qt::TextShowMnemonic an '&' is drawn as it stands.
    const int flags = int(m_alignment) | Qt::AlignTop | (m_wordWrap ? Qt::TextWordWrap : 0);
    const QRect area(0, 0, size.width(), size.height());
    const int textHeight = QFontMetrics(font()).boundingRect(area, flags, text).height();
    const int top = (size.height() - textHeight) / 2; // C++ division drops the fraction toward zero
    p.drawText(QRect(0, top, size.width(), textHeight), flags, text);
    return image;
}

QImage TTextFader::compose(QSize size, qreal devicePixelRatio) const
{
    const QColor background = backgroundColor();
    QImage result = textImage(m_current, size, background, devicePixelRatio);
    if (m_progress >= kFullyShown)
        return result;
    const QImage previous = textImage(m_previous, size, background, devicePixelRatio);
    const int shown = m_progress;
    const int hidden = kFullyShown - m_progress;
    // Each product is divided on its own with the fraction dropped: an integer rule, not a rounded mix.
    const auto blend = [shown, hidden](int current, int before) {
        return current * shown / kFullyShown + before * hidden / kFullyShown;
    };
    for (int y = 0; y < result.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        const auto *old = reinterpret_cast<const QRgb *>(previous.constScanLine(y));
        for (int x = 0; x < result.width(); ++x)
            line[x] = qRgb(blend(qRed(line[x]), qRed(old[x])), blend(qGreen(line[x]), qGreen(old[x])),
                           blend(qBlue(line[x]), qBlue(old[x])));
    }
    return result;
}

QImage TTextFader::image() const
{
    return compose(size());
}

void TTextFader::paintFader(QPainter &p, const QRect &r) const
{
    p.drawImage(r.topLeft(), compose(r.size(), p.device() ? p.device()->devicePixelRatio() : 1.0));
}

void TTextFader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintFader(p, rect());
}
