#pragma once
// Scaling a decoded photo down into the 640 × 640 box.
#include "media/photo_image.hpp"

namespace brovik::media {

// The image itself when both sides are at most 640; else scaled by r = min(640 / width,
// 640 / height), each side rounded to the nearest whole pixel and at least 1, every target
// pixel the average of the source area it covers (partly covered pixels by their share).
// Colours are averaged weighted by their alpha, so fully transparent pixels lend no colour.
PhotoImage fit_photo(PhotoImage image);

}  // namespace brovik::media
