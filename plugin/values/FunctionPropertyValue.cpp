/*
 * Implements a value whose copies share one function through a counted holder. Copying adds a
 * reference, while SetFunction and DeSerialize replace the holder of this value alone. Equality
 * compares holders, not the functions in them.
 */
#include "plugin/values/FunctionPropertyValue.h"

#include "core/objects/StaticFactory.h"
#include "serialization/TypeSerializer.h"

#include <cstring>

namespace Orvel::DataModel::Objects
{

namespace
{

bool SameId(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

} // namespace

template <class F>
GenericPropertyValueWrapper<F>::GenericPropertyValueWrapper(const F* function)
{
    if (function != nullptr)
        m_holder = new Core::MTRefCountItem<F*, Core::OwnedPtr<F>>(function->Clone());
}

template <class F>
GenericPropertyValueWrapper<F>::GenericPropertyValueWrapper(const GenericPropertyValueWrapper& other)
    : m_holder(other.m_holder)
{
    // Each copy takes its own reference, which its destructor or SetFunction gives back.
    if (m_holder != nullptr)
        m_holder->AddRef();
}

template <class F>
GenericPropertyValueWrapper<F>::~GenericPropertyValueWrapper()
{
    if (m_holder != nullptr)
        m_holder->Release();
}

template <class F>
void GenericPropertyValueWrapper<F>::SetFunction(F* function)
{
    // The old holder is released last, once the new one is in place. The function passed in must
    // not be the one already held, or two holders would own it.
    Holder* previous = m_holder;
    m_holder = function != nullptr ? new Core::MTRefCountItem<F*, Core::OwnedPtr<F>>(function) : nullptr;
    if (previous != nullptr)
        previous->Release();
}

template <class F>
const void* GenericPropertyValueWrapper<F>::GetConstInterface(const char* interfaceId) const
{
    if (SameId(interfaceId, Runtime::TypeIdOf<GenericPropertyValueWrapper>()))
        return this;
    if (SameId(interfaceId, Runtime::TypeIdOf<F>()))
        return GetFunction();
    return nullptr;
}

template <class F>
void* GenericPropertyValueWrapper<F>::GetInterface(const char* interfaceId)
{
    // The function reached this way is the shared one, so a change made through it shows in every
    // copy of the value.
    return const_cast<void*>(GetConstInterface(interfaceId));
}

template <class F>
const char* GenericPropertyValueWrapper<F>::GetTypeId() const
{
    return Runtime::TypeIdOf<GenericPropertyValueWrapper>();
}

template <class F>
bool GenericPropertyValueWrapper<F>::Equals(const IDynamicPropertyValue& other) const
{
    const auto* same = static_cast<const GenericPropertyValueWrapper*>(
        other.GetConstInterface(Runtime::TypeIdOf<GenericPropertyValueWrapper>()));
    // Two values without a function both have a null holder and compare equal.
    return same != nullptr && same->m_holder == m_holder;
}

template <class F>
bool GenericPropertyValueWrapper<F>::Serialize(Serialization::IWriteDataStream& out) const
{
    return out.WriteObject("object", Serialization::CTypeSerializer(GetFunction()));
}

template <class F>
bool GenericPropertyValueWrapper<F>::DeSerialize(const Serialization::IReadDataStream& in)
{
    // A first pass only finds out which entries "object" has; the second pass below reads the
    // function itself.
    Serialization::CTypeDeSerializerTester tester;
    const bool present = in.ReadObject("object", tester);
    // A partial stream without the entry has nothing to apply: keep the function.
    if (!present && in.IsPartial())
        return true;

    // An undo difference leaves "type" out when the function's type did not
    // change: the changes then apply to a copy of the held function.
    F* start = nullptr;
    // For example, an "object" holding just one changed coefficient starts from a clone, so the
    // other settings survive and copies sharing the old function do not change. With a type or a
    // null mark, start stays null and the reader decides what is created.
    if (present && tester.IsPartial() && !tester.HasIsNull() && !tester.HasType() && GetFunction() != nullptr)
        start = GetFunction()->Clone();

    F* result = start;
    Serialization::TRuntimeDeSerializer<F> reader(result);
    const bool read = in.ReadObject("object", reader);
    // A complete stream without "object" arrives here with nothing read: the value ends up empty
    // and the call returns false.
    if (!read && !in.IsPartial())
        result = nullptr;
    // The clone is freed here unless it is the result, in which case SetFunction takes it over.
    if (start != nullptr && start != result)
        delete start;
    SetFunction(result);
    return read;
}

// The member templates are defined in this file and the header declares these instances extern, so
// another function type needs its own line in both places.
template class GenericPropertyValueWrapper<Math::IFunction>;
template class GenericPropertyValueWrapper<Math::IBinaryFunction>;

} // namespace Orvel::DataModel::Objects

ORVEL_REGISTER_CLASS(Orvel::DataModel::Objects::CFunctionPropertyValue,
                     Orvel::DataModel::Objects::IDynamicPropertyValue);
ORVEL_REGISTER_CLASS(Orvel::DataModel::Objects::CBinaryFunctionPropertyValue,
                     Orvel::DataModel::Objects::IDynamicPropertyValue);
