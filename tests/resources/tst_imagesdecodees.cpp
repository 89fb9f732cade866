// The pictures decoded at build time: each equals what Qt's PNG reader gives for its file, and
// the program reads them without decoding them again.
#include "Application.h"
#include "ImagesDecodees.h"
#include "Ressources.h"
#include "TImage.h"

#include <QColorSpace>
#include <QImageReader>
#include <QTest>

#include <cstring>

namespace {

const Ressources::ImageDecodee *Decodee(const QString &chemin)
{
    for (std::size_t i = 0; i < Ressources::kNombreImagesDecodees; ++i)
        if (chemin == QLatin1String(Ressources::kImagesDecodees[i].chemin))
            return &Ressources::kImagesDecodees[i];
    return nullptr;
}

// The picture as Qt's PNG reader gives it: the file of the tree at that resource path.
QImage DecodageDuPng(const QString &chemin)
{
    QImageReader lecteur(QStringLiteral(KORVELIN_DOSSIER_IMAGES "/") + chemin.mid(2), "png");
    lecteur.setAutoDetectImageFormat(false);
    return lecteur.read();
}

} // namespace

class tst_ImagesDecodees : public QObject
{
    Q_OBJECT
private slots:
    void identiquesAuDecodage_data();
    void identiquesAuDecodage();
};

void tst_ImagesDecodees::identiquesAuDecodage_data()
{
    QTest::addColumn<QString>("chemin");
    // Every picture of the main window's first paint, and the other windows' logo.
    QTest::newRow("banner") << QString::fromLatin1(Ressources::kBanniere);
    QTest::newRow("logo") << QString::fromLatin1(Ressources::kLogo);
    QTest::newRow("icon 32") << QString::fromLatin1(Ressources::kIcone);
    QTest::newRow("icon 48") << QString::fromLatin1(Ressources::kIconeDenses[0]);
    QTest::newRow("icon 64") << QString::fromLatin1(Ressources::kIconeDenses[1]);
}

void tst_ImagesDecodees::identiquesAuDecodage()
{
    QFETCH(QString, chemin);
    const Ressources::ImageDecodee *decodee = Decodee(chemin);
    QVERIFY2(decodee, "not decoded at build time");

    const QImage png = DecodageDuPng(chemin);
    QVERIFY(!png.isNull());
    const QImage lue = TImage::ReadPicture(chemin);
    // Read straight from the program's data: neither decoded nor copied.
    QCOMPARE(static_cast<const void *>(lue.constBits()), static_cast<const void *>(decodee->pixels));

    QCOMPARE(lue.format(), png.format());
    QCOMPARE(lue.size(), png.size());
    QCOMPARE(lue.bytesPerLine(), png.bytesPerLine());
    QCOMPARE(lue.devicePixelRatio(), png.devicePixelRatio());
    QCOMPARE(lue.dotsPerMeterX(), png.dotsPerMeterX());
    QCOMPARE(lue.dotsPerMeterY(), png.dotsPerMeterY());
    QCOMPARE(lue.colorSpace(), png.colorSpace());
    QCOMPARE(lue.sizeInBytes(), png.sizeInBytes());
    QVERIFY(std::memcmp(lue.constBits(), png.constBits(), std::size_t(png.sizeInBytes())) == 0);
}

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    tst_ImagesDecodees test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_imagesdecodees.moc"
