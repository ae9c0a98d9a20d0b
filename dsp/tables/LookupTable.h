#pragma once

// A function of one variable held as `count` equally spaced points over
// [min, max], read between the points by one of three interpolators:
// nearest point, linear, or a constrained cubic spline that never overshoots
// its data (its slope is 0 at local extremes, on flat stretches and at both
// ends). Float tables compute in single precision, double tables in double.
//
// Storage holds the points plus the interpolator's guard points, which repeat
// the end points so that no interpolator needs a bounds test:
//   nearest  P[0] .. P[n-1]
//   linear   P[0] .. P[n-1], P[n-1]
//   spline   P[0], P[0] .. P[n-1], P[n-1], P[n-1]
// Every change of the points or of the count rewrites the guards, so a table is
// always consistent. Points that SetCount adds are 0.
//
// A table with no point evaluates to 0 everywhere; a table with one point, or
// with max equal to min, evaluates to P[0] everywhere.
//
// Evaluation is const, allocates nothing and takes constant time; several
// threads may evaluate one table while nobody changes it. SetCount, SetValues,
// the range setters and assignment allocate or need exclusive access.

#include <algorithm>

#include "core/base/Collections.h"
#include "core/base/DynamicVector.h"

namespace Orvel::Core
{

// T: the stored value type; P: the type of positions and arithmetic.
template <class T, class P>
struct TNearestInterpolator
{
    static constexpr int kLeadingGuards = 0;
    static constexpr int kTrailingGuards = 0;

    // A fraction of exactly one half goes to the upper point.
    static T Interpolate(const T* storage, P position)
    {
        return storage[static_cast<int>(position + P(0.5))];
    }
};

template <class T, class P>
struct TLinearInterpolator
{
    static constexpr int kLeadingGuards = 0;
    static constexpr int kTrailingGuards = 1;

    static T Interpolate(const T* storage, P position)
    {
        const int i = static_cast<int>(position);
        const P t = position - static_cast<P>(i);
        return (storage[i + 1] - storage[i]) * t + storage[i];
    }
};

// Cubic Hermite segments whose end slopes are the harmonic means of the two
// neighbouring chord slopes when those have the same sign, else 0.
template <class T, class P>
struct TConstrainedSplineInterpolator
{
    static constexpr int kLeadingGuards = 1;
    static constexpr int kTrailingGuards = 2;
    // Two thirds, in the precision of P.
    static constexpr P kTwoThirds = static_cast<P>(2.0 / 3.0);

    static T Interpolate(const T* storage, P position)
    {
        const P b = position + P(1);
        const int i = static_cast<int>(b);
        const P t = b - static_cast<P>(i);
        const P y0 = storage[i - 1];
        const P y1 = storage[i];
        const P y2 = storage[i + 1];
        const P y3 = storage[i + 2];
        const P d = y2 - y1;
        const P g = (y3 - y2) * d;
        const P h = g > P(0) ? g * kTwoThirds / (y3 - y1) : P(0);
        const P l = (y1 - y0) * d;
        const P m = l > P(0) ? l * kTwoThirds / (y2 - y0) : P(0);
        const P a = d - (m + m + h);
        const P c = h + h + m - d - a;
        return (d - P(3) * a - c) * t + t * t * (c * t + P(3) * a) + y1;
    }
};

template <class T, class Interpolator>
class TLookupTable : public virtual ICount
{
public:
    using ValueType = T;
    // A function sampled by the constructor.
    using Sampler = T (*)(T);

    // `count` points over [min, max]. With a sampler, point k is
    // sampler(min + k (max - min) / (count - 1)) (a single point samples min);
    // without one every point is 0. Negative counts count as 0.
    explicit TLookupTable(int count = 0, Sampler sampler = nullptr, T min = T(0), T max = T(0));
    TLookupTable(const TLookupTable& other);
    TLookupTable& operator=(const TLookupTable& other);
    ~TLookupTable() override = default;

    int GetCount() const override { return m_count; }
    // Keeps the points that still fit; added points are 0. Negative counts count as 0.
    void SetCount(int count) override;

    T GetMin() const { return m_min; }
    // Points per unit of x: (count - 1) / (max - min), as of the last change
    // while max differed from min.
    T GetScale() const { return m_scale; }
    T GetMax() const { return m_max; }
    // The bound is stored; the spacing is recomputed only while max differs from min.
    void SetMin(T min);
    void SetMax(T max);

    // Makes the table `count` points long and copies them from `values` (null:
    // the points become 0).
    void SetValues(const T* values, int count);
    // Calls write(points, count) to rewrite the points in place, then the
    // guards: for owners that compute whole tables without a copy. Allocates nothing.
    template <class Write>
    void RewriteValues(Write&& write)
    {
        write(Points(), m_count);
        WriteGuards();
    }
    // The `count` points, guards excluded; owned by the table.
    const T* GetValues() const { return m_points + kLeading; }
    // Point `index` (0 to count - 1, not checked) becomes `value`, the guards
    // following an end point. Allocates nothing: for tables updated point by
    // point on the audio thread (histograms).
    void SetValue(int index, T value)
    {
        Points()[index] = value;
        if (index == 0 || index == m_count - 1)
            WriteGuards();
    }

