#pragma once

// Thread-safe model objects over a DSP core's strings, curves, surfaces and
// custom properties (parameters use the thread-safe capture parameters).
//
// Input objects (TMTRefCountCaptureObjectFactory): a value that the GUI, a
// preset or an undo step sets and the core reads. Every stored value lives in
// a reference-counted item; a replaced item goes to a "retired" list and is
// freed by the first purge after the last reader gave its reference back, so
// a reader never holds a freed value. Stores and purges come from one writer
// thread at a time; readers take counted references (GetCurrentItem) or
// copies (CreateValue) from any thread.
//
// Output objects (TMTCaptureObjectFactory): a window onto a value that the core
// owns and rebinds after processing, or onto a copy that SetValue stored.
//
// Locks: all elements of one collection share the model's lock (ILock of an
// element forwards to it; locking one locks them all). It orders the swap of an
// input's current item against readers and guards output values against the
// core's rebinds. An input's own critical section guards only its retired list
// and is never held together with the shared lock. Without a shared lock an
// element works unlocked, for one thread at a time.
//
// Events (value changed, capture, release) fire outside both locks, on the
// thread that made the change.

#include "core/base/Collections.h"
#include "core/base/Command.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/EventProvider.h"
#include "plugin/interfaces/FactoryKinds.h"

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

namespace Orvel::Audio::Plugin
{

// The capture gesture and the changed flag shared by both families. Flags are
// atomics: the audio thread, the GUI thread and the model's worker read them.
class CFactoryCaptureState
{
public:
    void Capture();
    void Release();
    bool IsCaptured() const { return m_captured.load(); }
    Core::IEventProvider& GetCaptureEvent() const { return m_captureEvent; }
    Core::IEventProvider& GetReleaseEvent() const { return m_releaseEvent; }

    void MarkChanged() { m_changed.store(true); }
    bool IsChanged() const { return m_changed.load(); }
    // Clears the flag; true when it was set.
    bool TakeChanged() { return m_changed.exchange(false); }

private:
    mutable System::CMTEventProvider m_captureEvent;
    mutable System::CMTEventProvider m_releaseEvent;
    std::atomic<bool> m_captured{false};
    std::atomic<bool> m_changed{true};
};

template <typename T, typename Info, typename CInfo>
class TMTRefCountCaptureObjectFactory : public virtual DataModel::TICaptureObjectFactory<T, Info>,
                                        public virtual Core::ILock
{
public:
    using Kind = TFactoryKind<T>;
    using Copy = typename Kind::Copy;
    using Item = Core::IRefCountItem<T>;

    // Empty until Setup; the collections build their elements this way.
    TMTRefCountCaptureObjectFactory() = default;
    TMTRefCountCaptureObjectFactory(const TMTRefCountCaptureObjectFactory&) = delete;
    TMTRefCountCaptureObjectFactory& operator=(const TMTRefCountCaptureObjectFactory&) = delete;
    // Releases the current item and every retired one (an item that a reader
    // still references survives until that reader releases it).
    ~TMTRefCountCaptureObjectFactory() override;

    // Stores the given object itself and takes ownership of it (no copy). An
    // unchanged value that is not the held object is destroyed by the next
    // purge; adopting the held object itself changes nothing. A null object of
    // the curve, surface or property kinds is ignored.
    virtual void AdoptValue(Copy value);

    // Copies the description (sharing its metadata object, not owned), stores a
    // copy of its default value and takes the shared lock (may be null).
    void Setup(const Info& description, Core::ILock* sharedLock);

    // Retired items that no one else references are released. With an owner
    // thread bound, only that thread purges; other threads do nothing.
    void Purge();
    // Binds purging to the calling thread.
    void BindToThread();
    // Any thread may purge again.
    void UnbindFromThread();
    // Runs `visit` on the value of every retired item, under the element's own lock.
    void VisitRetired(const std::function<void(T)>& visit) const;
    // Receives every copy that SetValue makes, before it is stored; owned.
    void SetPostCreate(Core::TIArgCommand<Copy>* command);
    // A counted reference to the current item, taken under the shared lock;
    // null before Setup. The value stays alive while the reference is held.
    Core::RefCountItemPtr<T> GetCurrentItem() const;
    // Items waiting for a purge.
    int GetRetiredCount() const;

    // Set by every store; cleared by the model when it notifies.
    bool IsChanged() const { return m_state.IsChanged(); }
    bool TakeChanged() { return m_state.TakeChanged(); }

    // TIValueFactory: an unchanged value (same text, the held curve or surface
    // object itself, an equal property value) stores nothing and fires nothing.
    void SetValue(T value) override;
    Copy CreateValue() const override;
    const Info& GetInfo() const override { return m_info; }
    const Info& GetObjectInfo() const override { return m_info; }
    const char* CreateValueText() const override;
    void SetValueFromText(const char*) override {}

    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChanged; }
    Core::IEventProvider& GetCaptureEvent() const override { return m_state.GetCaptureEvent(); }
    Core::IEventProvider& GetReleaseEvent() const override { return m_state.GetReleaseEvent(); }
    bool IsCaptured() const override { return m_state.IsCaptured(); }
    void Capture() override { m_state.Capture(); }
    void Release() override { m_state.Release(); }

