#pragma once

// Integer plane geometry in pixels, and a pair of doubles for fractional
// coordinates. Plain values, copied by value; nothing allocates or validates.
//
// Integer arithmetic never overflows: sums and negations are computed in 64 bits
// and saturated to the int range.
namespace Orvel::Core
{

// A position; also used as a displacement.
struct C2DPoint
{
    int x = 0;
    int y = 0;

    constexpr C2DPoint() = default;
    constexpr C2DPoint(int x, int y) : x(x), y(y) {}

    constexpr void InitIntPair(int first, int second) { x = first; y = second; }
    constexpr void CopyIntPair(const C2DPoint& other) { *this = other; }
    constexpr bool IntPairDiffers(const C2DPoint& other) const { return x != other.x || y != other.y; }
    void IntPairAdd(const C2DPoint& other);
    void NegateIntPair();

    friend constexpr bool operator==(const C2DPoint&, const C2DPoint&) = default;
};

// A width and height; negative values are stored unchanged.
struct C2DSize
{
    int width = 0;
    int height = 0;

    constexpr C2DSize() = default;
    constexpr C2DSize(int width, int height) : width(width), height(height) {}

    constexpr void InitIntPair(int first, int second) { width = first; height = second; }
    constexpr void CopyIntPair(const C2DSize& other) { *this = other; }
    constexpr bool IntPairNotEqual(const C2DSize& other) const
    {
        return width != other.width || height != other.height;
    }
    void IntPairAdd(const C2DSize& other);
    void NegateIntPair();

    friend constexpr bool operator==(const C2DSize&, const C2DSize&) = default;
};

// An offset: the same layout and operations as a point.
struct C2DVector
{
    int x = 0;
    int y = 0;

    constexpr C2DVector() = default;
    constexpr C2DVector(int x, int y) : x(x), y(y) {}

    constexpr void InitIntPair(int first, int second) { x = first; y = second; }
    constexpr void CopyIntPair(const C2DVector& other) { *this = other; }
    constexpr bool IntPairDiffers(const C2DVector& other) const { return x != other.x || y != other.y; }
    void IntPairAdd(const C2DVector& other);
    void NegateIntPair();

    friend constexpr bool operator==(const C2DVector&, const C2DVector&) = default;
};

// Fractional coordinates or sizes.
struct C2DDoublePoint
{
    double x = 0.0;
    double y = 0.0;

    constexpr C2DDoublePoint() = default;
    constexpr C2DDoublePoint(double x, double y) : x(x), y(y) {}

    constexpr void InitDoublePair(double first, double second) { x = first; y = second; }

    friend constexpr bool operator==(const C2DDoublePoint&, const C2DDoublePoint&) = default;
};

// (x, y) is the top-left corner; the rectangle covers columns x .. x + width - 1
// and rows y .. y + height - 1. It is empty when width or height is 0 or less.
struct C2DRectangle
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    constexpr C2DRectangle() = default;
    constexpr C2DRectangle(int x, int y, int width, int height) : x(x), y(y), width(width), height(height) {}

    constexpr void InitRect(int left, int top, int w, int h) { x = left; y = top; width = w; height = h; }
    constexpr void InitRectFromPointAndSize(const C2DPoint& position, const C2DSize& size)
    {
        InitRect(position.x, position.y, size.width, size.height);
    }

    // Both corners count as inside: width = second.x - first.x + 1, and so for
    // height. Nothing is normalised: a second corner left of or above the first
    // gives a width or height of 0 or less (run NormalizeRect afterwards).
    void InitRectFromCorners(const C2DPoint& first, const C2DPoint& second);

    // Makes a negative width or height positive, moving x or y to the left or
    // top edge of the same columns or rows. A width or height of 0 stays.
    void NormalizeRect();

    // Removes the band that other covers along a whole edge: when other spans
    // this rectangle's whole width and reaches its top (or else its bottom)
    // edge, the covered rows are cut off; otherwise the same for columns when
    // it spans the whole height. Anything else (inside, corner overlap) leaves
    // the rectangle as it is. Last, a width or height of 0 or less becomes 0.
    void SubtractRect(const C2DRectangle& other);

    friend constexpr bool operator==(const C2DRectangle&, const C2DRectangle&) = default;
};

// The common part of a and b. When they do not overlap, width or height is 0
// and the position stays where the max of the edges put it (not (0, 0)).
C2DRectangle IntersectRectangles(const C2DRectangle& a, const C2DRectangle& b);

} // namespace Orvel::Core
