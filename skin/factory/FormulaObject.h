#pragma once

// Formula objects: the model objects behind FORMULA_PARAM, FORMULA_CURVE and
// FORMULA_SURFACE. The value is a parametrised function built from the
// element's formula (a constant, a curve or a surface); the formula's free
// names are variables bound by identifier to other model objects (parameters,
// curves and surfaces). Whenever a bound object's value changes, the new
// value is written into the formula and the formula object announces that its
// own value changed; while any bound object is in an edit gesture, the formula
// object reports a gesture of its own through its capture and release events.
//
// The value is the parametrised function's own function, held by reference:
// setting a variable changes it in place, so readers always see the formula
// with the latest variable values.
//
// No lock: the listeners run on the thread that fires the bound objects'
// events, the thread that owns the model.

#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "core/Command.h"
#include "core/EventProvider.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/capture/objects/ConstantToCaptureParamAdapter.h"
#include "math/ParametrizedFunction.h"

namespace Orvel::AppEngine
{

template <class F, class CaptureBase, class ConstWrapper>
class TParametrizedCaptureObject : public CaptureBase, public virtual ConstWrapper
{
public:
    using ParamObject = DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>;
    using CurveObject =
        DataModel::TIConstCaptureObject<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>;
    using SurfaceObject =
        DataModel::TIConstCaptureObject<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo>;

    // Takes the parametrised function over (not null).
    explicit TParametrizedCaptureObject(Math::TIParametrizedFunction<F>* function)
        : CaptureBase(function->GetFunction(), false), m_function(function)
    {
    }
    TParametrizedCaptureObject(const TParametrizedCaptureObject&) = delete;
    TParametrizedCaptureObject& operator=(const TParametrizedCaptureObject&) = delete;
    ~TParametrizedCaptureObject() override { Disconnect(); }

    // The description, for the element that creates the object.
    using CaptureBase::GetWritableInfo;

    // Bind the named variable of that kind to the object, replacing an
    // earlier binding of the name.
    void ConnectParamVariable(const char* name, ParamObject& object) { Bind(m_params, name, object); }
    void ConnectCurveVariable(const char* name, CurveObject& object) { Bind(m_curves, name, object); }
    void ConnectSurfaceVariable(const char* name, SurfaceObject& object) { Bind(m_surfaces, name, object); }

    // Unbinds every variable.
    void Disconnect() override
    {
        m_captureCount = 0;
        m_params.clear();
        m_curves.clear();
        m_surfaces.clear();
    }

    // A formula object cannot be set from text.
    void SetValueFromText(const char*) {}

    int GetCaptureCount() const { return m_captureCount; }
    Math::TIParametrizedFunction<F>& GetParametrizedFunction() const { return *m_function; }

private:
    // Binds one variable to one object; deleting it lets go of the object.
    template <class T, class Info>
    class THandler
    {
    public:
        using Object = DataModel::TIConstCaptureObject<T, Info>;

        THandler(TParametrizedCaptureObject& owner, const char* name, Object& object)
            : m_owner(owner), m_name(name), m_object(object)
        {
            m_object.GetCaptureEvent().Connect(&m_captureListener);
            m_object.GetReleaseEvent().Connect(&m_releaseListener);
            m_object.GetValueChangedEvent().Connect(&m_valueListener);
            if (m_object.IsCaptured())
                m_owner.OnCaptured();
            OnValueChanged();
        }
        THandler(const THandler&) = delete;
        THandler& operator=(const THandler&) = delete;
        ~THandler()
        {
            m_object.GetCaptureEvent().Disconnect(&m_captureListener);
            m_object.GetReleaseEvent().Disconnect(&m_releaseListener);
            m_object.GetValueChangedEvent().Disconnect(&m_valueListener);
        }

    private:
        void OnCaptured() { m_owner.OnCaptured(); }
        void OnReleased() { m_owner.OnReleased(); }
        void OnValueChanged()
        {
            Math::TIParametrizedFunction<F>& function = *m_owner.m_function;
            bool used = false;
            if constexpr (std::is_same_v<T, double>)
                used = function.SetConstantParameter(m_name.c_str(), m_object.GetValue());
            else if constexpr (std::is_same_v<T, const Math::IFunction&>)
                used = function.SetFunctionParameter(m_name.c_str(), m_object.GetValue());
            else
                used = function.SetBinaryFunctionParameter(m_name.c_str(), m_object.GetValue());
            if (used)
                m_owner.NotifyValueChanged();
        }

        TParametrizedCaptureObject& m_owner;
        const std::string m_name;
        Object& m_object;
        Core::TCommand<THandler> m_captureListener{this, &THandler::OnCaptured};
        Core::TCommand<THandler> m_releaseListener{this, &THandler::OnReleased};
        Core::TCommand<THandler> m_valueListener{this, &THandler::OnValueChanged};
    };

    template <class Handler>
    using TTable = std::unordered_map<std::string, std::unique_ptr<Handler>>;
    using CParamHandler = THandler<double, DataModel::Objects::IConstParamInfo>;
    using CCurveHandler = THandler<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>;
    using CSurfaceHandler = THandler<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo>;

    template <class Handler, class Object>
    void Bind(TTable<Handler>& table, const char* name, Object& object)
    {
        if (name == nullptr)
            return;
        table.erase(name);
        auto handler = std::make_unique<Handler>(*this, name, object);
        table.emplace(name, std::move(handler));
    }

    static void Fire(Core::IEventProvider& event)
    {
        if (auto* notify = dynamic_cast<Core::INotify*>(&event))
            notify->Notify();
    }
    void NotifyValueChanged() { Fire(this->GetValueChangedEvent()); }
    void OnCaptured()
    {
        if (++m_captureCount == 1)
            Fire(this->GetCaptureEvent());
    }
    void OnReleased()
    {
        if (m_captureCount > 0 && --m_captureCount == 0)
            Fire(this->GetReleaseEvent());
    }

    const std::unique_ptr<Math::TIParametrizedFunction<F>> m_function;
    TTable<CParamHandler> m_params;
    TTable<CCurveHandler> m_curves;
    TTable<CSurfaceHandler> m_surfaces;
    int m_captureCount = 0;
};

// The three formula objects.
using CFormulaParam = TParametrizedCaptureObject<
    Math::IConstant, DataModel::Objects::CConstantToCaptureParamAdapter,
    DataModel::TIConstCaptureObjectWrapper<double, DataModel::Objects::IConstParamInfo>>;
using CFormulaCurve = TParametrizedCaptureObject<
    Math::IFunction, DataModel::Objects::CCaptureCurve,
    DataModel::TIConstCaptureObjectWrapper<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>>;
using CFormulaSurface =
    TParametrizedCaptureObject<Math::IBinaryFunction, DataModel::Objects::CCaptureSurface,
                               DataModel::TIConstCaptureObjectWrapper<const Math::IBinaryFunction&,
                                                                      DataModel::Objects::IConstSurfaceInfo>>;

} // namespace Orvel::AppEngine