    void Lock() override;
    void Unlock() override;

private:
    // Swaps in `fresh` (may be null) and retires the old or `discarded` item.
    void Install(Item* fresh, Item* discarded);
    void PurgeLocked();

    Item* m_current = nullptr;
    Core::ILock* m_sharedLock = nullptr;
    CInfo m_info;
    mutable System::CCriticalSection m_retiredLock;
    std::list<Item*> m_retired;
    std::thread::id m_ownerThread;
    std::atomic<bool> m_checkOwnerThread{false};
    mutable System::CMTEventProvider m_valueChanged;
    CFactoryCaptureState m_state;
    std::unique_ptr<Core::TIArgCommand<Copy>> m_postCreate;
};

} // namespace Orvel::Audio::Plugin

namespace Orvel::Core
{

// The value holder of output objects: refers either to an object that someone
// else owns (Bind) or to an owned copy (SetValue).
template <typename T, typename EventProvider, typename Equals>
class TValueFactory : public virtual TIConstValueFactory<T>, public virtual TIValueFactory<T>
{
public:
    using Kind = Audio::Plugin::TFactoryKind<T>;
    using Pointer = typename Kind::Pointer;

    TValueFactory() = default;
    TValueFactory(const TValueFactory&) = delete;
    TValueFactory& operator=(const TValueFactory&) = delete;
    ~TValueFactory() override { DropOwned(); }

    // A copy of the held value; null when nothing (or a null text) is held.
    typename TValueCopy<T>::Type CreateValue() const override
    {
        return m_value == nullptr ? nullptr : Kind::Clone(Kind::FromPointer(m_value));
    }
    // An equal value does nothing; otherwise an owned copy is stored and the
    // holder's own event fires.
    void SetValue(T value) override
    {
        if (Equals()(Kind::ToPointer(value), m_value))
            return;
        Pointer copy = Kind::Clone(value);
        DropOwned();
        m_value = copy;
        m_owned = true;
        m_event.Notify();
    }
    // Refers to `object` without owning it; fires the holder's event unless the
    // held value equals it. A text is the exception: it lies in its owner's buffer,
    // which the owner's next write changes in place or frees, so the holder keeps a
    // copy (a pointer held from an earlier bind could not even be compared).
    void Bind(Pointer object)
    {
        if constexpr (std::is_same_v<Pointer, const char*>)
        {
            // The held text is null or the holder's own copy: safe to compare.
            if (Equals()(object, m_value))
                return;
            Pointer copy = Kind::Clone(object);
            DropOwned();
            m_value = copy;
            m_owned = true;
            m_event.Notify();
            return;
        }
        const bool equal = Equals()(object, m_value);
        if (m_value != object)
            DropOwned();
        m_value = object;
        m_owned = false;
        if (!equal)
            m_event.Notify();
    }
    Pointer Get() const { return m_value; }
    IEventProvider& GetValueChangedEvent() const { return m_event; }

private:
    void DropOwned()
    {
        if (m_owned && m_value != nullptr)
            Kind::Destroy(const_cast<typename TValueCopy<T>::Type>(m_value));
        m_owned = false;
    }

    Pointer m_value = nullptr;
    bool m_owned = false;
    mutable EventProvider m_event;
};

} // namespace Orvel::Core

