#pragma once

// Selectors: a capture object that stands in for one of several others of its
// kind (its targets), picked by an index that changes at run time. Reads,
// writes, texts and gestures go to the selected target; the selector's three
// events (value changed, capture, release) follow that target's events, so a
// listener registered once on the selector hears whichever target is selected
// and nothing while none is. The description is the selector's own: a copy of
// the selected target's description (sharing, not cloning, its metadata), or
// the empty description of the kind while nothing is selected.
//
// TConstCaptureObjectSelector<ConstObject, Info, Target> is the read-only
// selector over targets held through `Target` (read-only or writable objects
// of the kind); TCaptureObjectSelector<Object, ConstObject, Info> the writable
// one. Kinds: parameters (CParamInfo), strings (CStringInfo), custom
// properties (CCustomPropertyInfo).
//
// Targets are not owned and must stay alive until the selector is
// disconnected or destroyed; Disconnect lets go of every target, its events
// and the metadata the description borrowed from it. One thread, no lock.

#include <type_traits>
#include <vector>

#include "core/base/Command.h"
#include "core/threads/EventProvider.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/capture/objects/CaptureObject.h"

namespace Orvel::DataModel
{

namespace Detail
{

template <class ConstObject>
struct TSelectorKind;

template <class T, class InfoInterface>
struct TSelectorKind<TIConstCaptureObject<T, InfoInterface>>
{
    using Value = T;
    using IConstInfo = InfoInterface;
};

} // namespace Detail

template <class ConstObject, class Info, class Target>
class TConstCaptureObjectSelector : public virtual ConstObject, public virtual Core::IDisconnect
{
public:
    using Value = typename Detail::TSelectorKind<ConstObject>::Value;
    using IConstInfo = typename Detail::TSelectorKind<ConstObject>::IConstInfo;

    TConstCaptureObjectSelector() = default;
    TConstCaptureObjectSelector(const TConstCaptureObjectSelector&) = delete;
    TConstCaptureObjectSelector& operator=(const TConstCaptureObjectSelector&) = delete;
    // Selects nothing first (a selected target is left and the listeners hear
    // the change once more), then drops the list.
    ~TConstCaptureObjectSelector() override { TConstCaptureObjectSelector::SetSelectedIndex(-1); }

    // Appends a target (null and duplicates allowed). The selection is not
    // re-evaluated: an index stored past the end that now reaches the new
    // target forwards reads and gestures to it at once, but its events and
    // description are followed only after the next change of index.
    virtual void AddTarget(Target* target) { m_targets.push_back(target); }

    // Clamps the index to -1..count, then, when it changed: leaves the old
    // target, follows the new one, refreshes the description and notifies
    // capture (when the change starts a gesture), value changed (always) and
    // release (when it ends one), in that order.
    virtual void SetSelectedIndex(int index)
    {
        const int count = static_cast<int>(m_targets.size());
        if (index > count)
            index = count;
        if (index < -1)
            index = -1;
        if (index == m_selectedIndex)
            return;
        if (Target* old = GetSelectedTarget())
            old->GetInfo().GetChangedEvent().Disconnect(&m_descriptionRefreshCommand);
        const bool wasCaptured = IsCaptured();
        m_selectedIndex = index;
        Target* selected = GetSelectedTarget();
        m_captureEvent.EventConnectionSetProvider(selected != nullptr ? &selected->GetCaptureEvent()
                                                                      : nullptr);
        m_releaseEvent.EventConnectionSetProvider(selected != nullptr ? &selected->GetReleaseEvent()
                                                                      : nullptr);
        m_valueChangedEvent.EventConnectionSetProvider(selected != nullptr ? &selected->GetValueChangedEvent()
                                                                           : nullptr);
        if (selected != nullptr)
            selected->GetInfo().GetChangedEvent().Connect(&m_descriptionRefreshCommand);
        RefreshDescription();
        const bool captured = IsCaptured();
        if (!wasCaptured && captured)
            m_captureEvent.Notify();
        m_valueChangedEvent.Notify();
        if (wasCaptured && !captured)
            m_releaseEvent.Notify();
    }
    // -1, a target's index, or the count when a larger index was asked for.
    virtual int GetSelectedIndex() const { return m_selectedIndex; }
    // The index names an entry of the list and that entry is not null.
    virtual bool IsTargetValid() const { return GetSelectedTarget() != nullptr; }

    int GetTargetCount() const { return static_cast<int>(m_targets.size()); }

    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    // Without a target: the description's default ("" for a string without one).
    Value GetValue() const override
    {
        return Forward<Value>([](const Target& target) -> Value { return target.GetValue(); },
                              [this]() -> Value { return GetDefaultValue(); });
    }
    Core::IEventProvider& GetCaptureEvent() const override { return m_captureEvent; }
    Core::IEventProvider& GetReleaseEvent() const override { return m_releaseEvent; }
    bool IsCaptured() const override
    {
        return Forward<bool>([](const Target& target) { return target.IsCaptured(); }, [] { return false; });
    }
    const IConstInfo& GetInfo() const override { return m_description; }
    const IConstInfo& GetObjectInfo() const override { return m_description; }
    // Null without a target.
    const char* GetValueText() const override
    {
        return Forward<const char*>([](const Target& target) { return target.GetValueText(); },
                                    []() -> const char* { return nullptr; });
    }

