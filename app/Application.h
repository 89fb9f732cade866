#pragma once

#include <QApplication>
#include <QTranslator>

// The application object: one event loop, and the central report of every
// error that leaves an event handler, after which the loop goes on.
class TApplication : public QApplication
{
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

protected:
    bool event(QEvent *event) override;

private:
    void AppliquerPaletteLisible();

    // Qt's own French texts: the edit menus of the text fields and the standard buttons.
    QTranslator m_traductionQt;
};
