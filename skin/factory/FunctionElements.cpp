// The elements of a MODEL section whose objects are computed: FORMULA_PARAM,
// and the curves and surfaces (CURVE, SURFACE, their formula forms, the
// recorders over time and the parameters read from a curve or a surface).

#include <memory>
#include <string>

#include "datamodel/capture/objects/CaptureFunctionValueParams.h"
#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/capture/links/CaptureValuesOverTime.h"
#include "datamodel/description/ParamValueToText.h"
#include "math/ConstantFunction.h"
#include "math/FormulaBuilder.h"
#include "skin/SkinAttributes.h"
#include "skin/factory/ConnectCommands.h"
#include "skin/factory/FormulaObject.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/factory/TypedLookup.h"
#include "skin/model/SkinModel.h"
#include "skin/factory/FactoryWrapperInstances.h"

namespace Orvel::AppEngine
{

namespace
{

using Obj::CParamInfo;

// A missing attribute (null) and one present without text count alike. The null test has to come
// first, since text[0] may not be read through a null pointer.
bool IsEmpty(const char* text)
{
    return text == nullptr || text[0] == '\0';
}

// The fallback stands in for null alone: an attribute that is present but empty comes back as the
// empty text, unlike in IsEmpty.
const char* OrDefault(const char* text, const char* fallback)
{
    return text != nullptr ? text : fallback;
}

// The value parameters bind their sources one by one at the link stage.
class CCurveValueParam : public Obj::CCaptureCurveValueParam
{
public:
    // Both sources start as null, so the object can be registered in the model first and get its
    // curve and x parameter later, when the link commands call BindCurve and BindX.
    CCurveValueParam() : Obj::CCaptureCurveValueParam(nullptr, nullptr) {}
    void BindCurve(Obj::IConstCaptureCurve* curve) { SetCurve(curve); }
    void BindX(Obj::IConstCaptureParam* x) { SetXParam(x); }
};

// The Bind members belong to this class itself, so &CSurfaceValueParam::BindX has the type void
// (CSurfaceValueParam::*)(...) that QueueRequiredSource needs. The address of an inherited setter
// would have the base class in its type and Target could not be deduced.
class CSurfaceValueParam : public Obj::CCaptureSurfaceValueParam
{
public:
    CSurfaceValueParam() : Obj::CCaptureSurfaceValueParam(nullptr, nullptr, nullptr) {}
    void BindSurface(Obj::IConstCaptureSurface* surface) { SetSurface(surface); }
    void BindX(Obj::IConstCaptureParam* x) { SetXParam(x); }
    void BindY(Obj::IConstCaptureParam* y) { SetYParam(y); }
};

// The writable description of an object that hands out only its read-only
// face: the objects keep their description in a class that has both.
template <class Info>
DataModel::IObjectInfo* WritableInfo(const Info& info)
{
    // The const_cast comes first because dynamic_cast may not drop const; the dynamic_cast then
    // looks in the real object for the writable face. It yields null if there is none, so the
    // caller has to test the result.
    return dynamic_cast<DataModel::IObjectInfo*>(const_cast<Info*>(&info));
}

// Returns the very axis object that the curve or surface refers to, not a copy, so what is read
// into it shows up in the owner's description. Null means the axis has no writable face.
template <class Axes>
Obj::IParamInfo* WritableAxis(const Axes&, const Obj::IConstParamInfo& axis)
{
    return dynamic_cast<Obj::IParamInfo*>(const_cast<Obj::IConstParamInfo*>(&axis));
}

} // namespace

// Axes -----------------------------------------------------------------------------------------------

// The axis descriptions are read in place: derived text objects of an axis
// (<id>.x_enum_values...) keep referring to the object's own axis.
bool CSkinModelFactory::ReadCurveAxes(const Obj::IConstCurveInfo& info,
                                      const Core::IConstNamedAttributes& attributes)
{
    bool result = true;
    const Obj::IConstParamInfo* axes[] = {&info.GetXInfo(), &info.GetYInfo()};
    const char* prefixes[] = {"x_", "y_"};
    // ReadParamInfoAttributes stands left of the &&, so the y axis is read even when the x axis
    // failed: x false, then y true, gives true && false, which is false. An axis without a
    // writable face is passed over and does not count as a failure.
    for (int index = 0; index < 2; ++index)
        if (Obj::IParamInfo* axis = WritableAxis(info, *axes[index]))
            result = ReadParamInfoAttributes(*axis, attributes, prefixes[index]) && result;
    return result;
}

// Works as ReadCurveAxes does, with z added. The two arrays run in parallel, so entry 2 pairs
// GetZInfo with "z_"; an axis added to one array needs its prefix at the same place in the other
// and a higher loop bound.
bool CSkinModelFactory::ReadSurfaceAxes(const Obj::IConstSurfaceInfo& info,
                                        const Core::IConstNamedAttributes& attributes)
{
    bool result = true;
    const Obj::IConstParamInfo* axes[] = {&info.GetXInfo(), &info.GetYInfo(), &info.GetZInfo()};
    const char* prefixes[] = {"x_", "y_", "z_"};
    for (int index = 0; index < 3; ++index)
        if (Obj::IParamInfo* axis = WritableAxis(info, *axes[index]))
            result = ReadParamInfoAttributes(*axis, attributes, prefixes[index]) && result;
    return result;
}

// FORMULA_PARAM ------------------------------------------------------------------------------------

bool CSkinModelFactory::PreParseFormulaParam(const Core::IConstNamedAttributes& attributes)
{
    bool result = true;
    const char* id = attributes.GetValue("id");
    if (!IsEmpty(id))
    {
        // The formula is built here just to learn its free names and is deleted at the end of the
        // block; BeginFormulaParam builds it again for the object. Text that gives no formula is
        // not logged here but in BeginFormulaParam.
        std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> formula(
            Math::CreateParametrizedConstantFromFormula(attributes.GetValue("formula")));
        result = RequireFormulaVariables(id, formula.get());
    }
    // Runs with or without an id; the return value tells only how the formula's variables fared.
    RequireDeclaredObject(attributes);
    return result;
}

// Queues one link command for each free name of the formula instead of binding at once, because
// the object behind a name may be declared further down. The commands keep the raw object pointer,
// so the object has to live until they have run.
template <class FormulaObject>
void CSkinModelFactory::QueueFormulaBindings(FormulaObject* object)
{
    auto& function = object->GetParametrizedFunction();
    // The kind argument is a null pointer that is never read: its type alone tells the lambda
    // which Source the command must look up.
    const auto queue = [&](Core::IConstValueIterator<const char*>* names, auto operation, auto* kind)
    {
        using Source = std::remove_pointer_t<decltype(kind)>;
        // The iterator is owned from here on, so it is deleted on each way out. A null iterator
        // means there is nothing of that kind to bind.
        const std::unique_ptr<Core::IConstValueIterator<const char*>> owned(names);
        if (!owned)
            return;
        // The current name serves twice: as the id to look up and as the variable name handed to
        // the Connect method. A formula with the free name gain is thus bound to the model object
        // whose id is gain.
        for (owned->First(); !owned->IsEnd(); owned->Next())
            AddLinkCommand(new TConnectByRefWithIdCommand<FormulaObject, Source>(
                *m_lookupDictionary, object, operation, owned->GetCurrent()));
    };
    queue(function.CreateConstantParametersIterator(), &FormulaObject::ConnectParamVariable,
          static_cast<Obj::IConstCaptureParam*>(nullptr));
    queue(function.CreateFunctionParametersIterator(), &FormulaObject::ConnectCurveVariable,
          static_cast<Obj::IConstCaptureCurve*>(nullptr));
    queue(function.CreateBinaryFunctionParametersIterator(), &FormulaObject::ConnectSurfaceVariable,
          static_cast<Obj::IConstCaptureSurface*>(nullptr));
}

// Makes a formula object that is not registered under an id. It takes the formula over, which must
// not be null because the constructor calls GetFunction on it. The variables have no values from
// the model until the queued link commands have run.
const Core::TIConstValue<double>*
CSkinModelFactory::CreateConditionObject(Math::TIParametrizedFunction<Math::IConstant>* formula)
{
    auto* object = new CFormulaParam(formula);
    QueueFormulaBindings(object);
    AdoptOwned(m_model, object);
    m_model.AddConnection(object, 0);
    return object;
}

bool CSkinModelFactory::BeginFormulaParam(const Core::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        Log(0, "Cannot create param, id field is empty.");
        return false;
    }
    // The formula is checked before IsRequired, so a broken formula is an error even for a
    // parameter that nothing needs.
    std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> formula(
        Math::CreateParametrizedConstantFromFormula(attributes.GetValue("formula")));
    if (!formula)
    {
        Log(0, "Cannot create param, invalid formula.");
        return false;
    }
    // An object that nothing requires is left out and this counts as success; the unique_ptr then
    // deletes the formula.
    if (!IsRequired(id))
        return true;
    // The release hands the formula to the object, which keeps it in its own unique_ptr. It must
    // come after the null test above, since the constructor uses the pointer straight away.
    auto* object = new CFormulaParam(formula.release());
    const bool described = ReadParamInfoAttributes(object->GetWritableInfo(), attributes, nullptr);
    // The cast picks the read-only face among the object's bases, so the model knows it as a
    // parameter that can be read but not set: its value comes from the formula.
    const bool registered = m_model.AddObject(
        id, static_cast<TConstWrapper<double, Obj::IConstParamInfo>*>(object), m_requiredObjects, 1);
    // The bindings are queued after a successful registration, so no link command refers to an
    // object the model did not accept. A failed description does not stop this: the object stays
    // in the model and the element still reports false.
    if (registered)
    {
        ApplyDeclarationAttributes(attributes);
        QueueFormulaBindings(object);
    }
    return described && registered;
}

