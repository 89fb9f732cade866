#pragma once

#include "TQRPrintable.h"

#include <QImage>
#include <QTimer>

// A picture of a report, printed at its natural size on the 96 ppi screen from its box's
// top-left corner, whatever resolution the file declares, and clipped to the box. A picture
// drawn denser for the printer carries it in its device pixel ratio (a file named NAME@4x has
// 4 pixels a screen pixel): it keeps the same size on paper and gives the page its pixels.
class TQRImage : public TQRPrintable
{
    Q_OBJECT
public:
    explicit TQRImage(QObject *parent = nullptr);

    // The picture, read from its file on first use when it was given as one.
    const QImage &Picture() const;
    void setPicture(const QImage &picture);
    // A report is printed far less often than the program starts: its pictures
    // are decoded when first printed, not when the report is created.
    void setPictureFile(const QString &file);

    void Print(QPainter &p, double scale) const override;

private:
    QImage LireFichier() const;

    static constexpr int kGardeMs = 1000; // how long a decoded file outlives the last page drawn

    QString m_file;
    mutable QImage m_picture;
    mutable QTimer m_liberation;
};
