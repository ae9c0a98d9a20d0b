#pragma once

// Implementations of the vector interfaces of core/base/Collections.h over owned
// storage (TDynamicCollection, TCollection, Vector, TPointersValueVector) and over
// borrowed storage (the mappers, adapters and the mux). A borrowed source must
// outlive the view; no view is told when its source changes.
// Value vectors are in core/strings/ValueVector.h, folders in core/files/Folder.h.

#include <memory>
#include <utility>

#include "core/base/Collections.h"
#include "core/base/DynamicVector.h"

namespace Orvel::Core
{

namespace Detail
{
// Element `index` of a borrowed container: through GetAt when it has one (the
// vector interfaces), else through operator[] (growable arrays, std::vector).
template<class Container>
decltype(auto) ContainerElementAt(Container& container, int index)
{
    if constexpr (requires { container.GetAt(index); })
        return container.GetAt(index);
    else
        return container[index];
}

template<class Container>
int ContainerCount(const Container& container)
{
    if constexpr (requires { container.GetCount(); })
        return container.GetCount();
    else
        return static_cast<int>(container.size());
}
} // namespace Detail

// A vector that owns its elements by value, in a growable array, and shows them
// through the interface I. The owner adds elements through GetVector() (SetCount,
// then assignment). An element's address changes when the array is reallocated.
// IVec is IVector<I> or IConstVector<I>; Storage is TDynamicVector<C>, or
// TNCDynamicVector<C> for elements that are never copied (the collection is then
// not copyable either).
template<class C, class I = C, class IVec = IVector<I>, class Storage = TDynamicVector<C>>
class TDynamicCollection : public virtual IVec
{
public:
    TDynamicCollection() = default;

    int GetCount() const override { return m_vector.GetCount(); }
    const I& GetAt(int index) const override { return m_vector[index]; }
    // Overrides IVector<I>::GetAt when IVec is the writable interface.
    I& GetAt(int index) { return m_vector[index]; }

    Storage& GetVector() { return m_vector; }
    const Storage& GetVector() const { return m_vector; }

private:
    Storage m_vector;
};

// A vector of a count fixed at construction, each element allocated on its own,
// so that element addresses never change. Owns the elements.
template<class C, class I = C, class IVec = IVector<I>>
class TCollection : public virtual IVec
{
public:
    // `count` elements (negative counts as 0): copies of source[0..count) when a
    // source is given, else default-constructed.
    explicit TCollection(int count, const C* source = nullptr)
        : m_count(count > 0 ? count : 0), m_elements(new std::unique_ptr<C>[static_cast<std::size_t>(m_count)])
    {
        for (int i = 0; i < m_count; ++i)
            m_elements[i] = source ? std::make_unique<C>(source[i]) : std::make_unique<C>();
    }

    // Copies every element into new allocations.
    TCollection(const TCollection& other)
        : m_count(other.m_count), m_elements(new std::unique_ptr<C>[static_cast<std::size_t>(m_count)])
    {
        for (int i = 0; i < m_count; ++i)
            m_elements[i] = std::make_unique<C>(*other.m_elements[i]);
    }

    // The count is fixed: a collection is never assigned.
    TCollection& operator=(const TCollection&) = delete;

    int GetCount() const override { return m_count; }
    const I& GetAt(int index) const override { return *m_elements[index]; }
    // Overrides IVector<I>::GetAt when IVec is the writable interface.
    I& GetAt(int index) { return *m_elements[index]; }

private:
    int m_count = 0;
    std::unique_ptr<std::unique_ptr<C>[]> m_elements;
};

// A writable vector that owns its elements by value; element i is handed out as
// I& (for pointer elements, the pointer slot itself). Addresses change when the
// array is reallocated.
template<class I, class C = I>
class Vector : public virtual IVector<I>
{
public:
    // `count` default-initialised elements (pointer and arithmetic elements hold
    // unspecified values until set).
    explicit Vector(int count = 0) : m_vector(count) {}

    // Resizes with compaction; kept elements keep their values, new ones are
    // default-initialised.
    void SetCount(int count) { m_vector.SetCount(count, true); }

    int GetCount() const override { return m_vector.GetCount(); }
    const I& GetAt(int index) const override { return m_vector[index]; }
    I& GetAt(int index) override { return m_vector[index]; }

    TDynamicVector<C>& GetVector() { return m_vector; }
    const TDynamicVector<C>& GetVector() const { return m_vector; }

private:
    TDynamicVector<C> m_vector;
};

// A vector of pointers to objects that somebody else owns; GetAt dereferences the
// pointer, so R is normally a reference (const IFunction&). Over `const char*`
// (T = const char*, R = const char*) it holds pointers to text pointers.
// The owner fills the pointers through GetVector(); they are unspecified until set.
template<class T, class R = T&>
class TPointersValueVector : public virtual IConstValueVector<R>
{
public:
    explicit TPointersValueVector(int count = 0) : m_pointers(count) {}

    int GetCount() const override { return m_pointers.GetCount(); }
    R GetAt(int index) const override { return *m_pointers[index]; }

    TDynamicVector<T*>& GetVector() { return m_pointers; }
    const TDynamicVector<T*>& GetVector() const { return m_pointers; }

private:
    TDynamicVector<T*> m_pointers;
};

// Presents elements of several source vectors, in the order in which they were
// mapped, as one vector: element k is element items[k].index of items[k].source.
// The sources are borrowed; a copy borrows the same sources. An item keeps
// designating its index when its source changes.
template<class I, class IVec = IConstVector<I>>
class TConstVectorMapper : public virtual IConstVector<I>
{
public:
    struct CDataMapItem
    {
        const IVec* source = nullptr;
        int index = 0;
    };

