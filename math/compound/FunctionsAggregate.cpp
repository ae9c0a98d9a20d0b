/*
 * Keeps a vector of element pointers, one ownership flag that covers them all, and the plain
 * functions of the first two positions. Each path that changes elements ends in TakeShortcuts,
 * since a plain function left from a replaced element would give evaluation the wrong curve.
 * Restoring reads into a separate list and merges it into the vector only when the whole read
 * succeeded.
 */
#include "math/compound/FunctionsAggregate.h"

#include "math/functions/TypedObjectVector.h"
#include "serialization/VectorSerializer.h"

namespace Orvel::Math
{

namespace
{
constexpr char kFunctionsName[] = "functions";
constexpr char kItemPrefix[] = "item";
} // namespace

// Only 1 means owning; an `owned` of 2 counts as 0. No lookup is needed here, as all elements are
// still null.
template <class T>
TNFunctionsAggregate<T>::TNFunctionsAggregate(int count, int owned)
    : m_functions(Detail::NullPointers<T>(count)), m_owned(owned == 1 ? 1 : 0)
{
}

template <class T>
TNFunctionsAggregate<T>::TNFunctionsAggregate(const TNFunctionsAggregate& other)
    : m_functions(Detail::NullPointers<T>(other.GetCount())), m_owned(1)
{
    for (int i = 0; i < m_functions.GetCount(); ++i)
    {
        const T* function = other.m_functions[i];
        m_functions[i] = function != nullptr ? function->Clone() : nullptr;
    }
    TakeShortcuts();
}

template <class T> void TNFunctionsAggregate<T>::TakeShortcuts()
{
    for (int i = 0; i < kShortcutCount; ++i)
        m_plainFunctions[i] = PlainFunctionOf(GetFunction(i));
}

template <class T> TNFunctionsAggregate<T>::~TNFunctionsAggregate()
{
    DeleteOwned(0);
}

// Clears the slots from `from` on, owned or not, and leaves the count alone. With `from` at or
// above the count it does nothing.
template <class T> void TNFunctionsAggregate<T>::DeleteOwned(int from)
{
    for (int i = from; i < m_functions.GetCount(); ++i)
    {
        if (m_owned == 1)
            delete m_functions[i];
        m_functions[i] = nullptr;
    }
}

template <class T> void TNFunctionsAggregate<T>::SetCount(int count)
{
    if (count < 0)
        count = 0;
    const int oldCount = m_functions.GetCount();
    if (count == oldCount)
        return;
    // Must come before the resize, which drops the pointers. Going from 5 to 3 deletes elements 3
    // and 4 here; going from 3 to 5 deletes nothing, and the loop below sets slots 3 and 4 to
    // null.
    DeleteOwned(count);
    m_functions.SetCount(count, true);
    for (int i = oldCount; i < count; ++i)
        m_functions[i] = nullptr;
    TakeShortcuts();
}

template <class T> void TNFunctionsAggregate<T>::SetFunction(int index, T* function)
{
    if (index < 0 || index >= m_functions.GetCount())
        return;
    T*& element = m_functions[index];
    // Storing the pointer that is already there must not delete it, or the slot would dangle.
    if (m_owned == 1 && element != function)
        delete element;
    element = function;
    TakeShortcuts();
}

template <class T> bool TNFunctionsAggregate<T>::Serialize(Serialization::IWriteDataStream& out) const
{
    return out.WriteObject(
        kFunctionsName, Serialization::TVectorSerializer<Core::TDynamicVector<T*>>(m_functions, kItemPrefix));
}

template <class T> bool TNFunctionsAggregate<T>::DeSerialize(const Serialization::IReadDataStream& in)
{
    const bool partial = in.IsPartial();
    // A partial record changes only what it names, so the rest must become ours first.
    if (m_owned != 1 && partial)
    {
        for (int i = 0; i < m_functions.GetCount(); ++i)
            if (m_functions[i] != nullptr)
                m_functions[i] = m_functions[i]->Clone();
        m_owned = 1;
    }

    // Elements that are not ours are never read into: a record of their class
    // would change a shared instance in place.
    const Detail::TObjectPointers<T> starts = m_owned == 1 ? Detail::TObjectPointers<T>(m_functions)
                                                           : Detail::NullPointers<T>(m_functions.GetCount());
    Detail::TObjectPointers<T> results;
    if (!Detail::ReadTypedObjects(in, kFunctionsName, kItemPrefix, starts, results))
    {
        if (!partial)
        {
            DeleteOwned(0);
            m_functions.SetCount(0, true);
        }
        // Needed after a failed partial read too: the clones taken above may have replaced the
        // elements the shortcuts came from.
        TakeShortcuts();
        return partial;
    }

    const int count = results.GetCount();
    DeleteOwned(count);
    const int oldCount = m_functions.GetCount();
    m_functions.SetCount(count, true);
    for (int i = 0; i < count; ++i)
    {
        // Slots added by the resize have no previous element to keep or delete.
        T* const previous = i < oldCount ? m_functions[i] : nullptr;
        T* const result = results[i];
        if (result == nullptr && partial)
        {
            m_functions[i] = previous;
            continue;
        }
        // An element that was read in place comes back as the same pointer and must survive.
        if (m_owned == 1 && previous != result)
            delete previous;
        m_functions[i] = result;
    }
    // Set only after the loop, whose deletes go by the ownership before the restore.
    m_owned = 1;
    TakeShortcuts();
    return true;
}

template class TNFunctionsAggregate<IFunction>;

} // namespace Orvel::Math
