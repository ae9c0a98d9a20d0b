#pragma once

// Growable arrays. Three independent choices, each a template argument:
//  - storage: TNCDynamicVector (a reallocation does not keep the elements) or
//    TDynamicVector (a reallocation keeps the elements that still fit);
//  - growth: CStepGrowthStrategy (exact fit) or CExpGrowthStrategy (text buffers);
//  - copier of TDynamicVector: TMemoryCopier (raw bytes) or TEqualOperatorCopier.
// Defaults: TDynamicVector<char> is the text buffer (exponential growth, memory
// copier, declared in core/strings/CharString.h); every other element type gets step
// growth and element-wise assignment.
//
// Element i lives at GetArray()[i]; nothing checks an index. Slots from the count
// up to the capacity hold live, default-initialised or left-over elements.
// A vector belongs to one thread at a time.

#include <climits>
#include <cstring>
#include <type_traits>
#include <utility>

namespace Orvel::Core
{

// Exact-fit growth: grows to max(n, capacity + step) and, when asked to shrink,
// to exactly n once n is at least one step below the capacity.
class CStepGrowthStrategy
{
public:
    // Capacity to hold `count` elements when `capacity` slots exist.
    int GetTargetCapacity(int count, int capacity) const
    {
        if (count > capacity)
        {
            const long long stepped = static_cast<long long>(capacity) + m_step;
            const long long target = stepped > count ? stepped : count;
            return target > INT_MAX ? INT_MAX : static_cast<int>(target);
        }
        if (static_cast<long long>(count) <= static_cast<long long>(capacity) - m_step)
            return count;
        return capacity;
    }

    int GetStep() const { return m_step; }

private:
    int m_step = 1;
};

// Growth by half, capacities rounded up to multiples of 4; the storage is only
// given back (when compaction is allowed) once the count falls below two thirds.
class CExpGrowthStrategy
{
public:
    // Capacity to hold `count` elements when `capacity` slots exist (saturates at
    // INT_MAX rather than overflowing).
    int GetTargetCapacity(int count, int capacity) const
    {
        long long target;
        if (count > capacity)
        {
            const long long half = (3LL * capacity) / 2;
            target = half > count ? half : count;
        }
        else if (count >= (2 * static_cast<long long>(capacity)) / 3)
            return capacity;
        else
            target = count;
        if (target > 0)
            target = ((target - 1) / 4) * 4 + 4;
        return target > INT_MAX ? INT_MAX : static_cast<int>(target);
    }
};

// Copies elements as raw bytes; only for trivially copyable element types.
struct TMemoryCopier
{
    template<class T>
    static void Copy(T* target, const T* source, int count)
    {
        static_assert(std::is_trivially_copyable_v<T>, "TMemoryCopier needs a trivially copyable element type");
        if (count > 0)
            std::memcpy(static_cast<void*>(target), static_cast<const void*>(source), sizeof(T) * static_cast<std::size_t>(count));
    }
};

// Copies elements one by one with operator=, in ascending order.
struct TEqualOperatorCopier
{
    template<class T>
    static void Copy(T* target, const T* source, int count)
    {
        for (int i = 0; i < count; ++i)
            target[i] = source[i];
    }
};

// Default policies per element type: characters form the text buffer.
template<class T>
struct TDynamicVectorDefaults
{
    using Growth = CStepGrowthStrategy;
    using Copier = TEqualOperatorCopier;
};

template<>
struct TDynamicVectorDefaults<char>
{
    using Growth = CExpGrowthStrategy;
    using Copier = TMemoryCopier;
};

// Storage whose reallocation does NOT keep the elements: after the capacity changes,
// every element is freshly default-initialised. Not copyable.
template<class T, class Growth = typename TDynamicVectorDefaults<T>::Growth>
class TNCDynamicVector
{
public:
    // `count` elements, exactly that capacity; negative counts count as 0.
    explicit TNCDynamicVector(int count = 0)
        : m_count(count > 0 ? count : 0), m_capacity(m_count)
    {
        m_array = AllocateArray(m_capacity);
    }

    // As above, then copies `count` elements from `values` (when not null) by assignment.
    TNCDynamicVector(int count, const T* values)
        : TNCDynamicVector(count)
    {
        if (values)
            for (int i = 0; i < m_count; ++i)
                m_array[i] = values[i];
    }

    TNCDynamicVector(const TNCDynamicVector&) = delete;
    TNCDynamicVector& operator=(const TNCDynamicVector&) = delete;

    virtual ~TNCDynamicVector()
    {
        delete[] m_array;
        m_array = nullptr;
        m_count = 0;
        m_capacity = 0;
    }