namespace Orvel::Audio::Plugin
{

template <typename Info, typename CInfo>
class TMTCaptureObjectFactory
    : public virtual DataModel::TICaptureObjectFactory<typename TInfoKind<Info>::Value, Info>,
      public virtual Core::ILock
{
public:
    using T = typename TInfoKind<Info>::Value;
    using Kind = TFactoryKind<T>;
    using Pointer = typename Kind::Pointer;
    using Copy = typename Kind::Copy;

    TMTCaptureObjectFactory() = default;
    TMTCaptureObjectFactory(const TMTCaptureObjectFactory&) = delete;
    TMTCaptureObjectFactory& operator=(const TMTCaptureObjectFactory&) = delete;
    ~TMTCaptureObjectFactory() override = default;

    // Copies the description (sharing its metadata object), binds the core's
    // value and takes the shared lock (may be null).
    void Setup(const Info& description, Pointer coreValue, Core::ILock* sharedLock);
    // Refers to the core's object (not owned) and marks the element changed.
    // The caller holds the shared lock and notifies afterwards, outside it.
    void Bind(Pointer coreValue);
    // Fires the element's value-changed event.
    void NotifyValueChanged() const { m_valueChanged.Notify(); }

    bool IsChanged() const { return m_state.IsChanged(); }
    bool TakeChanged() { return m_state.TakeChanged(); }

    // Stores an owned copy unless equal, marks changed, then notifies.
    void SetValue(T value) override;
    Copy CreateValue() const override;
    const Info& GetInfo() const override { return m_info; }
    const Info& GetObjectInfo() const override { return m_info; }
    const char* CreateValueText() const override;
    void SetValueFromText(const char* text) override;

    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChanged; }
    Core::IEventProvider& GetCaptureEvent() const override { return m_state.GetCaptureEvent(); }
    Core::IEventProvider& GetReleaseEvent() const override { return m_state.GetReleaseEvent(); }
    bool IsCaptured() const override { return m_state.IsCaptured(); }
    void Capture() override { m_state.Capture(); }
    void Release() override { m_state.Release(); }

    void Lock() override;
    void Unlock() override;

    // The object held now (the core's or an owned copy); the caller holds the shared lock.
    Pointer GetHeld() const { return m_value.Get(); }
    // The holder's own event: fires only when a bind or store changes the value.
    Core::IEventProvider& GetHolderChangedEvent() const { return m_value.GetValueChangedEvent(); }

private:
    Core::TValueFactory<T, System::CMTEventProvider, typename Kind::OutputEquals> m_value;
    Core::ILock* m_sharedLock = nullptr;
    CInfo m_info;
    mutable System::CMTEventProvider m_valueChanged;
    CFactoryCaptureState m_state;
};

// One element per description of the core, sized once; owns its elements.
template <typename Element, typename Interface>
class TFactoryCollection : public virtual Core::IVector<Interface>
{
public:
    int GetCount() const override { return static_cast<int>(m_elements.size()); }
    const Interface& GetAt(int index) const override { return *m_elements[index]; }
    Interface& GetAt(int index) override { return *m_elements[index]; }
    Element& GetElement(int index) { return *m_elements[index]; }
    const Element& GetElement(int index) const { return *m_elements[index]; }

protected:
    explicit TFactoryCollection(int count)
    {
        m_elements.reserve(count > 0 ? count : 0);
        for (int i = 0; i < count; ++i)
            m_elements.push_back(std::make_unique<Element>());
    }

private:
    std::vector<std::unique_ptr<Element>> m_elements;
};

template <typename T, typename Info, typename CInfo>
class TMTRefCountCaptureObjectFactories
    : public TFactoryCollection<TMTRefCountCaptureObjectFactory<T, Info, CInfo>,
                                DataModel::TICaptureObjectFactory<T, Info>>
{
public:
    // One input object per description, holding a copy of its default value.
    TMTRefCountCaptureObjectFactories(const Core::IConstVector<Info>& descriptions, Core::ILock* sharedLock)
        : TMTRefCountCaptureObjectFactories::TFactoryCollection(descriptions.GetCount())
    {
        for (int i = 0; i < descriptions.GetCount(); ++i)
            this->GetElement(i).Setup(descriptions.GetAt(i), sharedLock);
    }

    // Purges every element (see TMTRefCountCaptureObjectFactory::Purge).
    void Purge()
    {
        for (int i = 0; i < this->GetCount(); ++i)
            this->GetElement(i).Purge();
    }
    // Whether an element holds retired items that a purge has yet to free.
    bool HasRetired() const
    {
        for (int i = 0; i < this->GetCount(); ++i)
            if (this->GetElement(i).GetRetiredCount() > 0)
                return true;
        return false;
    }
};

