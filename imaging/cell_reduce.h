#pragma once
// A cell picture blended with the photo, cut to its shape and reduced to the size it is
// drawn at, in one pass over its rows instead of three passes over the whole bitmap at
// four times that size.
//
// The one-pass result is the same bitmap, bit for bit, as the steps taken one by one:
//     ShiftRGB(picture, red, green, blue)                         when shift.on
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

#include <cstdint>
#include <vector>

// The blend of BlendBitmap as values: the photo (null: no blend), the part of it in its
// own pixels and the opacity.
struct PhotoOverlay {
    const QImage* photo = nullptr;
    TRectF part{};
    float opacity = 0;
};

// That blend as a step: the overlay's part drawn over the whole picture; nothing
// without a photo.
void BlendPhotoOverlay(QImage& picture, const PhotoOverlay& overlay);

// ShiftRGB on the picture before the blend, when `on` (even with three zero offsets
// ShiftRGB is a step: it rounds half-transparent pixels through straight colour).
struct ChannelShift {
    bool on = false;
    int red = 0, green = 0, blue = 0;
};

// The rows of one stretched mask sorted once for the many pictures cut to it: rows
// wholly inside the shape (every alpha 255), wholly outside (every alpha below 128),
// and the rest. Tied to the mask it was made from; given another, it tells nothing.
class CutRows {
public:
    static constexpr int kOutside = 0, kInside = 1, kMixed = 2;
    explicit CutRows(const QImage& cut);
    int kind(const QImage& cut, int y) const;

private:
    qint64 m_key;
    std::vector<std::uint8_t> m_kinds;
};

// `picture`: the cell bitmap, W x H, to be shifted by `shift` first as ShiftRGB would
// (with a shift, a picture that is not opaque gives a null image: ShiftRGB's rule for
// such pixels is left to the steps). `cut`: the stretched mask (ApplyStretchedAlphaMask's;
// a null one, or one of another size, cuts nothing); `cutRows`, when given, its rows.
QImage BlendCutReduce4(const QImage& picture, const PhotoOverlay& overlay, const QImage& cut,
                       ChannelShift shift = {}, const CutRows* cutRows = nullptr);
