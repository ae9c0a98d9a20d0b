#pragma once

// A sliding-window histogram of sample values, shown as a curve: how the
// distortion's input and output values were distributed over the last
// fraction of a second.
//
// N bins cover [min, max] (values outside count in the end bins, NaN in the
// first); each push counts its value's bin and uncounts the value pushed
// W + 1 pushes before, so that the bins always count the W + 1 most recent
// values (W, the window length; 0 counts nothing). The ring of bin indices
// that remembers them has a power-of-two capacity of at least W + 1.
//
// The curve is bins(x) x factor, the factor set by Normalise so that the
// fullest bin reads 1. Its owner keeps a second histogram for the user
// interface and copies the display state into it (CopyDisplayTo) at its
// output refresh.
//
// Push and Normalise allocate nothing (audio thread); SetCount and
// SetWindowLength allocate.

#include "core/base/Collections.h"
#include "dsp/runtime/CircularBuffer.h"
#include "dsp/tables/LUTFunction.h"
#include "math/functions/ConstantFunction.h"
#include "math/compound/FunctionsOperation.h"

namespace Orvel::Math
{

template <class Table>
class THistogram : public virtual Core::ICount
{
public:
    using ValueType = typename Table::ValueType;
    using CProduct = TFunctionsOperation<&FunctionsLibrary::Product>;

    // No bin, range [0, 0], window 0, factor 0.
    THistogram();
    // Copies bins, range, factor, window and ring; the copy's curve reads the copy.
    THistogram(const THistogram& other);
    THistogram& operator=(const THistogram& other);
    ~THistogram() override;

    // Bins.
    int GetCount() const override { return m_bins.GetTable().GetCount(); }
    // Every bin becomes 0 and the ring forgets its values (they were counted
    // in bins that no longer exist). The scale follows.
    void SetCount(int count) override;
    void SetRange(ValueType min, ValueType max);
    ValueType GetMin() const { return m_bins.GetTable().GetMin(); }
    ValueType GetMax() const { return m_bins.GetTable().GetMax(); }
    // Bins per unit of value: (N - 1) / (max - min).
    ValueType GetScale() const { return m_bins.GetTable().GetScale(); }
    ValueType GetBin(int index) const { return m_bins.GetTable().GetValues()[index]; }

    // The ring is sized for `length` + 1 values, all forgotten; the bins keep
    // their counts. Negative lengths count as 0.
    void SetWindowLength(int length);
    int GetWindowLength() const { return m_window; }
    // Every bin 0, every remembered value forgotten.
    void Clear();

    void Push(double value);
    // factor = 1 / the largest count, or 0 when every bin is empty.
    void Normalise();
    double GetFactor() const { return m_normalisation.GetValue(); }

    // bins(x) x factor.
    const IFunction& GetCurve() const { return m_curve; }
    const TLUTFunction<Table>& GetBins() const { return m_bins; }
    const CConstantFunction& GetNormalisation() const { return m_normalisation; }

    // Bin count and values, range, scale and factor into `published`; its
    // window and ring are left alone.
    void CopyDisplayTo(THistogram& published) const;

private:
    void BindCurve();

    TLUTFunction<Table> m_bins;
    CConstantFunction m_normalisation;
    CProduct m_curve{2, 0};
    // Bin index of each remembered value, -1 for none.
    Core::TCircularBuffer<int> m_ring;
    int m_window = 0;
};

extern template class THistogram<Core::CFloatNearestLookupTable>;

using CValueHistogram = THistogram<Core::CFloatNearestLookupTable>;

} // namespace Orvel::Math
