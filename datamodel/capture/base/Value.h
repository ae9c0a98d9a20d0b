#pragma once

// TValue: one value with a change event. The event fires, synchronously on the
// calling thread, only when a new value differs from the held one by the
// holder's equality functor. Capture objects keep their value in one, and so
// do the proxies that keep a local copy of a model object.
//
// Three families of T:
// - plain values (double, bool, int, enumerations): the first SetValue always
//   notifies, whatever the value (the holder starts without a value, read as 0).
//   The value sits in lock-free atomic storage, so GetValue is wait-free and
//   safe on any thread (an audio thread included) while another thread writes;
//   writers still need their owner's lock to keep SetValue and its event whole;
// - const char*: the holder keeps its own copy of the text (null stays null);
// - const X& for X = Math::IFunction, Math::IBinaryFunction or
//   IDynamicPropertyValue: the holder keeps its own clone, owned; the reference
//   GetValue returns is valid until the next change. Before a first value is
//   stored, GetValue must not be called.
//
// Event providers: Core::CEventProvider for one thread, System::CMTEventProvider
// where listeners are added from several threads.

#include "core/base/Ownership.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/description/DynamicPropertyValue.h"

#include <atomic>
#include <cstring>
#include <type_traits>

namespace Orvel::Core
{

// Equality of plain values; for floating-point values a comparison with a NaN
// on either side counts as equal.
template <typename T>
struct DefaultEqualFunctor
{
    bool operator()(const T& a, const T& b) const
    {
        if constexpr (std::is_floating_point_v<T>)
            return !(a < b || a > b);
        else
            return a == b;
    }
};

} // namespace Orvel::Core

namespace Orvel::DataModel::Objects
{

// Exact comparison, no tolerance; an unordered comparison (NaN) counts as equal.
struct ParamFloatEquals
{
    bool operator()(double a, double b) const { return !(a < b || a > b); }
};

// Byte-wise, case-sensitive; null equals only null (so null and "" differ).
struct StringEquals
{
    bool operator()(const char* a, const char* b) const
    {
        if (a == nullptr || b == nullptr)
            return a == b;
        return std::strcmp(a, b) == 0;
    }
};

// Identity: two objects with the same content are different values.
struct MathFunctionEquals
{
    bool operator()(const Math::IFunction* given, const Math::IFunction* held) const { return given == held; }
};

struct MathBinaryFunctionEquals
{
    bool operator()(const Math::IBinaryFunction* given, const Math::IBinaryFunction* held) const
    {
        return given == held;
    }
};

// The held value's own comparison; without a held value, equal only to null.
struct DynamicPropertyValueEquals
{
    bool operator()(const IDynamicPropertyValue* given, const IDynamicPropertyValue* held) const
    {
        if (given == nullptr || held == nullptr)
            return given == held;
        return given == held || held->Equals(*given);
    }
};

} // namespace Orvel::DataModel::Objects

namespace Orvel::Core
{

// Plain values.
template <typename T, typename EventProvider, typename Equals = DefaultEqualFunctor<T>>
class TValue : public virtual TIValue<T>
{
public:
    TValue() = default;
    // Holds `initial` from the start: setting the same value again notifies nobody.
    explicit TValue(T initial) : m_value(initial), m_hasValue(true) {}
    TValue(const TValue&) = delete;
    TValue& operator=(const TValue&) = delete;

    virtual bool IsEqual(T value) const { return Equals()(value, m_value.load(std::memory_order_relaxed)); }

    T GetValue() const override { return m_value.load(std::memory_order_acquire); }
    void SetValue(T value) override
    {
        if (m_hasValue && IsEqual(value))
            return;
        m_value.store(value, std::memory_order_release);
        m_hasValue = true;
        m_event.Notify();
    }
    IEventProvider& GetValueChangedEvent() const override { return m_event; }

    bool HasValue() const { return m_hasValue; }
    // Notifies the listeners without a change (for owners that store silently).
    void NotifyValueChanged() const { m_event.Notify(); }

private:
    static_assert(std::atomic<T>::is_always_lock_free, "readers on an audio thread must never wait");
    std::atomic<T> m_value{T{}};
    bool m_hasValue = false; // touched by writers only
    mutable EventProvider m_event;
};

// Texts.
template <typename EventProvider, typename Equals>
class TValue<const char*, EventProvider, Equals> : public virtual TIValue<const char*>
{
public:
    TValue() = default;
    TValue(const TValue&) = delete;
    TValue& operator=(const TValue&) = delete;
    ~TValue() override { FreeText(); }

    virtual bool IsEqual(const char* value) const { return Equals()(value, m_text); }
    // As SetValue, without notifying; true when the text was replaced.
    virtual bool SetValueSilently(const char* value)
    {
        if (IsEqual(value))
            return false;
        char* copy = nullptr;
        if (value != nullptr)
        {
            const std::size_t length = std::strlen(value);
            copy = new char[length + 1];
            std::memcpy(copy, value, length + 1);
        }
        FreeText();
        m_text = copy;
        m_owned = 1;
        return true;
    }

    const char* GetValue() const override { return m_text; }
    void SetValue(const char* value) override
    {
        if (SetValueSilently(value))
            m_event.Notify();
    }
    IEventProvider& GetValueChangedEvent() const override { return m_event; }

    void NotifyValueChanged() const { m_event.Notify(); }

private:
    void FreeText()
    {
        if (m_owned != 0)
            delete[] m_text;
        m_text = nullptr;
        m_owned = 0;
    }

    char* m_text = nullptr;
    int m_owned = 0;
    mutable EventProvider m_event;
};

// Objects (curves, surfaces, property values), held as owned clones.
template <typename X, typename EventProvider, typename Equals>
class TValue<const X&, EventProvider, Equals> : public virtual TIValue<const X&>
{
public:
    TValue() = default;
    TValue(const TValue&) = delete;
    TValue& operator=(const TValue&) = delete;

    virtual bool IsEqual(const X& value) const { return Equals()(&value, m_object.GetObject()); }

    // Undefined before a first value is stored.
    const X& GetValue() const override { return *m_object.GetObject(); }
    // Stores a clone of a value that differs; setting the object GetValue
    // returned is therefore a no-op.
    void SetValue(const X& value) override
    {
        if (IsEqual(value))
            return;
        m_object.Set(value.Clone(), true);
        m_event.Notify();
    }
    IEventProvider& GetValueChangedEvent() const override { return m_event; }

    // Stores the object itself (may be null), owned when `owned` says so; the
    // previously held object is deleted when it was owned and differs. Notifies
    // when the new object is another pointer that the equality functor does not
    // find equal to the held one.
    void SetOwnedValue(const X* object, bool owned)
    {
        const X* held = m_object.GetObject();
        const bool changed = object != held && !Equals()(object, held);
        m_object.Set(object, owned);
        if (changed)
            m_event.Notify();
    }

    bool HasValue() const { return m_object.GetObject() != nullptr; }
    void NotifyValueChanged() const { m_event.Notify(); }

private:
    TOwnershipWithClone<const X> m_object{nullptr, true};
    mutable EventProvider m_event;
};

} // namespace Orvel::Core