    // Lets go of the selected target's events and of every target; the index
    // becomes -1 without any notification. The description keeps the copied
    // texts and settings but drops the metadata it borrowed, which belongs to
    // a target that may be destroyed next.
    void Disconnect() override
    {
        if (Target* selected = GetSelectedTarget())
            selected->GetInfo().GetChangedEvent().Disconnect(&m_descriptionRefreshCommand);
        m_captureEvent.EventConnectionSetProvider(nullptr);
        m_releaseEvent.EventConnectionSetProvider(nullptr);
        m_valueChangedEvent.EventConnectionSetProvider(nullptr);
        m_targets.clear();
        m_selectedIndex = -1;
        WithoutDescriptionEvents([this] { m_description.AttachUserData(nullptr, false); });
    }

protected:
    Target* GetSelectedTarget() const
    {
        if (m_selectedIndex < 0 || m_selectedIndex >= static_cast<int>(m_targets.size()))
            return nullptr;
        return m_targets[static_cast<std::size_t>(m_selectedIndex)];
    }
    // Answers `call` on the selected target, or `fallback` without one. A
    // selector that comes back to itself through its targets (listed among
    // them, directly or through other selectors) finds no target the second
    // time, so such a ring of a malformed skin ends instead of recursing.
    template <class R, class Call, class Fallback>
    R Forward(Call call, Fallback fallback) const
    {
        Target* target = m_forwarding ? nullptr : GetSelectedTarget();
        if (target == nullptr)
            return fallback();
        struct SForwarding
        {
            explicit SForwarding(bool& flag) : m_flag(flag) { m_flag = true; }
            ~SForwarding() { m_flag = false; }
            bool& m_flag;
        } forwarding(m_forwarding);
        return call(*target);
    }

private:
    Value GetDefaultValue() const
    {
        if constexpr (std::is_same_v<Value, const char*>)
        {
            const char* text = m_description.GetDefault();
            return text != nullptr ? text : "";
        }
        else
        {
            return TCaptureKind<IConstInfo>::GetDefault(m_description);
        }
    }
    // Copies the selected target's description silently, then shares its
    // metadata (one changed event); without a target, resets to the empty
    // description (one changed event).
    void RefreshDescription()
    {
        const Target* target = GetSelectedTarget();
        if (target == nullptr)
        {
            m_description.CopyFrom(Info());
            return;
        }
        const IConstInfo& source = target->GetInfo();
        WithoutDescriptionEvents([&] { m_description.CopyFromKeepingUserData(source); });
        m_description.AttachUserData(const_cast<Runtime::IClonableNamedObjectsFactory*>(source.GetUserData()),
                                     false);
    }
    template <class Change>
    void WithoutDescriptionEvents(Change change)
    {
        auto* event = dynamic_cast<Core::CEventProvider*>(&m_description.GetChangedEvent());
        if (event != nullptr)
            event->SetEnabled(false);
        change();
        if (event != nullptr)
            event->SetEnabled(true);
    }

    mutable Core::CEventProviderWrapper m_valueChangedEvent;
    mutable Core::CEventProviderWrapper m_captureEvent;
    mutable Core::CEventProviderWrapper m_releaseEvent;
    Info m_description;
    Core::TCommand<TConstCaptureObjectSelector> m_descriptionRefreshCommand{
        this, &TConstCaptureObjectSelector::RefreshDescription};
    std::vector<Target*> m_targets;
    int m_selectedIndex = -1;
    mutable bool m_forwarding = false;
};

template <class Object, class ConstObject, class Info>
class TCaptureObjectSelector : public TConstCaptureObjectSelector<ConstObject, Info, Object>,
                               public virtual Object
{
public:
    using Base = TConstCaptureObjectSelector<ConstObject, Info, Object>;
    using typename Base::Value;

    TCaptureObjectSelector() = default;

    // Forwarded to the selected target; ignored without one.
    void SetValue(Value value) override
    {
        this->template Forward<void>([&](Object& target) { target.SetValue(value); }, [] {});
    }
    void SetValueFromText(const char* text) override
    {
        this->template Forward<void>([&](Object& target) { target.SetValueFromText(text); }, [] {});
    }
    void Capture() override
    {
        this->template Forward<void>([&](Object& target) { target.Capture(); }, [] {});
    }
    void Release() override
    {
        this->template Forward<void>([&](Object& target) { target.Release(); }, [] {});
    }
};

} // namespace Orvel::DataModel

namespace Orvel::DataModel::Objects
{

// The six selectors that skins declare.
using CConstParamSelector = TConstCaptureObjectSelector<IConstCaptureParam, CParamInfo, IConstCaptureParam>;
using CParamSelector = TCaptureObjectSelector<ICaptureParam, IConstCaptureParam, CParamInfo>;
using CConstStringSelector =
    TConstCaptureObjectSelector<IConstCaptureString, CStringInfo, IConstCaptureString>;
using CStringSelector = TCaptureObjectSelector<ICaptureString, IConstCaptureString, CStringInfo>;
using CConstPropertySelector = TConstCaptureObjectSelector<IConstCaptureCustomProperty, CCustomPropertyInfo,
                                                           IConstCaptureCustomProperty>;
using CPropertySelector =
    TCaptureObjectSelector<ICaptureCustomProperty, IConstCaptureCustomProperty, CCustomPropertyInfo>;

} // namespace Orvel::DataModel::Objects