    // The table at x: a NaN reads as min, x is clamped to [min, max].
    T Evaluate(T x) const;
    // The interpolator at a point position with a fraction. The position must
    // lie in [0, count - 1] and the table must not be empty: nothing is checked.
    T EvaluateAt(T position) const { return Interpolator::Interpolate(m_points, position); }

private:
    static constexpr int kLeading = Interpolator::kLeadingGuards;
    static constexpr int kGuards = Interpolator::kLeadingGuards + Interpolator::kTrailingGuards;

    T* Points() { return m_points + kLeading; }
    void UpdateScale();
    void WriteGuards();

    int m_count = 0;
    TDynamicVector<T> m_storage;
    // First storage element; refreshed whenever the storage is reallocated.
    T* m_points = nullptr;
    T m_min = T(0);
    T m_max = T(0);
    // Points per unit of x.
    T m_scale = T(0);
};

template <class T, class Interpolator>
TLookupTable<T, Interpolator>::TLookupTable(int count, Sampler sampler, T min, T max)
{
    SetCount(count);
    if (sampler == nullptr)
    {
        SetMin(min);
        SetMax(max);
        return;
    }
    m_min = min;
    m_max = max;
    UpdateScale();
    T* points = Points();
    if (m_count == 1)
        points[0] = sampler(min);
    else if (m_count > 1)
    {
        const T step = T(1) / static_cast<T>(m_count - 1);
        for (int k = 0; k < m_count; ++k)
            points[k] = sampler(step * static_cast<T>(k) * (max - min) + min);
    }
    if (m_count > 0)
    {
        for (int k = 0; k < kLeading; ++k)
            m_points[k] = sampler(min);
        for (int k = kLeading + m_count; k < m_count + kGuards; ++k)
            m_points[k] = sampler(max);
    }
}

template <class T, class Interpolator>
TLookupTable<T, Interpolator>::TLookupTable(const TLookupTable& other)
    : ICount(other), m_count(other.m_count), m_storage(other.m_storage), m_points(m_storage.GetArray()),
      m_min(other.m_min), m_max(other.m_max), m_scale(other.m_scale)
{
}

template <class T, class Interpolator>
TLookupTable<T, Interpolator>& TLookupTable<T, Interpolator>::operator=(const TLookupTable& other)
{
    if (&other != this)
    {
        m_count = other.m_count;
        m_storage = other.m_storage;
        m_points = m_storage.GetArray();
        m_min = other.m_min;
        m_max = other.m_max;
        m_scale = other.m_scale;
    }
    return *this;
}

template <class T, class Interpolator>
void TLookupTable<T, Interpolator>::SetCount(int count)
{
    if (count < 0)
        count = 0;
    const int kept = std::min(count, m_count);
    m_count = count;
    m_storage.SetCount(count + kGuards, true);
    m_points = m_storage.GetArray();
    T* points = Points();
    for (int k = kept; k < count; ++k)
        points[k] = T(0);
    WriteGuards();
    UpdateScale();
}

template <class T, class Interpolator>
void TLookupTable<T, Interpolator>::SetMin(T min)
{
    m_min = min;
    UpdateScale();
}

template <class T, class Interpolator>
void TLookupTable<T, Interpolator>::SetMax(T max)
{
    m_max = max;
    UpdateScale();
}

template <class T, class Interpolator>
void TLookupTable<T, Interpolator>::SetValues(const T* values, int count)
{
    SetCount(count);
    if (values != nullptr)
        std::copy(values, values + m_count, Points());
    WriteGuards();
}

template <class T, class Interpolator>
T TLookupTable<T, Interpolator>::Evaluate(T x) const
{
    if (m_count <= 0)
        return T(0);
    if (x != x)
        x = m_min;
    if (x > m_max)
        x = m_max;
    else
        x = std::max(m_min, x);
    T u = (x - m_min) * m_scale;
    // Rounding (or a NaN spacing from a stored range) must never take the
    // position out of the points.
    const T last = static_cast<T>(m_count - 1);
    if (!(u >= T(0)))
        u = T(0);
    else if (u > last)
        u = last;
    return Interpolator::Interpolate(m_points, u);
}

template <class T, class Interpolator>
void TLookupTable<T, Interpolator>::UpdateScale()
{
    if (m_max != m_min)
        m_scale = static_cast<T>(m_count - 1) / (m_max - m_min);
}

template <class T, class Interpolator>
void TLookupTable<T, Interpolator>::WriteGuards()
{
    const T first = m_count > 0 ? m_points[kLeading] : T(0);
    const T last = m_count > 0 ? m_points[kLeading + m_count - 1] : T(0);
    for (int k = 0; k < kLeading; ++k)
        m_points[k] = first;
    for (int k = kLeading + m_count; k < m_count + kGuards; ++k)
        m_points[k] = last;
}

} // namespace Orvel::Core

namespace Orvel::Core
{

using CFloatNearestLookupTable = TLookupTable<float, TNearestInterpolator<float, float>>;
using CFloatLinearLookupTable = TLookupTable<float, TLinearInterpolator<float, float>>;
using CFloatSplineLookupTable = TLookupTable<float, TConstrainedSplineInterpolator<float, float>>;
using CDoubleNearestLookupTable = TLookupTable<double, TNearestInterpolator<double, double>>;
using CDoubleLinearLookupTable = TLookupTable<double, TLinearInterpolator<double, double>>;
using CDoubleSplineLookupTable = TLookupTable<double, TConstrainedSplineInterpolator<double, double>>;

} // namespace Orvel::Core
