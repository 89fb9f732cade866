#pragma once

#include "EchangeImpression.h"

#include <QList>
#include <QMarginsF>
#include <QObject>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>

#include <exception>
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
    const TQRNotifyOperationEvent &OnNeedData() const { return m_onNeedData; }
    void setOnNeedData(TQRNotifyOperationEvent handler) { m_onNeedData = std::move(handler); }

    // Appends a band, printed after those already there; the report takes ownership.
    void AddBand(TQRBand *band);
    const QList<TQRBand *> &Bands() const { return m_bands; }

    // From Print() to PrintEnded().
    bool Producing() const { return m_producing; }

    // Starts printing the report on the default printer and returns at once; PrintEnded()
    // says how it ended. The printer is looked up first, off the interface thread; the data
    // request and the band then run here, the windows' events dispatched between the two.
    // Does nothing while a print is being produced. No progress window is shown.
    void Print();

    // The page of one print as a PDF document, on paper of that size in millimetres (the
    // report's own paper by default): the same data requests and the same drawing as a print.
    // Empty while a print is being produced.
    QByteArray PagePdf(QSizeF papierMm = {});
    // The same page recorded sheet by sheet (PeindreFeuille plays it), as a print system that
    // paints the page itself is given it. Empty while a print is being produced.
    ServiceImpression::Page PageEnregistree(QSizeF papierMm = {});
    // Writes PagePdf() to `chemin` whole or not at all (EcrireSurement). False, with the
    // reason in French in `erreur`, on failure.
    bool EnregistrerPdf(const QString &chemin, QString *erreur);

signals:
    // A print has ended: the page is with the print system, or why it is not.
    void PrintEnded(const FinImpression &fin);

private:
    void needData(bool &moreData);
    QPageSize papier(QSizeF papierMm) const;
    // The page of PagePdf() or PageEnregistree(): the data requests and the drawing of a print.
    ServiceImpression::Page pageHorsImpression(bool enregistree, QSizeF papierMm);
    // The band and the data request after it, onto a PDF page of that paper.
    QByteArray dessinerPage(QSizeF papierMm);
    // The same drawing recorded sheet by sheet, for a print system that paints it itself.
    ServiceImpression::Page enregistrerPage(QSizeF papierMm);
    // The bands and their data requests, from the top margin down; `nouvelleFeuille` is called
    // before a band that does not fit on what is left of the sheet.
    void peindreBandes(QPainter &p, const QPageSize &feuille, const std::function<void()> &nouvelleFeuille);
    void commencerLaPage(const ServiceImpression::Imprimante &imprimante);
    void finirLaPage(const ServiceImpression::Imprimante &imprimante);
    void echouer(std::exception_ptr erreur);
    void terminer(const FinImpression &fin);

    QString m_reportTitle;
    QPageSize::PageSizeId m_paperSize = QPageSize::A4;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QMarginsF m_margins{100, 100, 100, 100};
    int m_copies = 1;
    TQRNotifyOperationEvent m_onNeedData;
    QList<TQRBand *> m_bands;
    bool m_producing = false;
    unsigned m_impression = 0; // counts the prints, so that a step of an ended one is dropped
    EchangeImpression *m_echange = nullptr;
};