// CURVE and SURFACE ------------------------------------------------------------------------------------

bool CSkinModelFactory::BeginCurve(const Core::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        Log(0, "Cannot create curve, id field is empty.");
        return false;
    }
    if (!IsRequired(id))
        return true;
    auto* curve = new Obj::CCaptureCurve();
    bool result = ReadObjectInfoAttributes(curve->GetWritableInfo(), attributes, nullptr);
    result = ReadCurveAxes(curve->GetInfo(), attributes) && result;
    // The start value is a constant function at the y axis default, so the axes have to be read
    // first. With a y default of 0.5 the curve is 0.5 at every x.
    const Math::CConstantFunction start(curve->GetInfo().GetYInfo().GetDefault());
    curve->SetValue(start);
    // Registered through the writable face ICaptureCurve, unlike a formula curve, so that others
    // can set its value.
    const bool registered =
        m_model.AddObject(id, static_cast<Obj::ICaptureCurve*>(curve), m_requiredObjects, 1);
    ApplyDeclarationAttributes(attributes);
    return result && registered;
}

bool CSkinModelFactory::BeginSurface(const Core::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        Log(0, "Cannot create surface, id field is empty.");
        return false;
    }
    if (!IsRequired(id))
        return true;
    auto* surface = new Obj::CCaptureSurface();
    bool result = ReadObjectInfoAttributes(surface->GetWritableInfo(), attributes, nullptr);
    result = ReadSurfaceAxes(surface->GetInfo(), attributes) && result;
    // For a surface the value lies on the z axis, x and y being the inputs, so the start value is
    // the z default and depends on ReadSurfaceAxes having run.
    const Math::CConstantBinaryFunction start(surface->GetInfo().GetZInfo().GetDefault());
    surface->SetValue(start);
    const bool registered =
        m_model.AddObject(id, static_cast<Obj::ICaptureSurface*>(surface), m_requiredObjects, 1);
    ApplyDeclarationAttributes(attributes);
    return result && registered;
}