    TConstVectorMapper() = default;

    // Appends a mapping: element GetCount() becomes source's element `index`.
    void AddItem(const IVec& source, int index)
    {
        const int count = m_items.GetCount();
        m_items.SetCount(count + 1, false);
        m_items[count] = CDataMapItem{&source, index};
    }
    void AddItem(const IVec&&, int) = delete;

    int GetCount() const override { return m_items.GetCount(); }
    const I& GetAt(int index) const override
    {
        const CDataMapItem& item = m_items[index];
        return item.source->GetAt(item.index);
    }

    TDynamicVector<CDataMapItem>& GetItems() { return m_items; }
    const TDynamicVector<CDataMapItem>& GetItems() const { return m_items; }

private:
    TDynamicVector<CDataMapItem> m_items;
};

// The writable form of TConstVectorMapper, over writable sources.
template<class I, class IVec = IVector<I>>
class TVectorMapper : public virtual IVector<I>
{
public:
    struct CDataMapItem
    {
        IVec* source = nullptr;
        int index = 0;
    };

    TVectorMapper() = default;

    // Appends a mapping: element GetCount() becomes source's element `index`.
    void AddItem(IVec& source, int index)
    {
        const int count = m_items.GetCount();
        m_items.SetCount(count + 1, false);
        m_items[count] = CDataMapItem{&source, index};
    }

    int GetCount() const override { return m_items.GetCount(); }
    const I& GetAt(int index) const override
    {
        const CDataMapItem& item = m_items[index];
        return static_cast<const IVec&>(*item.source).GetAt(item.index);
    }
    I& GetAt(int index) override
    {
        const CDataMapItem& item = m_items[index];
        return item.source->GetAt(item.index);
    }

    TDynamicVector<CDataMapItem>& GetItems() { return m_items; }
    const TDynamicVector<CDataMapItem>& GetItems() const { return m_items; }

private:
    TDynamicVector<CDataMapItem> m_items;
};

// Converters of the adapters: turn a container element into the interface.
template<class C, class I = C>
struct TIdentityConverter
{
    static I& Convert(C& element) { return element; }
    static const I& Convert(const C& element) { return element; }
};

// For containers of pointers (never null) that callers see as references.
template<class C, class I = C>
struct TPointerToRefConverter
{
    static I& Convert(C* element) { return *element; }
};

// Shows a window of a borrowed container (a growable array, another vector or a
// std::vector) as a vector: element i is Converter::Convert(container element
// first + i). A count of -1 means: every element from `first` to the container's
// current end. The container must outlive the adapter.
template<class C, class I = C, class Container = TDynamicVector<C>, class Converter = TIdentityConverter<C, I>>
class TVectorAdapter : public virtual IVector<I>
{
public:
    explicit TVectorAdapter(Container& container, int first = 0, int count = -1)
        : m_container(&container), m_first(first), m_count(count)
    {
    }
    TVectorAdapter(Container&&, int = 0, int = -1) = delete;

    int GetCount() const override
    {
        return m_count >= 0 ? m_count : Detail::ContainerCount(*m_container) - m_first;
    }
    const I& GetAt(int index) const override
    {
        return Converter::Convert(Detail::ContainerElementAt(std::as_const(*m_container), m_first + index));
    }
    I& GetAt(int index) override
    {
        return Converter::Convert(Detail::ContainerElementAt(*m_container, m_first + index));
    }

private:
    Container* m_container;
    int m_first;
    int m_count;
};

// The read-only form of TVectorAdapter, over a const container.
template<class C, class I = C, class Container = TDynamicVector<C>, class Converter = TIdentityConverter<C, I>>
class TConstVectorAdapter : public virtual IConstVector<I>
{
public:
    explicit TConstVectorAdapter(const Container& container, int first = 0, int count = -1)
        : m_container(&container), m_first(first), m_count(count)
    {
    }
    TConstVectorAdapter(const Container&&, int = 0, int = -1) = delete;

    int GetCount() const override
    {
        return m_count >= 0 ? m_count : Detail::ContainerCount(*m_container) - m_first;
    }
    const I& GetAt(int index) const override
    {
        return Converter::Convert(Detail::ContainerElementAt(*m_container, m_first + index));
    }

private:
    const Container* m_container;
    int m_first;
    int m_count;
};

// Two borrowed vectors seen one after the other: first's elements, then second's.
// A null source counts as empty.
template<class I, class IVec = IConstVector<I>>
class TConstVectorMux : public virtual IConstVector<I>
{
public:
    explicit TConstVectorMux(const IVec* first = nullptr, const IVec* second = nullptr)
        : m_first(first), m_second(second)
    {
    }

    void Set(const IVec* first, const IVec* second)
    {
        m_first = first;
        m_second = second;
    }
    // Exchanges the two sources, so that second's elements come first.
    void Swap() { std::swap(m_first, m_second); }

    const IVec* GetFirst() const { return m_first; }
    const IVec* GetSecond() const { return m_second; }

    int GetCount() const override { return CountOf(m_first) + CountOf(m_second); }
    const I& GetAt(int index) const override
    {
        const int firstCount = CountOf(m_first);
        return index < firstCount ? m_first->GetAt(index) : m_second->GetAt(index - firstCount);
    }

private:
    static int CountOf(const IVec* source) { return source ? source->GetCount() : 0; }

    const IVec* m_first;
    const IVec* m_second;
};

} // namespace Orvel::Core
