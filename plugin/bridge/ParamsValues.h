#pragma once

// A fixed-length vector of parameter values, element i belonging to parameter
// i of its owner. The length is set once at construction and never changes.
// Reads and writes outside 0..count-1 are harmless: a read answers 0.0 and a
// write is ignored. Nothing allocates, locks or notifies after construction;
// the owner decides which thread writes and how readers stay in step.

#include "core/base/Collections.h"

#include <cstdint>
#include <memory>

namespace Orvel::Audio::DSP
{

class CParamsValues : public virtual Core::IValueVector<double>,
                      public virtual Core::IConstValueVector<double>
{
public:
    // `count` values copied from the first `count` entries of `values`, or all
    // 0.0 without an array. A count of 0 (or below) allocates nothing.
    explicit CParamsValues(std::int32_t count = 0, const double* values = nullptr);
    // New storage with the same count and values.
    CParamsValues(const CParamsValues& other);
    CParamsValues& operator=(const CParamsValues&) = delete;
    ~CParamsValues() override = default;

    int GetCount() const override { return m_count; }
    // 0.0 outside 0..count-1.
    double GetAt(int index) const override { return IsInRange(index) ? m_values[index] : 0.0; }
    // Ignored outside 0..count-1.
    void SetAt(int index, double value) override
    {
        if (IsInRange(index))
            m_values[index] = value;
    }

private:
    bool IsInRange(int index) const { return index >= 0 && index < m_count; }

    std::int32_t m_count = 0;
    std::unique_ptr<double[]> m_values;
};

} // namespace Orvel::Audio::DSP