// FORMULA_CURVE and FORMULA_SURFACE ------------------------------------------------------------------

bool CSkinModelFactory::PreParseFormulaCurve(const Core::IConstNamedAttributes& attributes)
{
    bool result = true;
    const char* id = attributes.GetValue("id");
    if (!IsEmpty(id))
    {
        // The pre-parse reads the formula with the default variable: a
        // renamed variable counts as the name of another object.
        std::unique_ptr<Math::TIParametrizedFunction<Math::IFunction>> formula(
            Math::CreateParametrizedFunctionFromFormula(attributes.GetValue("formula"), "x"));
        // With variable set to t and a formula over t and gain, both t and gain come out as free
        // names here, while BeginFormulaCurve later leaves just gain to bind.
        result = RequireFormulaVariables(id, formula.get());
    }
    RequireDeclaredObject(attributes);
    return result;
}

bool CSkinModelFactory::PreParseFormulaSurface(const Core::IConstNamedAttributes& attributes)
{
    bool result = true;
    const char* id = attributes.GetValue("id");
    if (!IsEmpty(id))
    {
        // The arguments are fixed as x and y here; x_variable and y_variable are first looked at
        // in BeginFormulaSurface.
        std::unique_ptr<Math::TIParametrizedFunction<Math::IBinaryFunction>> formula(
            Math::CreateParametrizedBinaryFunctionFromFormula(attributes.GetValue("formula"), "x", "y"));
        result = RequireFormulaVariables(id, formula.get());
    }
    RequireDeclaredObject(attributes);
    return result;
}

