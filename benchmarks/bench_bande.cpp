// The idle baseline of tools/bench-demarrage: a bare Qt window of the main window's size
// holding one 792 x 17 strip repainted every 50 ms, as the program's wave strip is.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

class Bande : public QWidget
{
public:
    explicit Bande(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        connect(&m_minuterie, &QTimer::timeout, this, [this] {
            m_decalage = (m_decalage + 15) % width();
            update();
        });
        m_minuterie.start(50);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(108, 108, 0));
        p.fillRect(QRect(m_decalage, 0, 15, height()), QColor(232, 232, 0));
    }

private:
    QTimer m_minuterie;
    int m_decalage = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget fenetre;
    fenetre.setFixedSize(792, 566);
    auto *bande = new Bande(&fenetre);
    bande->setGeometry(-3, 481, 792, 17);
    fenetre.show();
    return application.exec();
}
