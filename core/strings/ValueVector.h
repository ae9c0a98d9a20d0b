#pragma once

// ValueVector: a vector of values that owns its slots by value and hands them out
// as T. What a slot stores and how it is read depend on the element kind:
//
//   T                      slot S                  SetAt stores              GetAt returns
//   IRefCountItem<X>&      RefCountItemPtr<X>      a new reference on the    the held item
//                                                  item (the old one given
//                                                  back)
//   const char*            const char*             the pointer only          the pointer
//   const char*            CCharString             a copy of the text        the text ("" when empty)
//   X&                     WrappedPtr<X>           the address only          the object
//   arithmetic T           T                       the value                 the value
//
// Reading a slot that holds no item or object (a null counted reference or
// wrapped pointer) is a caller error.

#include <type_traits>

#include "core/strings/CharString.h"
#include "core/base/Collections.h"
#include "core/base/DynamicVector.h"
#include "core/base/RefCount.h"
#include "core/base/WrappedPtr.h"

namespace Orvel::Core
{

// How a slot of kind S stores and hands out a T. The primary form copies.
template<class T, class S>
struct TValueVectorElement
{
    static T Get(const S& slot) { return slot; }
    static void Set(S& slot, T value) { slot = value; }
};

template<class X>
struct TValueVectorElement<IRefCountItem<X>&, RefCountItemPtr<X>>
{
    static IRefCountItem<X>& Get(const RefCountItemPtr<X>& slot) { return *slot; }
    // Takes the new reference before giving back the old one, so setting the
    // item a slot already holds keeps it alive.
    static void Set(RefCountItemPtr<X>& slot, IRefCountItem<X>& item) { slot = &item; }
};

template<>
struct TValueVectorElement<const char*, CCharString>
{
    static const char* Get(const CCharString& slot) { return slot.GetString(); }
    // Null stores an empty text.
    static void Set(CCharString& slot, const char* text) { slot.AssignString(text); }
};

template<class X>
struct TValueVectorElement<X&, WrappedPtr<X>>
{
    static X& Get(const WrappedPtr<X>& slot) { return *slot; }
    static void Set(WrappedPtr<X>& slot, X& object) { slot = &object; }
};

template<class T, class S = T, class Element = TValueVectorElement<T, S>>
class ValueVector : public virtual IValueVector<T>, public virtual IConstValueVector<T>
{
public:
    // `count` slots; pointer and arithmetic slots start as null / zero.
    explicit ValueVector(int count = 0) : m_values(count) { ClearScalars(0); }

    // Resizes with compaction: kept slots keep their values, new slots start
    // empty; dropped counted references are given back.
    void SetCount(int count)
    {
        const int oldCount = m_values.GetCount();
        m_values.SetCount(count, true);
        ClearScalars(oldCount);
    }

    int GetCount() const override { return m_values.GetCount(); }
    T GetAt(int index) const override { return Element::Get(m_values[index]); }
    void SetAt(int index, T value) override { Element::Set(m_values[index], value); }

    TDynamicVector<S>& GetVector() { return m_values; }
    const TDynamicVector<S>& GetVector() const { return m_values; }

private:
    // Slots of scalar kinds would otherwise hold unspecified values.
    void ClearScalars(int from)
    {
        if constexpr (std::is_scalar_v<S>)
            for (int i = from; i < m_values.GetCount(); ++i)
                m_values[i] = S{};
    }

    TDynamicVector<S> m_values;
};

} // namespace Orvel::Core
