#pragma once
// A cell picture blended with the photo, cut to its shape and reduced to the size it is
// drawn at, in one pass over its rows instead of three passes over the whole bitmap at
// four times that size.
//
// The one-pass result is the same bitmap, bit for bit, as the three steps taken one by
// one:
//     BlendBitmap(picture, *photo, part, (0, 0, W, H), opacity)   when photo is set
//     ApplyStretchedAlphaMask(picture, cut)
//     AreaResampleVectorised(picture, (0, 0, W, H), W / 4, H / 4)
// The blend is Qt's smooth scaling at an opacity: its fixed-point sampling positions,
// its 8-bit weights and its roundings are followed exactly where the painter enlarges
// the part (the cells' case). Where a promise of the same bytes cannot be made (the
// part is not enlarged, leaves the photo, or the photo has transparent pixels there; a
// side is not a multiple of 4) the result is a null image and the caller takes the
// steps one by one.

#include "imaging/color_records.h"

#include <QImage>

// The blend of BlendBitmap as values: the photo (null: no blend), the part of it in its
// own pixels and the opacity.
struct PhotoOverlay {
    const QImage* photo = nullptr;
    TRectF part{};
    float opacity = 0;
};

// `picture`: the cell bitmap (colour-shifted already), W x H. `cut`: the stretched mask
// (ApplyStretchedAlphaMask's; a null one, or one of another size, cuts nothing).
QImage BlendCutReduce4(const QImage& picture, const PhotoOverlay& overlay, const QImage& cut);
