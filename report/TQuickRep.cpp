#include "TQuickRep.h"

#include "EPrinter.h"
#include "TQRBand.h"
#include "TQRPrintable.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>

TQuickRep::TQuickRep(QObject *parent)
    : QObject(parent)
{
}

TQuickRep::~TQuickRep() = default;

void TQuickRep::AddBand(TQRBand *band)
{
    band->setParent(this);
    m_bands.append(band);
}

void TQuickRep::needData(bool &moreData)
{
    if (m_onNeedData)
        m_onNeedData(this, moreData);
}

void TQuickRep::Print()
{
    if (m_producing)
        return;
    // A bare QPrinter would fall back silently on a PDF file or on any queue: only the
    // default printer is ever used.
    const QPrinterInfo imprimante = QPrinterInfo::defaultPrinter();
    if (imprimante.isNull()) {
        if (QPrinterInfo::availablePrinters().isEmpty())
            throw EPrinter("Aucune imprimante n'est installée");
        throw EPrinter("Aucune imprimante par défaut sélectionnée");
    }
    m_producing = true;
    const auto finDeProduction = qScopeGuard([this] { m_producing = false; });

    QPrinter printer(imprimante, QPrinter::HighResolution);
    // Each request is kept only where the printer supports it. A full page with no margins
    // puts the device's origin at the sheet's corner, where the layout is measured from.
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(m_paperSize));
    printer.setPageOrientation(m_orientation);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer.setCopyCount(m_copies);
    printer.setPaperSource(QPrinter::Auto);
    printer.setDuplex(QPrinter::DuplexNone);
    printer.setDocName(m_reportTitle);

    bool moreData = true;
    needData(moreData);
    if (!moreData)
        return;
    // Windows repaint while the page is produced; a print asked for meanwhile starts nothing.
    QCoreApplication::processEvents();

    QPainter p;
    if (!p.begin(&printer))
        throw EPrinter("L'impression n'a pas pu commencer sur l'imprimante " + imprimante.printerName().toStdString());
    // Positions are converted to device pixels rather than scaling the painter, which
    // would scale the fonts' point sizes too.
    const double scale = printer.resolution() / TQRPrintable::kDixiemesParPouce;
    const double hautDePage = m_margins.top();
    const double basDePage = QPageSize(m_paperSize).size(QPageSize::Millimeter).height() * 10 - m_margins.bottom();
    bool pageCommencee = false;
    double y = hautDePage;
    while (moreData) {
        for (const TQRBand *band : std::as_const(m_bands)) {
            // A band too tall for any page prints where it stands rather than on a page of
            // its own: it runs past the bottom margin.
            const bool tiendraitSurPageVide = band->Height() <= basDePage - hautDePage;
            if (!pageCommencee) {
                pageCommencee = true;
            } else if (band->Height() > basDePage - y && tiendraitSurPageVide) {
                printer.newPage();
                y = hautDePage;
            }
            p.save();
            p.translate(0, (y - band->Top()) * scale);
            band->Print(p, scale);
            p.restore();
            y += band->Height();
        }
        moreData = false;
        needData(moreData);
    }
    p.end();
}
