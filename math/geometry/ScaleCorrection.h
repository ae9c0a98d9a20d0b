#pragma once

// Zoomed bitmaps are drawn at whole-pixel sizes, and the rounded size of a
// bitmap can disagree with the rounded size that the layout gave the same
// element. The correction makes the bitmap's larger dimension land exactly on
// the target's rounded size.

#include "core/base/Geometry.h"

namespace Orvel::Math
{

// The zoom factor at which `bitmapSize` lands on the rounded size of
// `targetSize` x `targetScale`. Sizes are rounded half away from zero (values
// beyond the int range saturate, NaN gives 0). Returns `scale` unchanged when
// the target has a zero dimension, when the rounded sizes already agree, or
// when the bitmap dimension it would divide by is 0. Otherwise the rounded
// target width over the bitmap width when the bitmap is wider than high, else
// the rounded target height over the bitmap height.
double CorrectScaleForSize(double scale, double targetScale, const Core::C2DSize& bitmapSize,
                           const Core::C2DSize& targetSize);

} // namespace Orvel::Math
