// The fading line's timing as the X server shows it: the fader's pixels are read back from the
// screen over several lines, and the moments the picture changes give the real length of a line,
// of its fade and of its hold, whatever the timers were asked for.
#include "BureauX.h"
#include "TTextFader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>

#include <algorithm>

namespace {

constexpr int kLignesMesurees = 5;  // lines measured
constexpr double kTolerance = 12.0; // ms on the median line; a 2000 ms line is 30 ms out

struct Changement
{
    qint64 debutFondu = -1; // first picture differing from the held one
    qint64 finFondu = -1;   // last picture of the fade, after which the line holds
    QImage ligne;           // the line fully shown
};

} // namespace

class tst_BureauFondu : public QObject
{
    Q_OBJECT
private slots:
    void uneLigneDure1970msALEcran();
};

void tst_BureauFondu::uneLigneDure1970msALEcran()
{
    QWidget fenetre;
    QPalette couleurs = fenetre.palette();
    couleurs.setColor(QPalette::Window, QColor(240, 240, 240));
    couleurs.setColor(QPalette::WindowText, Qt::black);
    fenetre.setPalette(couleurs);
    fenetre.setFixedSize(401, 236);
    fenetre.move(100, 100);
    auto *fondu = new TTextFader(&fenetre);
    fondu->setGeometry(26, 136, 349, 25);
    QFont police(QStringLiteral("Arial"));
    police.setPixelSize(13);
    fondu->setFont(police);
    QStringList lignes;
    for (int i = 1; i <= 9; ++i)
        lignes << QStringLiteral("Qualification %1 %2").arg(i).arg(QString(i, u'W'));
    fondu->setLines(lignes);
    fenetre.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fenetre));
    QScreen *ecran = fenetre.screen();
    const auto lire = [&] {
        return ecran->grabWindow(fenetre.winId(), fondu->x(), fondu->y(), fondu->width(), fondu->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };

    // Readings as fast as the event loop lets the fader run; a line holds for more than a second,
    // so the first change after a still picture of half a second is the start of a fade.
    QList<Changement> changements;
    QElapsedTimer horloge;
    horloge.start();
    QImage avant = lire();
    qint64 dernierChangement = 0;
    while (changements.size() < kLignesMesurees + 1 && horloge.elapsed() < 30000) {
        QTest::qWait(1);
        const QImage image = lire();
        const qint64 t = horloge.elapsed();
        if (image == avant) {
            if (!changements.isEmpty() && changements.last().ligne.isNull() && t - dernierChangement > 500)
                changements.last().ligne = image;
            continue;
        }
        if (t - dernierChangement > 500)
            changements.append({t, t, {}});
        else if (!changements.isEmpty())
            changements.last().finFondu = t;
        dernierChangement = t;
        avant = image;
    }
    // The fade from the empty start text is not counted: nothing is held before it.
    QVERIFY2(changements.size() == kLignesMesurees + 1, "the line changes on the screen");
    for (int i = 1; i < kLignesMesurees; ++i)
        QVERIFY2(!changements.at(i).ligne.isNull() && changements.at(i).ligne != changements.at(i - 1).ligne,
                 "each fade brings another line");

    // Medians of the five lines: a reading held up once by a busy machine moves two neighbouring
    // lines in opposite directions and leaves the median to the others.
    const auto mediane = [](QList<double> v) {
        std::sort(v.begin(), v.end());
        return v.at(v.size() / 2);
    };
    QList<double> lignesMs, fondusMs;
    for (int i = 0; i < kLignesMesurees; ++i) {
        lignesMs << double(changements.at(i + 1).debutFondu - changements.at(i).debutFondu);
        fondusMs << double(changements.at(i).finFondu - changements.at(i).debutFondu);
    }
    const double cycle = mediane(lignesMs);
    const double fonduMedian = mediane(fondusMs);
    const QByteArray mesure = "line " + QByteArray::number(cycle, 'f', 1) + " ms, fade "
        + QByteArray::number(fonduMedian, 'f', 1) + " ms, hold " + QByteArray::number(cycle - fonduMedian, 'f', 1)
        + " ms";
    qInfo("%s", mesure.constData());
    // 25 steps 30 ms apart fade the line in, then it holds for 1250 ms: 1970 ms a line.
    QVERIFY2(qAbs(cycle - 1970) <= kTolerance, mesure.constData());
    QVERIFY2(qAbs(fonduMedian - 24 * 30) <= kTolerance, mesure.constData());
}

KORVELIN_BUREAU_MAIN(QApplication, tst_BureauFondu)
#include "tst_bureaufondu.moc"