template <typename Info, typename CInfo>
class TConstMTCaptureObjectFactories
    : public TFactoryCollection<TMTCaptureObjectFactory<Info, CInfo>,
                                DataModel::TIConstCaptureObjectFactory<typename TInfoKind<Info>::Value, Info>>
{
public:
    using T = typename TInfoKind<Info>::Value;

    // Element i refers to the core's output value i (values shorter than the
    // descriptions leave the rest unbound).
    TConstMTCaptureObjectFactories(const Core::IConstVector<Info>& descriptions,
                                   const Core::IConstValueVector<T>& values, Core::ILock* sharedLock)
        : TConstMTCaptureObjectFactories::TFactoryCollection(descriptions.GetCount())
    {
        for (int i = 0; i < descriptions.GetCount(); ++i)
            this->GetElement(i).Setup(
                descriptions.GetAt(i),
                i < values.GetCount() ? TFactoryKind<T>::ToPointer(values.GetAt(i)) : nullptr, sharedLock);
    }
};

// The four kinds.
using CMTInputStringFactory =
    TMTRefCountCaptureObjectFactory<const char*, DataModel::Objects::IConstStringInfo,
                                    DataModel::Objects::CStringInfo>;
using CMTInputCurveFactory =
    TMTRefCountCaptureObjectFactory<const Math::IFunction&, DataModel::Objects::IConstCurveInfo,
                                    DataModel::Objects::CCurveInfo>;
using CMTInputSurfaceFactory =
    TMTRefCountCaptureObjectFactory<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo,
                                    DataModel::Objects::CSurfaceInfo>;
using CMTInputPropertyFactory =
    TMTRefCountCaptureObjectFactory<const DataModel::Objects::IDynamicPropertyValue&,
                                    DataModel::Objects::IConstCustomPropertyInfo,
                                    DataModel::Objects::CCustomPropertyInfo>;
using CMTOutputStringFactory =
    TMTCaptureObjectFactory<DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo>;
using CMTOutputCurveFactory =
    TMTCaptureObjectFactory<DataModel::Objects::IConstCurveInfo, DataModel::Objects::CCurveInfo>;
using CMTOutputSurfaceFactory =
    TMTCaptureObjectFactory<DataModel::Objects::IConstSurfaceInfo, DataModel::Objects::CSurfaceInfo>;
using CMTOutputPropertyFactory = TMTCaptureObjectFactory<DataModel::Objects::IConstCustomPropertyInfo,
                                                         DataModel::Objects::CCustomPropertyInfo>;

extern template class TMTRefCountCaptureObjectFactory<const char*, DataModel::Objects::IConstStringInfo,
                                                      DataModel::Objects::CStringInfo>;
extern template class TMTRefCountCaptureObjectFactory<
    const Math::IFunction&, DataModel::Objects::IConstCurveInfo, DataModel::Objects::CCurveInfo>;
extern template class TMTRefCountCaptureObjectFactory<
    const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo, DataModel::Objects::CSurfaceInfo>;
extern template class TMTRefCountCaptureObjectFactory<const DataModel::Objects::IDynamicPropertyValue&,
                                                      DataModel::Objects::IConstCustomPropertyInfo,
                                                      DataModel::Objects::CCustomPropertyInfo>;
extern template class TMTCaptureObjectFactory<DataModel::Objects::IConstStringInfo,
                                              DataModel::Objects::CStringInfo>;
extern template class TMTCaptureObjectFactory<DataModel::Objects::IConstCurveInfo,
                                              DataModel::Objects::CCurveInfo>;
extern template class TMTCaptureObjectFactory<DataModel::Objects::IConstSurfaceInfo,
                                              DataModel::Objects::CSurfaceInfo>;
extern template class TMTCaptureObjectFactory<DataModel::Objects::IConstCustomPropertyInfo,
                                              DataModel::Objects::CCustomPropertyInfo>;

} // namespace Orvel::Audio::Plugin
