/*
 * Adapts a value held by an owner object to the capture value interface through a getter and a
 * setter, with a converter between the owner's type V and the exposed type W. The value-changed
 * event and the gesture state are either given by the caller or created and owned by the wrapper;
 * the read-only base settles that choice in its constructor. The writable wrapper adds the setter
 * and a writable pointer to the gesture. Accepted text also goes through SetValue, so a write
 * takes one path: converter, setter, then the own event.
 */
#pragma once

// The bodies of the capture value wrappers' operations. Only instantiation
// units (and tests or benchmarks over owners of their own) include this
// header; everything else sees the declarations of CaptureValueWrapper.h and
// the `extern template` declarations of the instances it uses, so that each
// instance is compiled once, in its folder's instantiation unit.

#include "datamodel/capture/wrappers/CaptureValueWrapper.h"

namespace Orvel::DataModel
{

template <typename Owner, typename IConstInfo, typename CInfo, typename V, typename Converter>
TConstCaptureValueWrapper<Owner, IConstInfo, CInfo, V, Converter>::TConstCaptureValueWrapper(
    Owner* owner, Core::IEventProvider* valueChangedEvent, const Core::IConstCapture* capture)
    : m_owner(owner)
{
    // m_ownEvent is filled only when the caller gave no event. SetValue relies on this difference:
    // it fires an own event itself but leaves a given one alone.
    if (valueChangedEvent == nullptr)
    {
        m_ownEvent = std::make_unique<Core::CEventProvider>();
        valueChangedEvent = m_ownEvent.get();
    }
    if (capture == nullptr)
    {
        m_ownCapture = std::make_unique<CCapture>();
        capture = m_ownCapture.get();
    }
    // Both pointers are non-null from here on, so the accessors below dereference them without a
    // check. Given objects are held by raw pointer and must outlive the wrapper.
    m_valueChangedEvent = valueChangedEvent;
    m_capture = capture;
}

template <typename Owner, typename IConstInfo, typename CInfo, typename V, typename Converter>
TConstCaptureValueWrapper<Owner, IConstInfo, CInfo, V, Converter>::TConstCaptureValueWrapper(
    Owner* owner, std::function<V(Owner&)> getter, Core::IEventProvider* valueChangedEvent,
    const Core::IConstCapture* capture)
    : TConstCaptureValueWrapper(owner, valueChangedEvent, capture)
{
    // Assigned in the body because a delegating constructor cannot also initialise members.
    // Wrappers built through the other constructor leave the getter as it was default-made.
    m_getter = std::move(getter);
}

// Silent: the own event goes first (its listeners neither run nor are
// deleted), then the own gesture state (no release, even mid-gesture), then
// the description. The owner and the given objects are never touched.
template <typename Owner, typename IConstInfo, typename CInfo, typename V, typename Converter>
TConstCaptureValueWrapper<Owner, IConstInfo, CInfo, V, Converter>::~TConstCaptureValueWrapper() = default;

template <typename Owner, typename IConstInfo, typename CInfo, typename V, typename Converter>
Core::IEventProvider& TConstCaptureValueWrapper<Owner, IConstInfo, CInfo, V, Converter>::GetValueChangedEvent() const
{
    return *m_valueChangedEvent;
}

template <typename Owner, typename IConstInfo, typename CInfo, typename V, typename Converter>
auto TConstCaptureValueWrapper<Owner, IConstInfo, CInfo, V, Converter>::GetValue() const -> W
{
    // Calling an empty std::function would throw, so a wrapper without an owner or a getter
    // answers with the default of its description.
    if (m_owner == nullptr || !m_getter)
        return TCaptureKind<IConstInfo>::GetDefault(m_info);
    return Converter::ToValue(m_getter(*m_owner));
}

template <typename Owner, typename IConstInfo, typename CInfo, typename V, typename Converter>
Core::IEventProvider& TConstCaptureValueWrapper<Owner, IConstInfo, CInfo, V, Converter>::GetCaptureEvent() const
{
    return m_capture->GetCaptureEvent();
}

template <typename Owner, typename IConstInfo, typename CInfo, typename V, typename Converter>
Core::IEventProvider& TConstCaptureValueWrapper<Owner, IConstInfo, CInfo, V, Converter>::GetReleaseEvent() const
{
    return m_capture->GetReleaseEvent();
}

template <typename Owner, typename IConstInfo, typename CInfo, typename V, typename Converter>
bool TConstCaptureValueWrapper<Owner, IConstInfo, CInfo, V, Converter>::IsCaptured() const
{
    return m_capture->IsCaptured();
}

template <typename Owner, typename IConstInfo, typename CInfo, typename V, typename Converter>
const IConstInfo& TConstCaptureValueWrapper<Owner, IConstInfo, CInfo, V, Converter>::GetInfo() const
{
    return m_info;
}

template <typename Owner, typename IConstInfo, typename CInfo, typename V, typename Converter>
const IConstInfo& TConstCaptureValueWrapper<Owner, IConstInfo, CInfo, V, Converter>::GetObjectInfo() const
{
    return m_info;
}

template <typename Owner, typename IConstInfo, typename CInfo, typename V, typename Converter>
const char* TConstCaptureValueWrapper<Owner, IConstInfo, CInfo, V, Converter>::GetValueText() const
{
    // The branch is chosen at compile time and the other one is not instantiated, so the numeric
    // formatter need not accept a text W. Numbers are formatted with the help of the description;
    // text is copied as it is.
    if constexpr (std::is_same_v<W, double>)
        return Detail::MakeParamValueText(m_info, GetValue());
    else
        return Detail::CopyText(GetValue());
}

// The base is constructed first, so when no capture is given its own gesture state already exists
// and GetOwnCapture can supply it here. The separate pointer is needed because the base keeps the
// gesture as a const interface, which cannot begin or end it.
template <typename Owner, typename IConstInfo, typename CInfo, typename V, typename S, typename Converter>
TCaptureValueWrapper<Owner, IConstInfo, CInfo, V, S, Converter>::TCaptureValueWrapper(
    Owner* owner, std::function<V(Owner&)> getter, std::function<void(Owner&, S)> setter,
    Core::IEventProvider* valueChangedEvent, Core::ICapture* capture)
    : Base(owner, std::move(getter), valueChangedEvent, capture), m_setter(std::move(setter)),
      m_writableCapture(capture != nullptr ? capture : this->GetOwnCapture())
{
}

template <typename Owner, typename IConstInfo, typename CInfo, typename V, typename S, typename Converter>
void TCaptureValueWrapper<Owner, IConstInfo, CInfo, V, S, Converter>::SetValue(W value)
{
    if (this->GetOwner() != nullptr && m_setter)
        m_setter(*this->GetOwner(), Converter::FromValue(value));
    // Fired after the setter, so a listener that calls GetValue reads the owner's state after the
    // write. It fires on each call, without comparing the old and new values; a given event is
    // left to whoever supplied it.
    if (Core::CEventProvider* ownEvent = this->GetOwnEvent())
        ownEvent->Notify();
}

template <typename Owner, typename IConstInfo, typename CInfo, typename V, typename S, typename Converter>
void TCaptureValueWrapper<Owner, IConstInfo, CInfo, V, S, Converter>::SetValueFromText(const char* text)
{
    // Drops the result: text that does not parse is ignored silently. Callers that must know use
    // TrySetValueFromText.
    TrySetValueFromText(text);
}

template <typename Owner, typename IConstInfo, typename CInfo, typename V, typename S, typename Converter>
bool TCaptureValueWrapper<Owner, IConstInfo, CInfo, V, S, Converter>::TrySetValueFromText(const char* text)
{
    if constexpr (std::is_same_v<W, double>)
    {
        double value = 0.0;
        // Leaves before SetValue, so rejected text neither reaches the setter nor fires the event.
        if (!Detail::ParseParamValueText(this->GetInfo(), text, &value))
            return false;
        SetValue(value);
    }
    else
    {
        // A text value needs no parsing, so this branch cannot reject its input and the method
        // returns true.
        SetValue(text);
    }
    return true;
}

template <typename Owner, typename IConstInfo, typename CInfo, typename V, typename S, typename Converter>
void TCaptureValueWrapper<Owner, IConstInfo, CInfo, V, S, Converter>::Capture()
{
    // A given capture is the same object that the base reads, so IsCaptured and the gesture events
    // of this wrapper reflect what is begun here.
    if (m_writableCapture != nullptr)
        m_writableCapture->Capture();
}

template <typename Owner, typename IConstInfo, typename CInfo, typename V, typename S, typename Converter>
void TCaptureValueWrapper<Owner, IConstInfo, CInfo, V, S, Converter>::Release()
{
    if (m_writableCapture != nullptr)
        m_writableCapture->Release();
}

} // namespace Orvel::DataModel
