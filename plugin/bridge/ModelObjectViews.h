#pragma once

// The plug-in model's thread-safe strings, curves, surfaces and custom
// properties seen through the capture-object faces that editors, skins and
// hosts work with. The model's own objects never hand out their live value
// (readers take copies or counted references); these views do the holding for
// readers that expect a reference:
// - an input view keeps a counted reference to the current value, so the text
//   or object it returned stays alive until a later read of the same view lets
//   it go (the model's purge frees a replaced value only then);
// - an output view keeps its own copy of the value the core last published,
//   taken under the outputs lock, until its next read; before the core
//   published one it reads the description's default.
// A null text reads as "". Writes, events, gestures and descriptions are the
// model object's own. Reads of one view are serialised by a lock of its own;
// the views are not owned by the model objects and must go before them.

#include "core/base/Collections.h"
#include "core/threads/CriticalSection.h"
#include "plugin/bridge/CoreProcessingBridge.h"

#include <memory>
#include <type_traits>
#include <vector>

namespace Orvel::Audio::Plugin
{

template <typename T, typename Info, typename CInfo>
class TInputObjectView : public virtual DataModel::TICaptureObject<T, Info>
{
public:
    using Element = TMTRefCountCaptureObjectFactory<T, Info, CInfo>;

    explicit TInputObjectView(Element& element) : m_element(element) {}
    TInputObjectView(const TInputObjectView&) = delete;
    TInputObjectView& operator=(const TInputObjectView&) = delete;

    T GetValue() const override
    {
        Core::CLockGuard guard(m_lock);
        Core::RefCountItemPtr<T> current = m_element.GetCurrentItem();
        if (current.Get() != m_held.Get())
            m_held = std::move(current);
        if constexpr (std::is_same_v<T, const char*>)
        {
            const char* text = m_held ? m_held->GetItem() : nullptr;
            return text != nullptr ? text : "";
        }
        else
            return m_held->GetItem();
    }
    void SetValue(T value) override { m_element.SetValue(value); }
    // Strings take the text; the other kinds ignore it.
    void SetValueFromText(const char* text) override
    {
        if constexpr (std::is_same_v<T, const char*>)
            m_element.SetValue(text);
        else
            m_element.SetValueFromText(text);
    }
    const char* GetValueText() const override { return m_element.CreateValueText(); }
    Core::IEventProvider& GetValueChangedEvent() const override { return m_element.GetValueChangedEvent(); }
    Core::IEventProvider& GetCaptureEvent() const override { return m_element.GetCaptureEvent(); }
    Core::IEventProvider& GetReleaseEvent() const override { return m_element.GetReleaseEvent(); }
    bool IsCaptured() const override { return m_element.IsCaptured(); }
    void Capture() override { m_element.Capture(); }
    void Release() override { m_element.Release(); }
    const Info& GetInfo() const override { return m_element.GetInfo(); }
    const Info& GetObjectInfo() const override { return m_element.GetObjectInfo(); }

private:
    Element& m_element;
    mutable System::CCriticalSection m_lock;
    mutable Core::RefCountItemPtr<T> m_held;
};

template <typename Info, typename CInfo>
class TOutputObjectView
    : public virtual DataModel::TIConstCaptureObject<typename TInfoKind<Info>::Value, Info>
{
public:
    using T = typename TInfoKind<Info>::Value;
    using Element = TMTCaptureObjectFactory<Info, CInfo>;

    explicit TOutputObjectView(const Element& element) : m_element(element) {}
    TOutputObjectView(const TOutputObjectView&) = delete;
    TOutputObjectView& operator=(const TOutputObjectView&) = delete;
    ~TOutputObjectView() override { Hold(nullptr); }

    T GetValue() const override
    {
        Core::CLockGuard guard(m_lock);
        Hold(m_element.CreateValue());
        if constexpr (std::is_same_v<T, const char*>)
            return m_held != nullptr ? m_held : "";
        else
            return m_held != nullptr ? *m_held : TInfoKind<Info>::GetDefault(m_element.GetInfo());
    }
    const char* GetValueText() const override { return m_element.CreateValueText(); }
    Core::IEventProvider& GetValueChangedEvent() const override { return m_element.GetValueChangedEvent(); }
    Core::IEventProvider& GetCaptureEvent() const override { return m_element.GetCaptureEvent(); }
    Core::IEventProvider& GetReleaseEvent() const override { return m_element.GetReleaseEvent(); }
    bool IsCaptured() const override { return m_element.IsCaptured(); }
    const Info& GetInfo() const override { return m_element.GetInfo(); }
    const Info& GetObjectInfo() const override { return m_element.GetObjectInfo(); }

private:
    using Kind = TFactoryKind<T>;
    using Copy = typename Kind::Copy;

    void Hold(Copy copy) const
    {
        if (m_held != nullptr)
            Kind::Destroy(m_held);
        m_held = copy;
    }

    const Element& m_element;
    mutable System::CCriticalSection m_lock;
    mutable Copy m_held = nullptr;
};

using CInputStringView =
    TInputObjectView<const char*, DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo>;
using CInputCurveView = TInputObjectView<const Math::IFunction&, DataModel::Objects::IConstCurveInfo,
                                         DataModel::Objects::CCurveInfo>;
using CInputSurfaceView =
    TInputObjectView<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo,
                     DataModel::Objects::CSurfaceInfo>;
using CInputPropertyView =
    TInputObjectView<const DataModel::Objects::IDynamicPropertyValue&,
                     DataModel::Objects::IConstCustomPropertyInfo, DataModel::Objects::CCustomPropertyInfo>;
using COutputStringView =
    TOutputObjectView<DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo>;
using COutputCurveView =
    TOutputObjectView<DataModel::Objects::IConstCurveInfo, DataModel::Objects::CCurveInfo>;
using COutputSurfaceView =
    TOutputObjectView<DataModel::Objects::IConstSurfaceInfo, DataModel::Objects::CSurfaceInfo>;
using COutputPropertyView =
    TOutputObjectView<DataModel::Objects::IConstCustomPropertyInfo, DataModel::Objects::CCustomPropertyInfo>;

// One view per element of a model collection, made once; owns the views.
template <class View, class Interface, class Base>
class TObjectViews : public virtual Base
{
public:
    template <class Elements>
    explicit TObjectViews(Elements& elements)
    {
        m_views.reserve(static_cast<std::size_t>(elements.GetCount()));
        for (int i = 0; i < elements.GetCount(); ++i)
            m_views.push_back(std::make_unique<View>(elements.GetElement(i)));
    }

