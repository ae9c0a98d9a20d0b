#pragma once

// Iterators over standard containers and arrays, and value iterators chained one
// after the other. They follow the protocol of core/base/Collections.h: created at
// their end, First before reading. An iterator borrows its container, which must
// outlive it and must not be changed while it is used.
//
// Where a container holds something other than the element itself (a map entry,
// a pointer, an owning holder), the Converter template argument turns the entry
// into the element: CEntryConverter (the entry itself), CDereferenceConverter
// (*entry), CKeyConverter (entry.first), CMappedConverter (entry.second),
// CMappedDereferenceConverter (*entry.second). Value iterators hand the converted
// entry out as T; for T = const char*, string buffers and std::string give their
// characters.

#include <concepts>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/base/Collections.h"

namespace Orvel::Core
{

class CCharString;

struct CEntryConverter
{
    template<class E>
    static E& Convert(E& entry)
    {
        return entry;
    }
};

struct CDereferenceConverter
{
    template<class E>
    static auto& Convert(E& entry)
    {
        return *entry;
    }
};

struct CKeyConverter
{
    template<class E>
    static auto& Convert(E& entry)
    {
        return entry.first;
    }
};

struct CMappedConverter
{
    template<class E>
    static auto& Convert(E& entry)
    {
        return entry.second;
    }
};

struct CMappedDereferenceConverter
{
    template<class E>
    static auto& Convert(E& entry)
    {
        return *entry.second;
    }
};

namespace Detail
{
// A converted entry as the value T of a value iterator.
template<class T, class E>
T ToIteratorValue(const E& element)
{
    if constexpr (std::is_convertible_v<const E&, T>)
        return element;
    else if constexpr (requires { { element.GetString() } -> std::convertible_to<T>; })
        return element.GetString();
    else
        return element.c_str();
}

// A position in a borrowed container, moving forward: at the end when created.
template<class Container>
class TStdForwardCursor
{
public:
    using Position = decltype(std::declval<Container&>().begin());

    explicit TStdForwardCursor(Container& container) : m_container(&container), m_position(container.end()) {}

    bool IsEnd() const { return m_position == m_container->end(); }
    void End() { m_position = m_container->end(); }
    void First() { m_position = m_container->begin(); }
    void Next()
    {
        if (!IsEnd())
            ++m_position;
    }
    void Last()
    {
        m_position = m_container->end();
        if (m_position != m_container->begin())
            --m_position;
    }
    // From the first element to the end; at the end, stays there.
    void Previous()
    {
        if (IsEnd())
            return;
        if (m_position == m_container->begin())
            End();
        else
            --m_position;
    }

    decltype(auto) Entry() const { return *m_position; }

private:
    Container* m_container;
    Position m_position;
};
} // namespace Detail

// Forward, read-only.
template<class T, class Container, class Converter = CEntryConverter>
class TStdConstIterator : public virtual IConstIterator<T>
{
public:
    explicit TStdConstIterator(const Container& container) : m_cursor(container) {}
    TStdConstIterator(const Container&&) = delete;

    bool IsEnd() const override { return m_cursor.IsEnd(); }
    void End() override { m_cursor.End(); }
    void First() override { m_cursor.First(); }
    void Next() override { m_cursor.Next(); }
    const T& GetCurrent() const override { return Converter::Convert(m_cursor.Entry()); }

private:
    Detail::TStdForwardCursor<const Container> m_cursor;
};

// Forward, writable elements.
template<class T, class Container, class Converter = CEntryConverter>
class TStdIterator : public virtual IIterator<T>
{
public:
    explicit TStdIterator(Container& container) : m_cursor(container) {}

    bool IsEnd() const override { return m_cursor.IsEnd(); }
    void End() override { m_cursor.End(); }
    void First() override { m_cursor.First(); }
    void Next() override { m_cursor.Next(); }
    const T& GetCurrent() const override { return Converter::Convert(m_cursor.Entry()); }
    T& GetCurrent() override { return Converter::Convert(m_cursor.Entry()); }

protected:
    Detail::TStdForwardCursor<Container> m_cursor;
};

// Forward and backward over a container with bidirectional positions (a vector).
template<class T, class Container, class Converter = CEntryConverter>
class TStd2WaysIterator : public TStdIterator<T, Container, Converter>, public virtual I2WaysIterator<T>
{
public:
    using TStdIterator<T, Container, Converter>::TStdIterator;
    using TStdIterator<T, Container, Converter>::GetCurrent;

    void Last() override { this->m_cursor.Last(); }
    void Previous() override { this->m_cursor.Previous(); }
};

// Backward over a container with bidirectional positions (a list), from its last
// element to its first. The position stands one past the element it reads: First
// puts it past the last element, and the iterator is at its end when the position
// reaches the first element.
template<class T, class Container, class Converter = CEntryConverter>
class TStdReverseIterator : public virtual IIterator<T>
{
public:
    explicit TStdReverseIterator(Container& container) : m_container(&container), m_position(container.begin()) {}

