#pragma once

// A ring of T whose capacity is a power of two, so that every access is a
// mask, not a modulo. Writing advances the position by one and stores there;
// reading k back (0 = the newest value) reads position - k. Used for delay
// lines; T is int or double.
//
// SetCount allocates (never on the audio thread); writing and reading do not.

#include "core/base/Collections.h"

#include <cstdint>
#include <memory>

namespace Orvel::Core
{

template <class T>
class TCircularBuffer : public virtual ICount
{
public:
    // `count` rounded up as SetCount does; contents not cleared.
    explicit TCircularBuffer(int count = 0) { SetCount(count); }
    TCircularBuffer(const TCircularBuffer& other) { *this = other; }
    TCircularBuffer& operator=(const TCircularBuffer& other)
    {
        if (this == &other)
            return *this;
        SetCount(other.m_count);
        for (int i = 0; i < m_count; ++i)
            m_storage[i] = other.m_storage[i];
        m_position = other.m_position;
        return *this;
    }
    ~TCircularBuffer() override = default;

    // The smallest power of two of at least 2 that holds n (0 stays 0, 1 gives 2).
    static int RoundedCount(int n)
    {
        if (n <= 0)
            return 0;
        if (n > (1 << 30))
            return 1 << 30;
        int rounded = 2;
        while (rounded < n)
            rounded <<= 1;
        return rounded;
    }

    // Replaces the storage unless the rounded count is already in use; the new
    // storage is neither kept nor cleared, the position is unchanged.
    void SetCount(int count) override
    {
        count = RoundedCount(count);
        if (count == m_count)
            return;
        m_storage.reset(count > 0 ? new T[static_cast<std::size_t>(count)] : nullptr);
        m_count = count;
        m_mask = count > 0 ? count - 1 : 0;
    }
    int GetCount() const override { return m_count; }

    int GetMask() const { return m_mask; }
    int GetPosition() const { return m_position; }
    void SetPosition(int position) { m_position = position & m_mask; }
    // Null while the count is 0.
    T* GetData() { return m_storage.get(); }
    const T* GetData() const { return m_storage.get(); }

    // Zeroes every element and the position.
    void Clear()
    {
        for (int i = 0; i < m_count; ++i)
            m_storage[i] = T(0);
        m_position = 0;
    }

    // Audio thread; only with a count above 0.
    void Write(T value)
    {
        m_position = (m_position + 1) & m_mask;
        m_storage[m_position] = value;
    }
    // The value written `back` writes ago (0 = the newest); only with a count above 0.
    T Read(int back) const { return m_storage[(m_position - back) & m_mask]; }

private:
    std::unique_ptr<T[]> m_storage;
    int m_mask = 0;
    int m_position = 0;
    int m_count = 0;
};

} // namespace Orvel::Core