    int GetCount() const override { return static_cast<int>(m_views.size()); }
    const Interface& GetAt(int index) const override { return *m_views[static_cast<std::size_t>(index)]; }

protected:
    View& ViewAt(int index) { return *m_views[static_cast<std::size_t>(index)]; }

private:
    std::vector<std::unique_ptr<View>> m_views;
};

template <class View, class Interface>
class TInputObjectViews : public TObjectViews<View, Interface, Core::IVector<Interface>>
{
public:
    using TInputObjectViews::TObjectViews::GetAt;
    using TInputObjectViews::TObjectViews::TObjectViews;
    Interface& GetAt(int index) override { return this->ViewAt(index); }
};

template <class View, class Interface>
using TOutputObjectViews = TObjectViews<View, Interface, Core::IConstVector<Interface>>;

// The eight collections of a model's processing bridge, as its connections
// hand them out.
class CModelObjectViews
{
public:
    explicit CModelObjectViews(CCoreProcessingBridge& bridge)
        : inputStrings(bridge.GetInputStrings()), inputCurves(bridge.GetInputCurves()),
          inputSurfaces(bridge.GetInputSurfaces()), inputProperties(bridge.GetInputProperties()),
          outputStrings(bridge.GetOutputStrings()), outputCurves(bridge.GetOutputCurves()),
          outputSurfaces(bridge.GetOutputSurfaces()), outputProperties(bridge.GetOutputProperties())
    {
    }

    TInputObjectViews<CInputStringView, DataModel::Objects::ICaptureString> inputStrings;
    TInputObjectViews<CInputCurveView, DataModel::Objects::ICaptureCurve> inputCurves;
    TInputObjectViews<CInputSurfaceView, DataModel::Objects::ICaptureSurface> inputSurfaces;
    TInputObjectViews<CInputPropertyView, DataModel::Objects::ICaptureCustomProperty> inputProperties;
    TOutputObjectViews<COutputStringView, DataModel::Objects::IConstCaptureString> outputStrings;
    TOutputObjectViews<COutputCurveView, DataModel::Objects::IConstCaptureCurve> outputCurves;
    TOutputObjectViews<COutputSurfaceView, DataModel::Objects::IConstCaptureSurface> outputSurfaces;
    TOutputObjectViews<COutputPropertyView, DataModel::Objects::IConstCaptureCustomProperty> outputProperties;
};

} // namespace Orvel::Audio::Plugin
