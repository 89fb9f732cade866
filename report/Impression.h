#pragma once

#include <QObject>

// The printed A4 report: never shown, only printed on the default printer.
class TQuickReportImage : public QObject
{
    Q_OBJECT
public:
    explicit TQuickReportImage(QObject *parent = nullptr);
};
