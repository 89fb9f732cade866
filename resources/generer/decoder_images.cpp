// Decodes the pictures the program shows at start-up, at build time, into a C++ source of
// their pixels: the program then draws them without decoding a PNG file at each start.
//
// Each picture is read as the program reads it (TImage::ReadPicture: the PNG reader, no format
// probing), and its pixels are written in the format that reader gives, with their line
// length, density and resolution, so that the image built from them is the decoded image.
//
// Usage: korvelin_decoder_images OUT.cpp PATH=FILE.png [PATH=FILE.png ...]
//   PATH is the picture's resource path (":/banniere.png"), FILE the file to decode.
#include <QColorSpace>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>

#include <cstdio>

namespace {

bool echec(const QString &texte)
{
    std::fprintf(stderr, "korvelin_decoder_images: %s\n", qPrintable(texte));
    return false;
}

bool decoder(int index, const QString &chemin, const QString &fichier, QByteArray &pixels, QByteArray &table)
{
    QImageReader lecteur(fichier, QFileInfo(fichier).suffix().toLower().toLatin1());
    lecteur.setAutoDetectImageFormat(false);
    const QImage image = lecteur.read();
    if (image.isNull())
        return echec(QStringLiteral("%1: %2").arg(fichier, lecteur.errorString()));
    // Only the direct formats, whose pixels alone make the image: no colour table to carry,
    // no colour space that a later conversion would read.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        return echec(QStringLiteral("%1: format %2, not RGB32 or ARGB32").arg(fichier).arg(int(image.format())));
    if (image.colorSpace().isValid())
        return echec(QStringLiteral("%1: carries a colour space").arg(fichier));

    pixels += QByteArray("alignas(16) const unsigned char kPixels") + QByteArray::number(index) + "[] = {";
    const auto *octets = image.constBits();
    for (qsizetype i = 0; i < image.sizeInBytes(); ++i) {
        if (i % 24 == 0)
            pixels += "\n   ";
        pixels += ' ' + QByteArray::number(octets[i]) + ',';
    }
    pixels += "\n};\n\n";

    table += QStringLiteral("    {\"%1\", %2, %3, %4, %5, %6, %7, %8, kPixels%9},\n")
                 .arg(chemin)
                 .arg(image.width())
                 .arg(image.height())
                 .arg(image.bytesPerLine())
                 .arg(int(image.format()))
                 .arg(image.dotsPerMeterX())
                 .arg(image.dotsPerMeterY())
                 .arg(image.devicePixelRatio())
                 .arg(index)
                 .toUtf8();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: korvelin_decoder_images OUT.cpp PATH=FILE.png [PATH=FILE.png ...]\n");
        return 2;
    }
    QByteArray pixels;
    QByteArray table;
    for (int i = 2; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        const qsizetype egal = argument.indexOf(u'=');
        if (egal <= 0) {
            echec(QStringLiteral("%1: not PATH=FILE").arg(argument));
            return 2;
        }
        if (!decoder(i - 2, argument.left(egal), argument.mid(egal + 1), pixels, table))
            return 1;
    }

    QByteArray source = "// Made at build time by korvelin_decoder_images from the pictures of resources/.\n"
                        "#include \"ImagesDecodees.h\"\n\n"
                        "namespace Ressources {\n\n"
                        "namespace {\n\n";
    source += pixels;
    source += "} // namespace\n\n"
              "const ImageDecodee kImagesDecodees[] = {\n";
    source += table;
    source += "};\n\n"
              "const std::size_t kNombreImagesDecodees = std::size(kImagesDecodees);\n\n"
              "} // namespace Ressources\n";

    QSaveFile sortie(QString::fromLocal8Bit(argv[1]));
    if (!sortie.open(QIODevice::WriteOnly) || sortie.write(source) != source.size() || !sortie.commit()) {
        echec(QStringLiteral("%1: %2").arg(sortie.fileName(), sortie.errorString()));
        return 1;
    }
    return 0;
}
