#pragma once

#include "Palette.h"

#include <QColor>
#include <QList>
#include <QWidget>

class QTimer;

enum class TWaveDirection { drLeftToRight, drRightToLeft };

// Animated strip: a run of colour stripes travelling across the panel.
class TWavePanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kStepInterval = 50; // ms between two moves of the run

    explicit TWavePanel(QWidget *parent = nullptr);

    int StepSize() const { return m_stepSize; }
    void setStepSize(int pixels);
    int StepColor() const { return m_stepColor; }
    void setStepColor(int perChannel);
    QColor FromColor() const { return m_fromColor; }
    void setFromColor(QColor c);
    QColor ToColor() const { return m_toColor; }
    void setToColor(QColor c);
    TWaveDirection Direction() const { return m_direction; }
    void setDirection(TWaveDirection direction);
    bool Active() const { return m_active; }
    void setActive(bool active);
    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);

    // Distance in pixels of the run's start from the edge it leaves.
    int Offset() const { return m_offset; }

    // The run's colours, one a stripe: FromColor up to ToColor and back down to FromColor.
    // Worked out when a colour setting changes, not at each step.
    QList<QColor> RunColors() const { return m_run; }

    void paintWave(QPainter &p, const QRect &r) const;

public slots:
    void step();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<QColor> computeRun() const;

    int m_stepSize = 15;
    int m_stepColor = 5;
    QColor m_fromColor = Palette::OliveFonce;
    QColor m_toColor = Palette::JauneVague;
    TWaveDirection m_direction = TWaveDirection::drLeftToRight;
    bool m_active = true;
    QString m_caption;
    int m_offset = 0;
    QList<QColor> m_run = computeRun();
    QTimer *m_timer = nullptr;
};
