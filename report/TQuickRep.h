#pragma once

#include <QList>
#include <QMarginsF>
#include <QObject>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <functional>

class QPainter;
class TQRBand;

// A banded report printed straight to the system's default printer, without preview or
// dialog: it asks its owner for data before each band and once after the last one.
class TQuickRep : public QObject
{
    Q_OBJECT
public:
    // Called with the report as Sender; MoreData is true before the first request and false
    // before every later one, and a band is printed after each request that leaves it true.
    using TQRNotifyOperationEvent = std::function<void(QObject *Sender, bool &MoreData)>;

    explicit TQuickRep(QObject *parent = nullptr);
    ~TQuickRep() override;

    const QString &ReportTitle() const { return m_reportTitle; }
    void setReportTitle(const QString &title) { m_reportTitle = title; }
    QPageSize::PageSizeId PaperSize() const { return m_paperSize; }
    void setPaperSize(QPageSize::PageSizeId size) { m_paperSize = size; }
    QPageLayout::Orientation Orientation() const { return m_orientation; }
    void setOrientation(QPageLayout::Orientation orientation) { m_orientation = orientation; }
    // Tenths of a millimetre from each edge of the sheet.
    const QMarginsF &Margins() const { return m_margins; }
    void setMargins(const QMarginsF &margins) { m_margins = margins; }
    int Copies() const { return m_copies; }
    void setCopies(int copies) { m_copies = copies; }
    // There is no progress window: printing shows nothing on screen.
    bool ShowProgress() const { return false; }

    const TQRNotifyOperationEvent &OnNeedData() const { return m_onNeedData; }
    void setOnNeedData(TQRNotifyOperationEvent handler) { m_onNeedData = std::move(handler); }

    // Appends a band, printed after those already there; the report takes ownership.
    void AddBand(TQRBand *band);
    const QList<TQRBand *> &Bands() const { return m_bands; }

    bool Producing() const { return m_producing; }

    // Prints the report on the default printer and returns once the page is handed over.
    // Does nothing while a print is being produced. EPrinter when there is no printer or no
    // default printer, before any data is requested.
    void Print();

private:
    void needData(bool &moreData);

    QString m_reportTitle;
    QPageSize::PageSizeId m_paperSize = QPageSize::A4;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QMarginsF m_margins{100, 100, 100, 100};
    int m_copies = 1;
    TQRNotifyOperationEvent m_onNeedData;
    QList<TQRBand *> m_bands;
    bool m_producing = false;
};
