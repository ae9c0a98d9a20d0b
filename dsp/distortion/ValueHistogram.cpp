/*
 * Counts pushed values into bins over a sliding window and shows them as a curve scaled by the
 * fullest bin. Push raises the bin of the new value and lowers the one whose index leaves the
 * ring. The ring holds indices rather than values, so a range changed in between still lowers the
 * bin that was raised. Normalise belongs after the pushes and before CopyDisplayTo, since Push
 * leaves the factor as it was.
 */
#include "dsp/distortion/ValueHistogram.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base/NumericCast.h"

namespace Orvel::Math
{

template <class Table>
THistogram<Table>::THistogram()
{
    BindCurve();
}

template <class Table>
THistogram<Table>::THistogram(const THistogram& other)
    : ICount(other), m_bins(other.m_bins), m_normalisation(other.m_normalisation), m_ring(other.m_ring),
      m_window(other.m_window)
{
    // The curve is left out of the initialiser list and bound here to this object's own members,
    // not to those of `other`.
    BindCurve();
}

template <class Table>
THistogram<Table>& THistogram<Table>::operator=(const THistogram& other)
{
    if (this != &other)
    {
        // Only the table's contents are assigned, so m_curve stays bound and needs no BindCurve.
        m_bins.GetTable() = other.m_bins.GetTable();
        m_normalisation = other.m_normalisation;
        m_ring = other.m_ring;
        m_window = other.m_window;
    }
    return *this;
}

template <class Table>
THistogram<Table>::~THistogram() = default;

template <class Table>
void THistogram<Table>::BindCurve()
{
    m_curve.SetFunction(0, &m_bins);
    m_curve.SetFunction(1, &m_normalisation);
}

template <class Table>
void THistogram<Table>::SetCount(int count)
{
    Table& table = m_bins.GetTable();
    table.SetCount(count);
    for (int i = 0; i < table.GetCount(); ++i)
        table.SetValue(i, ValueType(0));
    // Remembered indices would uncount bins that were just emptied, or lie
    // beyond a smaller table.
    for (int i = 0; i < m_ring.GetCount(); ++i)
        m_ring.GetData()[i] = -1;
}

template <class Table>
void THistogram<Table>::SetRange(ValueType min, ValueType max)
{
    m_bins.GetTable().SetMin(min);
    m_bins.GetTable().SetMax(max);
}

template <class Table>
void THistogram<Table>::SetWindowLength(int length)
{
    length = std::max(length, 0);
    // The entry read back must be the oldest counted one: room for length + 1.
    m_ring.SetCount(length + 1);
    // Counts made before this call lose their ring entries, so later pushes do not uncount them;
    // Clear or SetCount empties them.
    for (int i = 0; i < m_ring.GetCount(); ++i)
        m_ring.GetData()[i] = -1;
    m_window = length;
}

template <class Table>
void THistogram<Table>::Clear()
{
    Table& table = m_bins.GetTable();
    for (int i = 0; i < table.GetCount(); ++i)
        table.SetValue(i, ValueType(0));
    for (int i = 0; i < m_ring.GetCount(); ++i)
        m_ring.GetData()[i] = -1;
}

template <class Table>
void THistogram<Table>::Push(double value)
{
    Table& table = m_bins.GetTable();
    const int count = table.GetCount();
    if (count == 0)
        return;
    ValueType v = static_cast<ValueType>(value);
    if (std::fabs(v) < std::numeric_limits<ValueType>::min())
        v = ValueType(0);
    const ValueType min = table.GetMin();
    const ValueType max = table.GetMax();
    if (v != v)
        v = min;
    // With 5 bins over [-1, 1] the scale is 2: 0.3 gives 1.3 x 2 + 0.5 = 3.1, hence bin 3.
    v = std::clamp(v, min, max);
    // A range whose spacing is not a number (a table read from outside)
    // gives bin 0 rather than an undefined conversion.
    const int bin =
        std::clamp(Core::SaturatingCast<int>((v - min) * table.GetScale() + ValueType(0.5)), 0, count - 1);

    if (m_window == 0)
        return;
    table.SetValue(bin, table.GetValues()[bin] + ValueType(1));
    // Read comes before Write, which would shift the entries by one. -1 marks a window not yet
    // full; the upper check matters once CopyDisplayTo has changed the bin count without touching
    // the ring.
    const int oldest = m_ring.Read(m_window);
    if (oldest >= 0 && oldest < count)
        table.SetValue(oldest, table.GetValues()[oldest] - ValueType(1));
    m_ring.Write(bin);
}

template <class Table>
void THistogram<Table>::Normalise()
{
    const Table& table = m_bins.GetTable();
    ValueType largest = ValueType(0);
    for (int i = 0; i < table.GetCount(); ++i)
        largest = std::max(largest, table.GetValues()[i]);
    // A largest count of 8 gives 0.125, so a bin of 2 reads 0.25; empty bins avoid the division by
    // zero.
    m_normalisation.SetValue(largest > ValueType(0) ? 1.0 / static_cast<double>(largest) : 0.0);
}

template <class Table>
void THistogram<Table>::CopyDisplayTo(THistogram& published) const
{
    const Table& from = m_bins.GetTable();
    Table& to = published.m_bins.GetTable();
    to.SetValues(from.GetValues(), from.GetCount());
    to.SetMin(from.GetMin());
    to.SetMax(from.GetMax());
    published.m_normalisation.SetValue(m_normalisation.GetValue());
}

template class THistogram<Core::CFloatNearestLookupTable>;

} // namespace Orvel::Math