    // Sets the count (negative counts count as 0) and adapts the capacity by the
    // growth policy. `compact` allows the storage to shrink; growth ignores it.
    // This storage keeps no element across a reallocation; TDynamicVector does.
    virtual void SetCount(int count, bool compact)
    {
        if (count < 0)
            count = 0;
        m_count = count;
        const int target = m_growth.GetTargetCapacity(count, m_capacity);
        if (target > m_capacity || (target < m_capacity && compact))
        {
            T* fresh = AllocateArray(target);
            delete[] m_array;
            m_array = fresh;
            m_capacity = target;
        }
    }

    // Element array (null while the capacity is 0); owned by the vector.
    T* GetArray() { return m_array; }
    const T* GetArray() const { return m_array; }
    int GetCount() const { return m_count; }
    // Number of allocated slots.
    int GetCapacity() const { return m_capacity; }
    const Growth& GetGrowthStrategy() const { return m_growth; }

    T& operator[](int index) { return m_array[index]; }
    const T& operator[](int index) const { return m_array[index]; }

protected:
    // Array of `count` default-initialised elements; null for 0.
    static T* AllocateArray(int count) { return count > 0 ? new T[count] : nullptr; }

    // Takes over other's storage and leaves it empty.
    void StealStorage(TNCDynamicVector& other) noexcept
    {
        delete[] m_array;
        m_array = std::exchange(other.m_array, nullptr);
        m_count = std::exchange(other.m_count, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }

    T* m_array = nullptr;
    int m_count = 0;
    int m_capacity = 0;
    [[no_unique_address]] Growth m_growth;
};

// Storage whose reallocation keeps the first min(old count, new capacity) elements,
// copied by `Copier`.
template<class T, class Growth = typename TDynamicVectorDefaults<T>::Growth,
         class Copier = typename TDynamicVectorDefaults<T>::Copier>
class TDynamicVector : public TNCDynamicVector<T, Growth>
{
    using Base = TNCDynamicVector<T, Growth>;

public:
    // `count` elements, exactly that capacity; negative counts count as 0.
    explicit TDynamicVector(int count = 0) : Base(count) {}

    // As above, then copies `count` elements from `values` (when not null).
    TDynamicVector(int count, const T* values)
        : Base(count)
    {
        if (values)
            Copier::Copy(this->m_array, values, this->m_count);
    }

    // Copies other's count elements; the capacity of the copy equals that count.
    TDynamicVector(const Base& other)
        : Base(other.GetCount())
    {
        Copier::Copy(this->m_array, other.GetArray(), this->m_count);
    }

    TDynamicVector(const TDynamicVector& other) : TDynamicVector(static_cast<const Base&>(other)) {}

    // Leaves `other` empty (null array, count and capacity 0).
    TDynamicVector(TDynamicVector&& other) noexcept : Base(0) { this->StealStorage(other); }

    // Copies other's count elements; keeps the storage when it is large enough.
    TDynamicVector& operator=(const Base& other)
    {
        if (&other != this)
        {
            // Every kept element is overwritten, so the reallocation need not copy.
            Base::SetCount(other.GetCount(), false);
            Copier::Copy(this->m_array, other.GetArray(), this->m_count);
        }
        return *this;
    }

    TDynamicVector& operator=(const TDynamicVector& other) { return *this = static_cast<const Base&>(other); }

    TDynamicVector& operator=(TDynamicVector&& other) noexcept
    {
        if (&other != this)
            this->StealStorage(other);
        return *this;
    }

    // As the base's, but a reallocation keeps the elements that still fit.
    void SetCount(int count, bool compact) override
    {
        if (count < 0)
            count = 0;
        const int oldCount = this->m_count;
        this->m_count = count;
        Reallocate(oldCount, this->m_growth.GetTargetCapacity(count, this->m_capacity), compact);
    }

protected:
    void Reallocate(int oldCount, int target, bool compact)
    {
        if (target == this->m_capacity || (target < this->m_capacity && !compact))
            return;
        T* fresh = Base::AllocateArray(target);
        if (fresh && this->m_array)
        {
            try
            {
                Copier::Copy(fresh, static_cast<const T*>(this->m_array), oldCount < target ? oldCount : target);
            }
            catch (...)
            {
                delete[] fresh;
                this->m_count = oldCount;
                throw;
            }
        }
        delete[] this->m_array;
        this->m_array = fresh;
        this->m_capacity = target;
    }
};

// The text buffer; defined in core/strings/CharString.h.
template<>
class TDynamicVector<char, CExpGrowthStrategy, TMemoryCopier>;

} // namespace Orvel::Core
