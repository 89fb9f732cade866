#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <functional>

class QTimer;

// One line of text that cycles through its lines, each cross-fading in over the previous one.
//
// The steps follow a clock started at creation: step k is due at the sum of the intervals before
// it, so a late timer does not push every later line back. While the fader is not visible it
// sleeps; when shown, it takes at once every step its clock has reached, so a window opened later
// shows the line and the blend the cycle has got to.
class TTextFader : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFirstStepDelay = 5; // ms from creation to the first step
    static constexpr int kFullyShown = 100;   // fade progress, in percent, of a text fully shown

    explicit TTextFader(QWidget *parent = nullptr);

    QStringList Lines() const { return m_lines; }
    void setLines(const QStringList &lines);
    // Delays and the step take effect from the next step on.
    int LineDelay() const { return m_lineDelay; }
    void setLineDelay(int ms);
    int FadeDelay() const { return m_fadeDelay; }
    void setFadeDelay(int ms);
    int FadeStep() const { return m_fadeStep; }
    void setFadeStep(int percent);
    // Number of passes through the lines before the fader stops on the last one; 0: endless.
    int RepeatCount() const { return m_repeatCount; }
    void setRepeatCount(int count);
    Qt::Alignment Alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment horizontal);
    bool WordWrap() const { return m_wordWrap; }
    void setWordWrap(bool wrap);
    // When on, the parent's background colour is behind the text, else the fader's own.
    bool Transparent() const { return m_transparent; }
    void setTransparent(bool transparent);
    bool Active() const { return m_active; }
    void setActive(bool active);

    // -1 until the first line is selected.
    int LineIndex() const { return m_index; }
    QString CurrentText() const { return m_current; }
    int Progress() const { return m_progress; }
    // Time in ms from the last step to the next one.
    int Interval() const { return m_interval; }
    // When the next step is due, in ms on the fader's clock (which starts at creation).
    qint64 NextStepDue() const { return m_due; }
    qint64 ClockMs() const { return m_clockSource ? m_clockSource() : m_clock.elapsed(); }
    // Replaces the fader's clock by `ms`, which gives the ms since the fader's creation (a test's
    // hand-driven clock); an empty function gives it back its own.
    void setClock(std::function<qint64()> ms);
    // Returns to the first line so far.
    int Cycles() const { return m_cycles; }

    // The picture a repaint copies to the screen: background and text(s), composed off-screen.
    QImage image() const;

    void paintFader(QPainter &p, const QRect &r) const;

    // Takes every step due by `clockMs` on the fader's clock, without repainting.
    void advanceTo(qint64 clockMs);

public slots:
    // Takes the next step now and repaints; the following steps are timed from now.
    void step();

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    void takeStep();
    void onTimer();
    void schedule();
    void skipWholeCycles(qint64 clockMs);
    QImage compose(QSize size, qreal devicePixelRatio = 1.0) const;
    QImage textImage(const QString &text, QSize size, QColor background, qreal devicePixelRatio) const;
    QColor backgroundColor() const;
    void selectNextLine();

    QStringList m_lines;
    int m_lineDelay = 1250;
    int m_fadeDelay = 30;
    int m_fadeStep = 4;
    int m_repeatCount = 0;
    Qt::Alignment m_alignment = Qt::AlignHCenter;
    bool m_wordWrap = true;
    bool m_transparent = true;
    bool m_active = true;

    int m_index = -1;
    QString m_current;
    QString m_previous;
    int m_progress = kFullyShown;
    int m_interval = kFirstStepDelay;
    int m_cycles = 0;
    QElapsedTimer m_clock;
    std::function<qint64()> m_clockSource; // empty: m_clock
    qint64 m_due = kFirstStepDelay;
    QTimer *m_timer = nullptr;
};
