#include "math/geometry/ScaleCorrection.h"

#include <cstdint>

#include "core/base/NumericCast.h"

namespace Orvel::Math
{

namespace
{

// Half away from zero, then toward zero into 32 bits.
std::int32_t RoundToPixels(double value)
{
    return Core::SaturatingCast<std::int32_t>(value >= 0.0 ? value + 0.5 : value - 0.5);
}

} // namespace

double CorrectScaleForSize(double scale, double targetScale, const Core::C2DSize& bitmapSize,
                           const Core::C2DSize& targetSize)
{
    if (targetSize.width == 0 || targetSize.height == 0)
        return scale;
    const std::int32_t targetWidth = RoundToPixels(targetSize.width * targetScale);
    const std::int32_t targetHeight = RoundToPixels(targetSize.height * targetScale);
    const std::int32_t bitmapWidth = RoundToPixels(bitmapSize.width * scale);
    const std::int32_t bitmapHeight = RoundToPixels(bitmapSize.height * scale);
    if (targetWidth == bitmapWidth && targetHeight == bitmapHeight)
        return scale;
    if (bitmapSize.width > bitmapSize.height)
        return bitmapSize.width != 0 ? static_cast<double>(targetWidth) / bitmapSize.width : scale;
    return bitmapSize.height != 0 ? static_cast<double>(targetHeight) / bitmapSize.height : scale;
}

} // namespace Orvel::Math
