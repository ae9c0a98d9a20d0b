#pragma once

// TCaptureObject: the implementation shared by every capture object (value
// object of the model). It owns its description, keeps its value in a TValue,
// and has a set event, a capture event and a release event.
//
// SetValue through the interface: with the lock held (when there is one),
// ApplyValue (the value-changed event fires inside it when the value changed),
// then the set event fires whether or not the value changed; then the lock is
// released. Listeners run on the calling thread before SetValue returns and may
// read the new value. Capture and Release also run inside the lock. Reads take
// no lock: a plain value (a parameter's) and the captured flag are atomic, so
// they may be read on any thread while another writes.
//
// The lock is optional (thread-safe objects share the re-entrant lock of their
// store); it is not owned and must outlive the object.

#include "core/threads/CriticalSection.h"
#include "datamodel/capture/base/Value.h"
#include "datamodel/description/CurveInfo.h"
#include "datamodel/description/CustomPropertyInfo.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/StringInfo.h"
#include "datamodel/description/SurfaceInfo.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <type_traits>

namespace Orvel::DataModel
{

// What fixes a kind: its value type, its equality and its description's default.
template <typename Info>
struct TCaptureKind;

template <>
struct TCaptureKind<Objects::IConstParamInfo>
{
    using Value = double;
    using Equals = Objects::ParamFloatEquals;
    static double GetDefault(const Objects::IConstParamInfo& info) { return info.GetDefault(); }
};

template <>
struct TCaptureKind<Objects::IConstStringInfo>
{
    using Value = const char*;
    using Equals = Objects::StringEquals;
    static const char* GetDefault(const Objects::IConstStringInfo& info) { return info.GetDefault(); }
};

template <>
struct TCaptureKind<Objects::IConstCurveInfo>
{
    using Value = const Math::IFunction&;
    using Equals = Objects::MathFunctionEquals;
    static const Math::IFunction& GetDefault(const Objects::IConstCurveInfo& info) { return info.GetDefaultCurve(); }
};

template <>
struct TCaptureKind<Objects::IConstSurfaceInfo>
{
    using Value = const Math::IBinaryFunction&;
    using Equals = Objects::MathBinaryFunctionEquals;
    static const Math::IBinaryFunction& GetDefault(const Objects::IConstSurfaceInfo& info)
    {
        return info.GetDefaultSurface();
    }
};

template <>
struct TCaptureKind<Objects::IConstCustomPropertyInfo>
{
    using Value = const Objects::IDynamicPropertyValue&;
    using Equals = Objects::DynamicPropertyValueEquals;
    static const Objects::IDynamicPropertyValue& GetDefault(const Objects::IConstCustomPropertyInfo& info)
    {
        return info.GetDefaultValue();
    }
};

namespace Detail
{
// The parameter's value text: the converter's text, then " " and the unit when
// there is one. A "unit" item of the description's metadata, read as a string
// object, takes precedence over the description's own unit. delete[] the result.
char* MakeParamValueText(const Objects::IConstParamInfo& info, double value);
// The parameter's value parsed from text and clamped to the range; false when
// the converter cannot read the text.
bool ParseParamValueText(const Objects::IConstParamInfo& info, const char* text, double* value);
// A new copy of the text ("" for null); delete[] the result.
char* CopyText(const char* text);
} // namespace Detail

template <typename Info, typename InfoClass, typename EventProvider>
class TCaptureObject : public virtual TICaptureObject<typename TCaptureKind<Info>::Value, Info>
{
public:
    using Value = typename TCaptureKind<Info>::Value;
    using Equals = typename TCaptureKind<Info>::Equals;
    using ValueHolder = Core::TValue<Value, EventProvider, Equals>;