bool CSkinModelFactory::BeginFormulaCurve(const Core::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        Log(0, "Cannot create curve, id field is empty.");
        return false;
    }
    // The name given as variable becomes the curve's argument and is thereby not one of the free
    // names that QueueFormulaBindings looks up. Without the attribute the argument is x.
    std::unique_ptr<Math::TIParametrizedFunction<Math::IFunction>> formula(
        Math::CreateParametrizedFunctionFromFormula(attributes.GetValue("formula"),
                                                    OrDefault(attributes.GetValue("variable"), "x")));
    if (!formula)
    {
        Log(0, "Cannot create curve, invalid formula.");
        return false;
    }
    if (!IsRequired(id))
        return true;
    auto* object = new CFormulaCurve(formula.release());
    const bool described = ReadCurveAxes(object->GetInfo(), attributes);
    const bool registered = m_model.AddObject(
        id, static_cast<TConstWrapper<const Math::IFunction&, Obj::IConstCurveInfo>*>(object),
        m_requiredObjects, 1);
    if (registered)
    {
        ApplyDeclarationAttributes(attributes);
        QueueFormulaBindings(object);
    }
    return described && registered;
}

bool CSkinModelFactory::BeginFormulaSurface(const Core::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        Log(0, "Cannot create surface, id field is empty.");
        return false;
    }
    // The two argument names fall back separately: with x_variable set to u and no y_variable, the
    // formula is a function of u and y.
    std::unique_ptr<Math::TIParametrizedFunction<Math::IBinaryFunction>> formula(
        Math::CreateParametrizedBinaryFunctionFromFormula(attributes.GetValue("formula"),
                                                          OrDefault(attributes.GetValue("x_variable"), "x"),
                                                          OrDefault(attributes.GetValue("y_variable"), "y")));
    if (!formula)
    {
        Log(0, "Cannot create surface, invalid formula.");
        return false;
    }
    if (!IsRequired(id))
        return true;
    auto* object = new CFormulaSurface(formula.release());
    const bool described = ReadSurfaceAxes(object->GetInfo(), attributes);
    // As for the other formula objects, the read-only face is registered, since the surface is
    // computed and not set from outside.
    const bool registered = m_model.AddObject(
        id, static_cast<TConstWrapper<const Math::IBinaryFunction&, Obj::IConstSurfaceInfo>*>(object),
        m_requiredObjects, 1);
    if (registered)
    {
        ApplyDeclarationAttributes(attributes);
        QueueFormulaBindings(object);
    }
    return described && registered;
}

// Recorders over time ------------------------------------------------------------------------------------

