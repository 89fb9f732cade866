// The pictures decoded at build time are handed to TImage before main() runs, under the resource
// paths of their PNG files: every program that links the pictures draws them from its own data,
// where they stay, without a copy and without a PNG decoder.
#include "ImagesDecodees.h"
#include "TImage.h"

#include <QImage>
#include <QString>

namespace {

const bool kInscrites = [] {
    for (std::size_t i = 0; i < Ressources::kNombreImagesDecodees; ++i) {
        const Ressources::ImageDecodee &d = Ressources::kImagesDecodees[i];
        QImage image(d.pixels, d.largeur, d.hauteur, d.octetsParLigne, QImage::Format(d.format));
        image.setDotsPerMeterX(d.pointsParMetreX);
        image.setDotsPerMeterY(d.pointsParMetreY);
        image.setDevicePixelRatio(d.densite);
        TImage::AddDecodedPicture(QString::fromLatin1(d.chemin), image);
    }
    return true;
}();

} // namespace
