#pragma once

#include <QImage>
#include <QWidget>

// A picture on its parent's surface. With Transparent on, the colour of the
// picture's bottom-left pixel is not drawn, so the parent shows through it.
class TImage : public QWidget
{
    Q_OBJECT
public:
    explicit TImage(QWidget *parent = nullptr);

    QImage Picture() const { return m_picture; }
    void setPicture(const QImage &picture);

    bool Transparent() const { return m_transparent; }
    void setTransparent(bool transparent);

    // With AutoSize on, the widget takes the picture's size.
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool autoSize);

    void paintImage(QPainter &p, const QRect &r) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void preparer();

    QImage m_picture;
    QImage m_dessin; // the picture as drawn, the transparent colour keyed out
    bool m_transparent = false;
    bool m_autoSize = false;
};