template <class Recorder, class Source, class Face>
bool CSkinModelFactory::BeginRecorder(Recorder* recorder, const char* id, const char* sourceAttribute,
                                      const Core::IConstNamedAttributes& attributes)
{
    // Without a duration_ms attribute the history length is 5000.
    recorder->SetHistoryLength(Skin::GetIntAttribute(attributes, "duration_ms", 5000));
    const bool refreshed = ExposeRefreshTime(*recorder, attributes, "refresh_time_ms");
    if (DataModel::IObjectInfo* info = WritableInfo(recorder->GetInfo()))
    {
        info->SetDescription(OrDefault(attributes.GetValue("comment"), ""));
        info->SetName(OrDefault(attributes.GetValue("name"), ""));
    }
    // Has to run before the paused parameter is described below, because that parameter takes its
    // default from IsPaused.
    recorder->SetPaused(Skin::GetBoolAttribute(attributes, "paused"));
    if (!m_model.AddObject(id, static_cast<Face*>(recorder), m_requiredObjects, 1))
        return false;
    ApplyDeclarationAttributes(attributes);
    // The recorder was created with a null source; this command sets the real one at the link
    // stage, when the object named by the source attribute can be found.
    AddLinkCommand(new TConnectByRefCommand<Recorder, Source>(
        *m_lookupDictionary, recorder, &Recorder::SetSource, attributes.GetValue(sourceAttribute)));
    bool result = refreshed;
    const std::string pausedId = RequiredSubId(attributes, "paused");
    // The paused parameter is made when its id is not empty and the refresh time was set up
    // without failure. Otherwise the recorder stays registered and linked without it.
    if (refreshed && !pausedId.empty())
    {
        // The range runs from 0.0 to 1.0 in the order of the two texts: a recorder that starts
        // paused gives the default 1.0, a running one 0.0.
        CParamInfo info(0, 0.0, 1.0, recorder->IsPaused() ? 1.0 : 0.0, pausedId.c_str(), nullptr, nullptr,
                        new Obj::CEnumToText("running;paused", 0, false));
        const bool described = ReadObjectInfoAttributesBelow(info, attributes, "paused");
        using CPausedParam =
            DataModel::TCaptureValueWrapper<Recorder, Obj::IConstParamInfo, CParamInfo, bool, bool>;
        // The parameter has the recorder's own getter and setter, so setting it pauses or resumes
        // the recorder. It refers to the recorder by pointer, which therefore has to stay alive as
        // long as the parameter is used.
        auto* paused = new CPausedParam(recorder, &Recorder::IsPaused, &Recorder::SetPaused);
        paused->GetWritableInfo().CopyFrom(info);
        const bool registered = m_model.AddObject(pausedId.c_str(), static_cast<Obj::ICaptureParam*>(paused),
                                                  m_requiredObjects, 1);
        result = result && described && registered;
    }
    return result;
}

bool CSkinModelFactory::BeginCurveFromParamOverTime(const Core::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        Log(0, "Cannot create curve, id field is empty.");
        return false;
    }
    if (!IsRequired(id))
        return true;
    auto* recorder = new Obj::CCurveFromParamOverTime(nullptr, m_model.GetTimerProvider());
    // Source and Face occur in no argument of BeginRecorder, so they cannot be deduced and are
    // spelled out: the kind of object to look up for param_id, and the read-only curve face to
    // register.
    return BeginRecorder<Obj::CCurveFromParamOverTime, Obj::IConstCaptureParam,
                         TConstWrapper<const Math::IFunction&, Obj::IConstCurveInfo>>(recorder, id,
                                                                                      "param_id", attributes);
}

bool CSkinModelFactory::BeginSurfaceFromCurveOverTime(const Core::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
        return false;
    if (!IsRequired(id))
        return true;
    // Same scheme as the curve recorder one dimension up: the source is a curve named by curve_id
    // and the result is registered as a read-only surface.
    auto* recorder = new Obj::CCaptureSurfaceFromCurveOverTime(nullptr, m_model.GetTimerProvider());
    return BeginRecorder<Obj::CCaptureSurfaceFromCurveOverTime, Obj::IConstCaptureCurve,
                         TConstWrapper<const Math::IBinaryFunction&, Obj::IConstSurfaceInfo>>(
        recorder, id, "curve_id", attributes);
}

