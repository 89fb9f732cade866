#pragma once

#include "TQuickRep.h"

#include <memory>

class TChart;
class TQRBand;
class TQRChart;
class TQRImage;
class TQRLabel;

// The printed A4 report of a QTc calculation: the patient's identity, the heart rate, RR and
// measured QT, the chart of the six corrected values and the six values, for the physician's
// file. It is never shown, only printed on the default printer.
class TQuickReportImage : public TQuickRep
{
    Q_OBJECT
public:
    explicit TQuickReportImage(QObject *parent = nullptr);
    ~TQuickReportImage() override;

    // The chart the report copies before each band. Not owned; without one the report chart
    // keeps what it holds.
    const TChart *SourceChart() const { return m_sourceChart; }
    void setSourceChart(const TChart *chart) { m_sourceChart = chart; }
    // Makes the report copy, before each band, the chart as `chart` draws it now: the main
    // window's chart may change while the page is made, the page stays the one asked for.
    void FigerSourceChart(const TChart &chart);

    // The report's data requests: copies the source chart into QRChart1. MoreData is left
    // as it is given, so the band prints once per print.
    void QuickRepNeedData(QObject *Sender, bool &MoreData);

    TQRBand *DetailBand1 = nullptr;

    TQRImage *QRImage1 = nullptr; // the side strip
    TQRImage *QRImage2 = nullptr; // the banner
    TQRChart *QRChart1 = nullptr;
    TChart *QRDBChart1 = nullptr; // the drawing chart inside QRChart1

    TQRLabel *QRLabel2 = nullptr;
    TQRLabel *QRLabel3 = nullptr;
    TQRLabel *QRLabel4 = nullptr;
    TQRLabel *QRLabel5 = nullptr;
    TQRLabel *QRLabel6 = nullptr;
    TQRLabel *QRLabel8 = nullptr;
    TQRLabel *QRLabel9 = nullptr;
    TQRLabel *QRLabel10 = nullptr;
    TQRLabel *QRLabel11 = nullptr;
    TQRLabel *QRLabel12 = nullptr;
    TQRLabel *QRLabel13 = nullptr;
    TQRLabel *QRLabel14 = nullptr;
    TQRLabel *QRLabel15 = nullptr;
    TQRLabel *QRLabel16 = nullptr;
    TQRLabel *QRLabel17 = nullptr;
    TQRLabel *QRLabel18 = nullptr;
    TQRLabel *QRLabel19 = nullptr;
    TQRLabel *QRLabel20 = nullptr;
    TQRLabel *QRLabel22 = nullptr;
    TQRLabel *QRLabel23 = nullptr;
    TQRLabel *QRLabel24 = nullptr;
    TQRLabel *QRLabel25 = nullptr;
    TQRLabel *QRLabel26 = nullptr;
    TQRLabel *QRLabel27 = nullptr;
    TQRLabel *QRLabel28 = nullptr;
    TQRLabel *QRLabel29 = nullptr;
    TQRLabel *QRLabel30 = nullptr;
    TQRLabel *QRLabel31 = nullptr;
    TQRLabel *QRLabel32 = nullptr;
    TQRLabel *QRLabel33 = nullptr;
    TQRLabel *QRLabel34 = nullptr;
    TQRLabel *QRLabel35 = nullptr;
    TQRLabel *QRLabel36 = nullptr;
    TQRLabel *QRLabel37 = nullptr;
    TQRLabel *QRLabel38 = nullptr;
    TQRLabel *QRLabel39 = nullptr;
    TQRLabel *QRLabel40 = nullptr;
    TQRLabel *QRLabel41 = nullptr;
    TQRLabel *QRLabel42 = nullptr;
    TQRLabel *QRLabel43 = nullptr;
    TQRLabel *QRLabel44 = nullptr;

private:
    const TChart *m_sourceChart = nullptr;
    std::unique_ptr<TChart> m_graphiqueFige; // the copy FigerSourceChart() keeps
};

// Makes the target's drawing chart draw what the source draws: its series destroyed, every
// setting of the source but size, position, border, visibility and series copied, and a copy
// of each source series with all its settings and bars attached.
void CopierGraphique(const TChart &source, TQRChart &target);
// The same into a chart of its own.
void CopierGraphique(const TChart &source, TChart &dessin);
