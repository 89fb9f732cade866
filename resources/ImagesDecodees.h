#pragma once

#include <cstddef>
#include <iterator>

// The pictures shown at start-up, decoded at build time (generer/decoder_images.cpp): the
// pixels, in the format Qt's PNG reader gives them, of the picture compiled in at `chemin`.
namespace Ressources {

struct ImageDecodee
{
    const char *chemin; // resource path of the PNG it was decoded from, ":/banniere.png"
    int largeur;
    int hauteur;
    int octetsParLigne;
    int format; // a QImage::Format
    int pointsParMetreX;
    int pointsParMetreY;
    double densite; // device pixel ratio
    const unsigned char *pixels;
};

extern const ImageDecodee kImagesDecodees[];
extern const std::size_t kNombreImagesDecodees;

} // namespace Ressources