// Parameters read from a curve or a surface ---------------------------------------------------------

template <class Target, class Source>
bool CSkinModelFactory::QueueRequiredSource(Target* target, void (Target::*bind)(Source*), const char* id,
                                            const char* missingMessage)
{
    // Only a missing attribute is caught here. An id that is present but names no object passes
    // this test and is left to the link command.
    if (id == nullptr)
    {
        Log(0, missingMessage);
        return false;
    }
    AddLinkCommand(new TConnectCommand<Target, Source>(*m_lookupDictionary, target, bind, id));
    return true;
}

bool CSkinModelFactory::BeginCurveValueParam(const Core::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        Log(0, "Cannot create curve, id field is empty.");
        return false;
    }
    if (!IsRequired(id))
        return true;
    auto* param = new CCurveValueParam();
    // The parameter is registered before its sources are known. If an id turns out to be missing
    // below, the function returns false but the parameter stays in the model.
    if (!m_model.AddObject(id, static_cast<TConstWrapper<double, Obj::IConstParamInfo>*>(param),
                           m_requiredObjects, 1))
        return false;
    constexpr const char* kMissing = "Cannot create curve, an id field is missing.";
    // The && stops at the first missing id: without curve_id the message is logged once and
    // x_param_id is not looked at.
    return QueueRequiredSource(param, &CCurveValueParam::BindCurve, attributes.GetValue("curve_id"),
                               kMissing) &&
           QueueRequiredSource(param, &CCurveValueParam::BindX, attributes.GetValue("x_param_id"), kMissing);
}

bool CSkinModelFactory::BeginSurfaceValueParam(const Core::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        Log(0, "Cannot create surface, id field is empty.");
        return false;
    }
    if (!IsRequired(id))
        return true;
    auto* param = new CSurfaceValueParam();
    if (!m_model.AddObject(id, static_cast<TConstWrapper<double, Obj::IConstParamInfo>*>(param),
                           m_requiredObjects, 1))
        return false;
    constexpr const char* kMissing = "Cannot create surface, an id field is missing.";
    // Sources are queued in the order surface, x, y. If x_param_id is missing, the surface command
    // is already queued, y is not tried and the result is false.
    return QueueRequiredSource(param, &CSurfaceValueParam::BindSurface, attributes.GetValue("surface_id"),
                               kMissing) &&
           QueueRequiredSource(param, &CSurfaceValueParam::BindX, attributes.GetValue("x_param_id"),
                               kMissing) &&
           QueueRequiredSource(param, &CSurfaceValueParam::BindY, attributes.GetValue("y_param_id"),
                               kMissing);
}

// Pre-parse of the elements that name their sources: the sources are required.
bool CSkinModelFactory::PreParseCurveFromParamOverTime(const Core::IConstNamedAttributes& attributes)
{
    // The Begin functions skip objects that IsRequired rejects, so a source has to be named during
    // the pre-parse to be built by the time the recorder is linked to it.
    RegisterReferencedId(attributes, "param_id");
    return RequireDeclaredObject(attributes);
}

bool CSkinModelFactory::PreParseSurfaceFromCurveOverTime(const Core::IConstNamedAttributes& attributes)
{
    RegisterReferencedId(attributes, "curve_id");
    return RequireDeclaredObject(attributes);
}

bool CSkinModelFactory::PreParseCurveValueParam(const Core::IConstNamedAttributes& attributes)
{
    // These attribute names have to match the ones BeginCurveValueParam reads; a source added
    // there needs its line here too.
    RegisterReferencedId(attributes, "curve_id");
    RegisterReferencedId(attributes, "x_param_id");
    return RequireDeclaredObject(attributes);
}

bool CSkinModelFactory::PreParseSurfaceValueParam(const Core::IConstNamedAttributes& attributes)
{
    RegisterReferencedId(attributes, "surface_id");
    RegisterReferencedId(attributes, "x_param_id");
    RegisterReferencedId(attributes, "y_param_id");
    return RequireDeclaredObject(attributes);
}

} // namespace Orvel::AppEngine