    // The value starts as the description's default (set silently: no listener
    // can be registered yet).
    explicit TCaptureObject(Core::ILock* lock = nullptr) : m_lock(lock)
    {
        m_value.SetValue(TCaptureKind<Info>::GetDefault(m_info));
    }
    TCaptureObject(const TCaptureObject&) = delete;
    TCaptureObject& operator=(const TCaptureObject&) = delete;
    ~TCaptureObject() override = default;

    // Stores through the holder with the lock held: the value-changed event
    // fires when the value changed; no clamping, no set event.
    virtual void SetInnerValue(Value value)
    {
        Core::CLockGuard guard(m_lock);
        m_value.SetValue(value);
    }
    virtual Value GetInnerValue() const { return m_value.GetValue(); }

    // TIValue / TIConstValue
    Value GetValue() const override { return Self()->GetInnerValue(); }
    void SetValue(Value value) override
    {
        Core::CLockGuard guard(m_lock);
        Self()->ApplyValue(value);
        m_setEvent.Notify();
    }
    Core::IEventProvider& GetValueChangedEvent() const override { return m_value.GetValueChangedEvent(); }

    // ICapture / IConstCapture
    Core::IEventProvider& GetCaptureEvent() const override { return m_captureEvent; }
    Core::IEventProvider& GetReleaseEvent() const override { return m_releaseEvent; }
    bool IsCaptured() const override { return m_captured; }
    void Capture() override
    {
        Core::CLockGuard guard(m_lock);
        if (m_captured)
            return;
        m_captured = true;
        m_captureEvent.Notify();
    }
    void Release() override
    {
        Core::CLockGuard guard(m_lock);
        if (!m_captured)
            return;
        m_captured = false;
        m_releaseEvent.Notify();
    }

    // TIConstCaptureObject / TICaptureObject
    const Info& GetInfo() const override { return m_info; }
    const Info& GetObjectInfo() const override { return m_info; }
    const char* GetValueText() const override
    {
        if constexpr (std::is_same_v<Value, double>)
            return Detail::MakeParamValueText(m_info, Self()->GetInnerValue());
        else if constexpr (std::is_same_v<Value, const char*>)
            return Detail::CopyText(Self()->GetInnerValue());
        else
            return Detail::CopyText(m_info.GetName());
    }
    void SetValueFromText(const char* text) override
    {
        if constexpr (std::is_same_v<Value, double>)
        {
            double value = 0.0;
            if (Detail::ParseParamValueText(m_info, text, &value))
                Self()->SetValue(value);
        }
        else if constexpr (std::is_same_v<Value, const char*>)
        {
            Self()->SetValue(text);
        }
    }

    // The writable description, for the object's creator.
    InfoClass& GetWritableInfo() { return m_info; }
    // Fires after every SetValue through the interface, changed value or not.
    Core::IEventProvider& GetSetEvent() const { return m_setEvent; }

protected:
    // The store step of SetValue, called with the lock held.
    virtual void ApplyValue(Value value) { m_value.SetValue(value); }

    ValueHolder& GetValueHolder() { return m_value; }
    const ValueHolder& GetValueHolder() const { return m_value; }
    Core::ILock* GetLock() const { return m_lock; }

private:
    // `this` for the calls above that must reach an override. GCC 12 at -O2
    // miscompiles such a call when this object is the virtual base of one held
    // as a member of another object (a CCaptureCurve in a struct): it finds no
    // override at all, and drops the call and everything after it, the lock
    // guard's null test included. A laundered pointer keeps the optimiser from
    // reasoning about the dynamic type here; it is the same object.
    TCaptureObject* Self() { return std::launder(this); }
    const TCaptureObject* Self() const { return std::launder(this); }

    InfoClass m_info;
    ValueHolder m_value;
    mutable EventProvider m_setEvent;
    mutable EventProvider m_captureEvent;
    mutable EventProvider m_releaseEvent;
    std::atomic<bool> m_captured{false}; // read without the lock by other threads
    Core::ILock* const m_lock;
};

} // namespace Orvel::DataModel
