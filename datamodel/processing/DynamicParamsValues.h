#pragma once

// The current values of a processor's parameters: one double per parameter,
// in parameter order. Tracks no changes. Indices are not checked.

#include "core/base/Collections.h"
#include "core/base/DynamicVector.h"

namespace Orvel::Audio::DSP
{

class CDynamicParamsValues : public virtual Core::IValueVector<double>, public virtual Core::IConstValueVector<double>
{
public:
    // `count` values copied from `values` when given, else 0.0.
    explicit CDynamicParamsValues(int count = 0, const double* values = nullptr);
    // Same count and values; the capacity equals the count.
    CDynamicParamsValues(const CDynamicParamsValues& other) = default;
    CDynamicParamsValues& operator=(const CDynamicParamsValues& other) = default;
    ~CDynamicParamsValues() override = default;

    int GetCount() const override { return m_values.GetCount(); }
    double GetAt(int index) const override { return m_values[index]; }
    void SetAt(int index, double value) override { m_values[index] = value; }

    // Kept values stay; added values are 0.0. `compact` allows the storage to shrink.
    // Allocates only when the count exceeds the capacity (or to shrink).
    void SetCount(int count, bool compact = false);
    // Sets every value to `value`.
    void Fill(double value);

    double* GetArray() { return m_values.GetArray(); }
    const double* GetArray() const { return m_values.GetArray(); }
    int GetCapacity() const { return m_values.GetCapacity(); }

private:
    Core::TDynamicVector<double> m_values;
};

} // namespace Orvel::Audio::DSP
