#pragma once

#include <QObject>

// Theme interface component: kept for the window's component set, it has no visible effect.
class TXPThemeAPI : public QObject
{
    Q_OBJECT
public:
    explicit TXPThemeAPI(QObject *parent = nullptr);
};
