// A bare Qt Widgets program of the main window's size: one 792 x 566 window
// with a few labels, quitting after its first paint. The reference of
// tools/bench-demarrage.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace {

class Fenetre : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    Fenetre fenetre;
    fenetre.setFixedSize(792, 566);
    for (int i = 0; i < 6; ++i) {
        auto *label = new QLabel(QStringLiteral("Libell\u00e9 %1").arg(i), &fenetre);
        label->setGeometry(24, 112 + 24 * i, 200, 17);
    }
    fenetre.show();
    return application.exec();
}
