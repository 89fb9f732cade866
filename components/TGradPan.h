#pragma once

#include <QColor>
#include <QWidget>

enum class TBackGroundEffect { bdVertIn, bdHorzIn };

// Gradient panel with a sunken client edge: the banners and bars behind other components.
class TGradPan : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kEdgeWidth = 2;    // a sunken client edge: two 1-pixel lines
    static constexpr int kStripeCount = 100;

    explicit TGradPan(QWidget *parent = nullptr);

    QColor ColorStart() const { return m_colorStart; }
    void setColorStart(QColor c);
    QColor ColorEnd() const { return m_colorEnd; }
    void setColorEnd(QColor c);
    TBackGroundEffect BackGroundEffect() const { return m_effect; }
    void setBackGroundEffect(TBackGroundEffect effect);

    // The inside of the edge, where the owner parents the panel's children so that their
    // positions count from the client area, as in the designer. It follows the panel's size
    // through resize events, which a hidden panel receives when it is first shown.
    QWidget *ClientArea() const { return m_clientArea; }

    // Colour of stripe `index` (0 .. kStripeCount - 1) of the gradient.
    QColor StripeColor(int index) const;

    void paintGradient(QPainter &p, const QRect &r) const;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QColor m_colorStart = Qt::white;
    QColor m_colorEnd = Qt::black;
    TBackGroundEffect m_effect = TBackGroundEffect::bdVertIn;
    QWidget *m_clientArea = nullptr;
};
