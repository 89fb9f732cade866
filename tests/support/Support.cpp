#include "Support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace Support {

void SurProchainModal(std::function<void(QWidget *)> action, int delaiMs)
{
    auto *minuterie = new QTimer(qApp);
    auto *horloge = new QElapsedTimer;
    horloge->start();
    minuterie->setInterval(10);
    QObject::connect(minuterie, &QTimer::timeout, minuterie, [=]() {
        QWidget *modal = QApplication::activeModalWidget();
        const bool trouve = modal && modal->isVisible();
        if (!trouve && horloge->elapsed() <= delaiMs)
            return;
        minuterie->stop();
        minuterie->deleteLater();
        delete horloge;
        if (trouve)
            action(modal);
        else
            qWarning("Support::SurProchainModal: no modal widget appeared");
    });
    minuterie->start();
}

void TaperDansProchainModal(int touche)
{
    SurProchainModal([touche](QWidget *modal) {
        QTest::keyClick(modal, static_cast<Qt::Key>(touche));
    });
}

} // namespace Support
