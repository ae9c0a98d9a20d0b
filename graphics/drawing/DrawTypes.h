#pragma once

// Plain value types of the drawing interfaces: colours in bytes, rectangles and
// pairs of doubles in cairo user space.

#include <cstdint>

namespace Orvel::Graphics
{

// A colour in 0-255 bytes.
struct CColor
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend constexpr bool operator==(const CColor&, const CColor&) = default;
};

// Two doubles: a device scale, a text size, a point.
struct SDoublePair
{
    double x = 0.0;
    double y = 0.0;
};

// A box given by its corners (x1, y1) top-left and (x2, y2) bottom-right.
struct SExtents
{
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
};

} // namespace Orvel::Graphics

namespace Orvel::Geometry
{

template <class T>
struct Coordinates
{
    T x{};
    T y{};
};

// {origin, size}: size.x is the width, size.y the height.
template <class T>
struct Rectangle
{
    Coordinates<T> origin;
    Coordinates<T> size;
};

} // namespace Orvel::Geometry
