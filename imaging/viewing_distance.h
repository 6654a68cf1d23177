#pragma once
// How a printed picture looks from a distance, and how far it is from another picture
// as a person standing there sees them: the S-CIELAB model of Zhang and Wandell (1996,
// "A spatial extension of CIELAB for digital color image reproduction").
//
// The model: sRGB -> linear RGB -> CIE XYZ (D65) -> the opponent space O1 (luminance),
// O2 (red-green), O3 (blue-yellow) of Poirson and Wandell; each opponent channel is
// convolved with its spatial contrast-sensitivity kernel, a weighted sum of Gaussians
// exp(-(x^2 + y^2) / s^2) with the spreads s in degrees of visual angle; back to XYZ,
// then CIELAB, and per pixel the CIE76 colour difference Delta E*ab.
//
// Shared rules:
// - Pictures are read as opaque sRGB (alpha is ignored), white is D65.
// - `printWidthMm` is the printed width of the whole picture, `distanceM` the distance
//   from the eye to the print. Pixels per degree are taken at the line of sight:
//   width px / printWidthMm * 2 * distance mm * tan(0.5 degree).
// - The filtering runs at no more than kMaxSamplesPerDegree: a picture that has more
//   pixels per degree at that distance is first averaged (in linear light, each target
//   pixel over twice its own area) down to that resolution, the finest the kernels let
//   through.
// - Edges are mirrored, and every kernel sums to one, so a uniform picture stays
//   exactly uniform at every distance.
// - Filtered light below zero (the luminance kernel's negative lobe beside a bright
//   area) is clipped to black before CIELAB.
// - A score is the mean Delta E*ab over the picture: 0 for identical pictures, lower is
//   closer. Pictures compared have the same size; a null picture scores 0.

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

// The finest resolution the model works at; the narrowest kernel (0.0283 degree)
// passes less than 0.1% at the 20 cycles per degree this resolves.
inline constexpr double kMaxSamplesPerDegree = 40.0;

// A picture in the linear opponent space: three planes of width x height values, row by
// row.
struct OpponentPicture {
    int width = 0;
    int height = 0;
    std::vector<float> planes[3];

    bool isNull() const { return width <= 0 || height <= 0; }
};

// The longer side prepared pictures are reduced to by default: 15 pixels per cell of a
// 100 x 100 mosaic. It holds all the eye resolves of a one-metre print from 1.4 m on;
// nearer, the model sees a little less detail than the eye, and a score for one distance
// stays within a second on two cores.
inline constexpr int kViewingPictureMaxSide = 1536;

// `pictureSize` scaled down (never up) so that its longer side is at most `maxSide`,
// keeping the aspect ratio; each side at least 1.
QSize ViewingPictureSize(QSize pictureSize, int maxSide = kViewingPictureMaxSide);

// The picture converted to opponent planes and area-averaged (in linear light) to
// `size`. A null picture or an empty size gives a null result.
OpponentPicture PrepareViewingPicture(const QImage& picture, QSize size);

// Pixels per degree of visual angle of a picture `widthPx` wide printed `printWidthMm`
// wide and seen from `distanceM`.
double PixelsPerDegree(int widthPx, double printWidthMm, double distanceM);

// The picture as the eye sees it from `distanceM`: reduced to at most
// kMaxSamplesPerDegree and filtered with the three spatial kernels. Still in the
// opponent space; `SeenPictureToImage` makes a picture to show of it.
OpponentPicture SeenFromDistance(const OpponentPicture& picture, double printWidthMm, double distanceM);

// The plain convolution of every channel with its kernel at `samplesPerDegree`, no
// reduction: the definition SeenFromDistance's faster filtering (wide Gaussians on a
// coarser grid) is tested against.
OpponentPicture FilterOpponentPlain(const OpponentPicture& picture, double samplesPerDegree);
// The same filtering as SeenFromDistance uses, without the reduction.
OpponentPicture FilterOpponent(const OpponentPicture& picture, double samplesPerDegree);

// Back to sRGB, clipped to the gamut; opaque.
QImage SeenPictureToImage(const OpponentPicture& picture);

// Mean CIE76 Delta E*ab between two filtered pictures; 0 when either is null. Pictures
// of different sizes are a caller's bug (asserted).
double MeanDeltaE76(const OpponentPicture& a, const OpponentPicture& b);

// The recognisability score: the mean S-CIELAB Delta E*ab between `reference` (the
// photo) and `test` (the mosaic) as seen from `distanceM`. Both prepared at one size.
double ViewingScore(const OpponentPicture& reference, const OpponentPicture& test, double printWidthMm,
                    double distanceM);

// The score below which the mosaic reads as its photo. A mosaic never comes close to its
// photo pixel by pixel: its tiles keep their own detail, which the luminance kernel
// passes down to 0.03 degree, and its mean colour differs by a few units. Measured on the
// sample mosaics, below 20 the photo's shapes outweigh the tiles' texture, and the
// mosaics of the same photo reach it in the order a viewer expects (more cells and more
// colour enhance from nearer).
inline constexpr double kPhotoAppearsScore = 20.0;

// The plain-language band of a score:
//   below 5  "indistinguishable from the photo"
//   below 10 "the photo; the tiles are hardly noticed"
//   below 20 "reads as the photo, the tiles as its texture" (kPhotoAppearsScore)
//   below 30 "tiles first, the photo shows through them"
//   from 30  "mostly tiles"
QString ViewingScoreBand(double score);

// The nearest distance in minM..maxM at which the score falls below `threshold`, found
// by bisection on the logarithm of the distance (taking the score to fall with the
// distance) to within 2%. minM when the score is already below it there; nullopt when
// it is not below it even at maxM.
std::optional<double> PhotoAppearsFrom(const OpponentPicture& reference, const OpponentPicture& test,
                                       double printWidthMm, double threshold = kPhotoAppearsScore, double minM = 0.3,
                                       double maxM = 100.0);

// A single tile is recognisable while its cell subtends at least this angle.
inline constexpr double kTileRecognisableDegrees = 0.5;

// The farthest distance (metres) at which a cell `cellWidthMm` wide subtends
// kTileRecognisableDegrees: cellWidthMm / (2 tan(0.25 degree)) / 1000.
double TilesRecognisableUpTo(double cellWidthMm);
