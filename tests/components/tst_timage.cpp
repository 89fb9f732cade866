// The picture's denser copies: which one a painter of each device pixel ratio gets, and that it
// is drawn device pixel for device pixel over the picture's own box.
#include "TImage.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr QRgb kCle = 0xFF000000; // black, the bottom-left pixel: keyed out when transparent

// A picture of `taille` pixels, black with a coloured pixel whose colour tells the copy.
QImage motif(QSize taille, QRgb couleur)
{
    // RGB32 has no alpha, so a transparent pixel in a drawn copy can only come from the keying.
    QImage image(taille, QImage::Format_RGB32);
    image.fill(kCle);
    // The top right corner is never the bottom-left key pixel as long as the picture is more than
    // one pixel wide or high.
    image.setPixel(taille.width() - 1, 0, couleur);
    return image;
}

} // namespace

class tst_TImage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void densiteDuNom_data();
    void densiteDuNom();
    void copieSelonLaDensite_data();
    void copieSelonLaDensite();
    void dessineePixelPourPixel_data();
    void dessineePixelPourPixel();
    void copieIlisibleLaissePlaceALImage();

private:
    // Removes its directory and the copies in it when the test object is destroyed.
    QTemporaryDir m_dossier;
    // Filled by initTestCase, which QTest runs before the _data functions, so their rows may
    // already use these paths.
    QString m_1_5, m_2;
};

void tst_TImage::initTestCase()
{
    QVERIFY(m_dossier.isValid());
    m_1_5 = m_dossier.filePath(QStringLiteral("motif@1.5x.png"));
    m_2 = m_dossier.filePath(QStringLiteral("motif@2x.png"));
    // 15 x 6 and 20 x 8 are 1.5 and 2 times the 10 x 4 picture the tests set. Green and blue tell
    // these copies from the red picture, and PNG keeps the colours exact because it is lossless.
    QVERIFY(motif(QSize(15, 6), qRgb(0, 150, 0)).save(m_1_5));
    QVERIFY(motif(QSize(20, 8), qRgb(0, 0, 200)).save(m_2));
}

void tst_TImage::densiteDuNom_data()
{
    QTest::addColumn<QString>("fichier");
    QTest::addColumn<double>("densite");
    QTest::newRow("plain name") << QStringLiteral(":/banniere.png") << 1.0;
    QTest::newRow("@2x") << QStringLiteral(":/banniere@2x.png") << 2.0;
    QTest::newRow("@1.5x") << QStringLiteral("/a/b/logo@1.5x.png") << 1.5;
    QTest::newRow("@4x jpeg") << QStringLiteral(":/bande_rapport@4x.jpg") << 4.0;
    // From here on, except for the row's own path, the expected answer is the fallback of 1: no
    // digits before the x, a density in the directory part only, and a density of zero.
    QTest::newRow("no number") << QStringLiteral("logo@x.png") << 1.0;
    QTest::newRow("in a folder's name only") << QStringLiteral("/x@2x/logo.png") << 1.0;
    QTest::newRow("zero") << QStringLiteral("logo@0x.png") << 1.0;
}

void tst_TImage::densiteDuNom()
{
    QFETCH(QString, fichier);
    QFETCH(double, densite);
    QCOMPARE(TImage::DensityOfFileName(fichier), densite);
}

void tst_TImage::copieSelonLaDensite_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSize>("pixels");
    // The expected copy is the least dense one that reaches the ratio, so 1.25 takes 1.5 and 1.75
    // takes 2. When none reaches it, as at 3, the densest serves.
    QTest::newRow("96 ppi: the picture") << 1.0 << QSize(10, 4);
    QTest::newRow("125 %: the next denser, 1.5") << 1.25 << QSize(15, 6);
    QTest::newRow("150 %") << 1.5 << QSize(15, 6);
    QTest::newRow("175 %: 2") << 1.75 << QSize(20, 8);
    QTest::newRow("200 %") << 2.0 << QSize(20, 8);
    QTest::newRow("300 %: the densest there is") << 3.0 << QSize(20, 8);
}

void tst_TImage::copieSelonLaDensite()
{
    QFETCH(double, ratio);
    QFETCH(QSize, pixels);
    TImage image;
    image.setTransparent(true);
    image.setPicture(motif(QSize(10, 4), qRgb(200, 0, 0)));
    image.setDenserPictureFiles({m_2, m_1_5}); // in any order
    const QImage &copie = image.DrawnPicture(ratio);
    QCOMPARE(copie.size(), pixels);
    QCOMPARE(copie.deviceIndependentSize().toSize(), QSize(10, 4)); // the 1.5 copy: 10 x 4 and a third
    // 0 means alpha and colour are both zero: the black key pixel has become fully transparent.
    QCOMPARE(copie.pixel(0, copie.height() - 1), 0u); // keyed out in every copy
    // The coloured pixel differs from the key and must stay opaque.
    QVERIFY(qAlpha(copie.pixel(copie.width() - 1, 0)) == 255);
}

void tst_TImage::dessineePixelPourPixel_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QString>("fichier");
    QTest::newRow("150 %") << 1.5 << m_1_5;
    QTest::newRow("200 %") << 2.0 << m_2;
}

void tst_TImage::dessineePixelPourPixel()
{
    QFETCH(double, ratio);
    QFETCH(QString, fichier);
    TImage image;
    image.setAutoSize(true);
    image.setPicture(motif(QSize(10, 4), qRgb(200, 0, 0)));
    image.setDenserPictureFiles({m_1_5, m_2});
    QCOMPARE(image.size(), QSize(10, 4)); // the layout keeps the picture's size

    // At 150 % the surface has 15 x 6 device pixels, yet its painter still works in 10 x 4 units
    // once the ratio is set.
    QImage surface(QSize(10, 4) * ratio, QImage::Format_RGB32);
    surface.setDevicePixelRatio(ratio);
    // The expected image holds no white, so a pixel the drawing misses or blends makes the
    // comparison fail.
    surface.fill(Qt::white);
    {
        // The inner scope ends the painter before the surface is compared.
        QPainter p(&surface);
        image.paintImage(p, image.rect());
    }
    QImage attendue(fichier);
    // Comparing QImages takes the format into account, so the loaded file is brought to the
    // surface's RGB32.
    attendue = attendue.convertToFormat(QImage::Format_RGB32).copy(QRect(QPoint(), surface.size()));
    attendue.setDevicePixelRatio(ratio);
    QCOMPARE(surface, attendue);
}

void tst_TImage::copieIlisibleLaissePlaceALImage()
{
    TImage image;
    const QImage picture = motif(QSize(10, 4), qRgb(200, 0, 0));
    image.setPicture(picture);
    // No file of this name was written to the directory, so ratio 2 has to fall back on the 10 x 4
    // picture, recognised by its coloured pixel at (9, 0).
    image.setDenserPictureFiles({m_dossier.filePath(QStringLiteral("absente@2x.png"))});
    QCOMPARE(image.DrawnPicture(2.0).size(), QSize(10, 4));
    QCOMPARE(image.DrawnPicture(2.0).pixel(9, 0), picture.pixel(9, 0));
}

QTEST_MAIN(tst_TImage)
#include "tst_timage.moc"
