#pragma once

#include "TQRPrintable.h"

#include <QImage>

// A picture of a report, printed at its natural size on the 96 ppi screen from its box's
// top-left corner, whatever resolution the file declares, and clipped to the box.
class TQRImage : public TQRPrintable
{
    Q_OBJECT
public:
    explicit TQRImage(QObject *parent = nullptr);

    const QImage &Picture() const { return m_picture; }
    void setPicture(const QImage &picture) { m_picture = picture; }

    void Print(QPainter &p, double scale) const override;

private:
    QImage m_picture;
};