    bool IsEnd() const override { return m_position == m_container->begin(); }
    void End() override { m_position = m_container->begin(); }
    void First() override { m_position = m_container->end(); }
    void Next() override
    {
        if (!IsEnd())
            --m_position;
    }
    const T& GetCurrent() const override { return Converter::Convert(*std::prev(m_position)); }
    T& GetCurrent() override { return Converter::Convert(*std::prev(m_position)); }

private:
    Container* m_container;
    decltype(std::declval<Container&>().begin()) m_position;
};

// Forward over a container (hash map, map, set, list, vector), handing out the
// converted entry by value: the key or the mapped value of a map entry.
template<class T, class Container, class Converter = CEntryConverter>
class TStdConstValueIterator : public virtual IConstValueIterator<T>
{
public:
    explicit TStdConstValueIterator(const Container& container) : m_cursor(container) {}
    TStdConstValueIterator(const Container&&) = delete;

    bool IsEnd() const override { return m_cursor.IsEnd(); }
    void End() override { m_cursor.End(); }
    void First() override { m_cursor.First(); }
    void Next() override { m_cursor.Next(); }
    T GetCurrent() const override
    {
        return Detail::ToIteratorValue<T>(Converter::Convert(m_cursor.Entry()));
    }

private:
    Detail::TStdForwardCursor<const Container> m_cursor;
};

// Forward over a borrowed array of `count` string buffers (or other entries); the
// position is an index, -1 at the end.
template<class T = const char*, class S = CCharString, class Converter = CEntryConverter>
class TConstValueIteratorCArrayAdapter : public virtual IConstValueIterator<T>
{
public:
    // `entries` may be null when `count` is 0 or less.
    TConstValueIteratorCArrayAdapter(const S* entries, int count) : m_entries(entries), m_count(count) {}

    bool IsEnd() const override { return m_position < 0; }
    void End() override { m_position = -1; }
    void First() override { m_position = m_count > 0 ? 0 : -1; }
    void Next() override
    {
        if (m_position >= 0 && ++m_position >= m_count)
            m_position = -1;
    }
    T GetCurrent() const override
    {
        return Detail::ToIteratorValue<T>(Converter::Convert(m_entries[m_position]));
    }

private:
    const S* m_entries;
    int m_count;
    int m_position = -1;
};

namespace Detail
{
// Value iterators walked one after the other; owns them. Iterators that have no
// element are skipped.
template<class T, class IIt>
class TValueIteratorSequence : public virtual IConstValueIterator<T>
{
public:
    // Puts every iterator at its end, releasing what they hold.
    void End() override
    {
        for (auto& iterator : m_iterators)
            iterator->End();
        m_current = -1;
    }
    bool IsEnd() const override { return m_current < 0; }
    void First() override
    {
        m_current = 0;
        StartFromCurrent();
    }
    void Next() override
    {
        if (IsEnd())
            return;
        IIt& iterator = *m_iterators[static_cast<std::size_t>(m_current)];
        iterator.Next();
        if (iterator.IsEnd())
        {
            ++m_current;
            StartFromCurrent();
        }
    }
    T GetCurrent() const override { return m_iterators[static_cast<std::size_t>(m_current)]->GetCurrent(); }

protected:
    // Adopts `iterator`; null is ignored.
    void Adopt(IIt* iterator)
    {
        if (iterator)
            m_iterators.emplace_back(iterator);
    }

private:
    // Starts the iterators from the current one on until one has an element.
    void StartFromCurrent()
    {
        for (; m_current < static_cast<int>(m_iterators.size()); ++m_current)
        {
            IIt& iterator = *m_iterators[static_cast<std::size_t>(m_current)];
            iterator.First();
            if (!iterator.IsEnd())
                return;
        }
        m_current = -1;
    }

    std::vector<std::unique_ptr<IIt>> m_iterators;
    int m_current = -1;
};
} // namespace Detail

// The first iterator to its end, then the second. Owns both (either may be null).
template<class T, class IIt = IConstValueIterator<T>>
class TConstValueIteratorMux : public Detail::TValueIteratorSequence<T, IIt>
{
public:
    TConstValueIteratorMux(IIt* first, IIt* second)
    {
        this->Adopt(first);
        this->Adopt(second);
    }
};

// Any number of iterators, walked in the order in which they were added.
template<class T, class IIt = IConstValueIterator<T>>
class TConstValueIteratorStdMux : public Detail::TValueIteratorSequence<T, IIt>
{
public:
    TConstValueIteratorStdMux() = default;

    // Appends an iterator and takes ownership of it; null is ignored. Adding
    // does not move the mux from its end: call First afterwards.
    void Add(IIt* iterator) { this->Adopt(iterator); }
};

} // namespace Orvel::Core
