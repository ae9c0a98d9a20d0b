#include "core/base/Geometry.h"

#include "core/base/SaturatingInt.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Orvel::Core
{
namespace
{

int NegateSaturated(int a)
{
    return SaturateToInt(-std::int64_t{a});
}

int NonNegative(std::int64_t value)
{
    return value > 0 ? SaturateToInt(value) : 0;
}

// One axis of SubtractRect: start and length of this rectangle, cut by a band
// [bandStart, bandStart + bandLength) that already spans the other axis.
void CutBand(std::int64_t& start, std::int64_t& length, std::int64_t bandStart, std::int64_t bandLength)
{
    const std::int64_t bandEnd = bandStart + bandLength;
    if (bandStart <= start)
    {
        const std::int64_t cut = bandEnd - start;
        if (cut > 0)
        {
            length -= cut;
            start += cut;
        }
    }
    else if (bandEnd >= start + length)
    {
        const std::int64_t cut = start + length - bandStart;
        if (cut > 0)
            length -= cut;
    }
}

} // namespace

void C2DPoint::IntPairAdd(const C2DPoint& other)
{
    x = AddSaturated(x, other.x);
    y = AddSaturated(y, other.y);
}

void C2DPoint::NegateIntPair()
{
    x = NegateSaturated(x);
    y = NegateSaturated(y);
}

void C2DSize::IntPairAdd(const C2DSize& other)
{
    width = AddSaturated(width, other.width);
    height = AddSaturated(height, other.height);
}

void C2DSize::NegateIntPair()
{
    width = NegateSaturated(width);
    height = NegateSaturated(height);
}

void C2DVector::IntPairAdd(const C2DVector& other)
{
    x = AddSaturated(x, other.x);
    y = AddSaturated(y, other.y);
}

void C2DVector::NegateIntPair()
{
    x = NegateSaturated(x);
    y = NegateSaturated(y);
}

void C2DRectangle::InitRectFromCorners(const C2DPoint& first, const C2DPoint& second)
{
    x = first.x;
    y = first.y;
    width = SaturateToInt(std::int64_t{second.x} - first.x + 1);
    height = SaturateToInt(std::int64_t{second.y} - first.y + 1);
}

void C2DRectangle::NormalizeRect()
{
    if (width < 0)
    {
        x = AddSaturated(x, width);
        width = NegateSaturated(width);
    }
    if (height < 0)
    {
        y = AddSaturated(y, height);
        height = NegateSaturated(height);
    }
}

void C2DRectangle::SubtractRect(const C2DRectangle& other)
{
    std::int64_t left = x, top = y, w = width, h = height;
    const std::int64_t otherLeft = other.x, otherTop = other.y;
    const std::int64_t otherRight = otherLeft + other.width, otherBottom = otherTop + other.height;

    if (otherLeft <= left && otherRight >= left + w)
        CutBand(top, h, otherTop, other.height);
    else if (otherTop <= top && otherBottom >= top + h)
        CutBand(left, w, otherLeft, other.width);

    x = SaturateToInt(left);
    y = SaturateToInt(top);
    width = NonNegative(w);
    height = NonNegative(h);
}

C2DRectangle IntersectRectangles(const C2DRectangle& a, const C2DRectangle& b)
{
    const std::int64_t left = std::max(a.x, b.x);
    const std::int64_t top = std::max(a.y, b.y);
    const std::int64_t right = std::min(std::int64_t{a.x} + a.width, std::int64_t{b.x} + b.width);
    const std::int64_t bottom = std::min(std::int64_t{a.y} + a.height, std::int64_t{b.y} + b.height);
    return C2DRectangle(static_cast<int>(left), static_cast<int>(top), NonNegative(right - left),
                        NonNegative(bottom - top));
}

} // namespace Orvel::Core
