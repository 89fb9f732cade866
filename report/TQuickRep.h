#pragma once

#include <QList>
#include <QMarginsF>
#include <QObject>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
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

    // The longest the interface waits for the print server, from the start of a print to the
    // page handed over or given up.
    static constexpr int kDelaiServeurMs = 1800;

    // Prints the report on the default printer and returns once the page is in the printer's
    // queue. The print server is asked off the interface thread, which keeps repainting while
    // it waits. Does nothing while a print is being produced. EPrinter, saying why in French,
    // whenever the page does not reach the queue: no printer, no default printer, a server
    // that is down or does not answer within kDelaiServeurMs, a job refused; data is asked
    // for only once a printer has been found.
    void Print();
    // After a print, a word for the user on a page that is queued but will not print at once
    // (its printer is stopped); empty otherwise.
    const QString &Remarque() const { return m_remarque; }

    // The page of one print as a PDF document, on paper of that size in millimetres (the
    // report's own paper by default): the same data requests and the same drawing as a print.
    // Empty while a print is being produced.
    QByteArray PagePdf(QSizeF papierMm = {});
    // Writes PagePdf() to `chemin` whole or not at all (EcrireSurement). False, with the
    // reason in French in `erreur`, on failure.
    bool EnregistrerPdf(const QString &chemin, QString *erreur);

private:
    void needData(bool &moreData);
    QByteArray produirePage(QSizeF papierMm);

    QString m_reportTitle;
    QPageSize::PageSizeId m_paperSize = QPageSize::A4;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QMarginsF m_margins{100, 100, 100, 100};
    int m_copies = 1;
    TQRNotifyOperationEvent m_onNeedData;
    QList<TQRBand *> m_bands;
    bool m_producing = false;
    QString m_remarque;
};
