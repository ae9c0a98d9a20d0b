// The two passes over a MODEL section and the MODEL element itself.

#include <memory>
#include <string>

#include "core/objects/MessageLog.h"
#include "core/timers/RefreshTime.h"
#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/description/ParamInfo.h"
#include "skin/SkinAttributes.h"
#include "skin/SkinParser.h"
#include "skin/factory/ActionWrappers.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/factory/TypedLookup.h"
#include "skin/factory/ValueWrappers.h"
#include "skin/model/ModelServices.h"
#include "skin/model/SkinModel.h"
#include "skin/model/SkinModelSubObjects.h"
#include "skin/factory/FactoryWrapperInstances.h"

namespace Orvel::AppEngine
{

namespace
{

// Drives the reading of a MODEL file in two passes over the same parser, each with its own table
// of element handlers. The first pass collects the names of the objects that the model needs, and
// the second creates them, so an object left out of the first is not built by the second. Parse
// runs the first pass itself when asked to and when no successful PreParse came before it. At the
// start of a MODEL element the second pass prepares the model: it disables it, sets script
// options, refresh periods and name, then adds the built-in "alive" and "gui." objects that the
// skin wants.
struct SElementHandlers
{
    const char* element;
    // Null when the element needs no work at its start; Register then binds nothing for it.
    CSkinModelFactory::BeginMethod begin;
    // Null for elements that are complete once their attributes are read. Those that enclose
    // others and must finish afterwards, such as COLLECTION, set it.
    CSkinModelFactory::EndMethod end;
};

// Binds one table row to the parser. The handlers are called on `factory`, so it must outlive
// their registration in the parser.
void Register(Skin::CSkinParser& parser, CSkinModelFactory& factory, const SElementHandlers& row)
{
    // A null method pointer must not reach the parser: the command made from it would call through
    // null when the element turns up.
    if (row.begin != nullptr)
        BindBeginHandler(parser, row.element, factory, row.begin);
    if (row.end != nullptr)
        BindEndHandler(parser, row.element, factory, row.end);
}

// The model's enabled state as a boolean parameter: writing it enables or
// disables the model.
using CEnableParam =
    DataModel::TCaptureValueWrapper<Core::IEnable, Obj::IConstParamInfo, Obj::CParamInfo, bool, bool>;

} // namespace

// Passes ---------------------------------------------------------------------------------

void CSkinModelFactory::RegisterPreParseHandlers()
{
    // Rows follow the registration order of the pass; a later row for the
    // same element replaces an earlier one.
    static const SElementHandlers kPreParseTable[] = {
        {"MODEL", &CSkinModelFactory::PreParseModel, nullptr},
        {"PARAM", &CSkinModelFactory::RequireDeclaredObject, nullptr},
        {"PARAM_ANIMATOR", &CSkinModelFactory::PreParseParamAnimator, nullptr},
        {"STRING", &CSkinModelFactory::RequireDeclaredObject, nullptr},
        {"PROPERTY", &CSkinModelFactory::RequireDeclaredObject, nullptr},
        {"FORMULA_PARAM", &CSkinModelFactory::PreParseFormulaParam, nullptr},
        {"CURVE", &CSkinModelFactory::RequireDeclaredObject, nullptr},
        {"SURFACE", &CSkinModelFactory::RequireDeclaredObject, nullptr},
        {"FORMULA_CURVE", &CSkinModelFactory::PreParseFormulaCurve, nullptr},
        {"FORMULA_SURFACE", &CSkinModelFactory::PreParseFormulaSurface, nullptr},
        {"CURVE_FROM_PARAM_OVER_TIME", &CSkinModelFactory::PreParseCurveFromParamOverTime, nullptr},
        {"SURFACE_FROM_CURVE_OVER_TIME", &CSkinModelFactory::PreParseSurfaceFromCurveOverTime, nullptr},
        {"CURVE_VALUE_PARAM", &CSkinModelFactory::PreParseCurveValueParam, nullptr},
        {"SURFACE_VALUE_PARAM", &CSkinModelFactory::PreParseSurfaceValueParam, nullptr},
        {"PARAM_LINK", &CSkinModelFactory::PreParseLink, nullptr},
        {"PARAM_TO_STRING_LINK", &CSkinModelFactory::PreParseLink, nullptr},
        {"PARAM_ANIMATED_LINK", &CSkinModelFactory::PreParseLink, nullptr},
        {"CURVE_LINK", &CSkinModelFactory::PreParseLink, nullptr},
        {"SURFACE_LINK", &CSkinModelFactory::PreParseLink, nullptr},
        {"STRING_LINK", &CSkinModelFactory::PreParseLink, nullptr},
        {"PROPERTY_LINK", &CSkinModelFactory::PreParseLink, nullptr},
        {"PARAM_CONNECTION", &CSkinModelFactory::PreParseConnection, nullptr},
        {"PARAM_MULTI_LINK", &CSkinModelFactory::PreParseMultiLink, nullptr},
        {"CURVE_MULTI_LINK", &CSkinModelFactory::PreParseMultiLink, nullptr},
        {"STRING_MULTI_LINK", &CSkinModelFactory::PreParseMultiLink, nullptr},
        {"CONST_PARAM_SELECTOR", &CSkinModelFactory::RequireListedObjects, nullptr},
        {"PARAM_SELECTOR", &CSkinModelFactory::RequireListedObjects, nullptr},
        {"CONST_STRING_SELECTOR", &CSkinModelFactory::RequireListedStrings, nullptr},
        {"STRING_SELECTOR", &CSkinModelFactory::RequireListedStrings, nullptr},
        {"CONST_PROPERTY_SELECTOR", &CSkinModelFactory::RequireListedObjects, nullptr},
        {"PROPERTY_SELECTOR", &CSkinModelFactory::RequireListedObjects, nullptr},
        {"ACTION", &CSkinModelFactory::PreParseAction, nullptr},
        {"FUNCTION_INVOKE_ACTION", &CSkinModelFactory::PreParseFunctionAction, nullptr},
        {"ACTION_TRIGGER", &CSkinModelFactory::PreParseActionTrigger, nullptr},
        {"GROUP", &CSkinModelFactory::PreParseGroup, nullptr},
        {"PERSISTENT_PARAMS", &CSkinModelFactory::RequireListedObjects, nullptr},
        {"PERSISTENT_OBJECTS", &CSkinModelFactory::RequireListedObjects, nullptr},
        {"REQUIRED_OBJECTS", &CSkinModelFactory::RequireListedObjects, nullptr},
        {"EXPOSED_OBJECTS", &CSkinModelFactory::PreParseExposedObjects, nullptr},
        {"SCRIPT", &CSkinModelFactory::PreParseScript, nullptr},
        {"COLLECTION", &CSkinModelFactory::PreBeginCollection, &CSkinModelFactory::PreEndCollection},
        {"FOREACH", &CSkinModelFactory::PreBeginCollection, &CSkinModelFactory::PreEndForEach},
    };
    // This table has no row for some valid elements, such as TIMER, SCRIPT_OBJECT_CLASS and
    // WORKER_MODEL. Reporting unknown elements here would log errors about correct skins.
    m_parser.reportUnknownElements = false;
    for (const SElementHandlers& row : kPreParseTable)
        Register(m_parser, *this, row);
}

// Binds the handlers that create the objects. A new element that refers to other objects needs a
// row in the first table too, where the references are collected; otherwise its targets may be
// skipped as not required.
void CSkinModelFactory::RegisterParseHandlers()
{
    // Built once and shared by every factory, including the nested one that a WORKER_MODEL creates
    // while the outer parse is still running. That works because rows hold only names and method
    // pointers, and Register supplies the instance.
    static const SElementHandlers kParseTable[] = {
        {"MODEL", &CSkinModelFactory::BeginModelElement, &CSkinModelFactory::BuildModel},
        {"PARAM", &CSkinModelFactory::BeginParam, nullptr},
        {"PARAM_ANIMATOR", &CSkinModelFactory::BeginParamAnimator, nullptr},
        {"STRING", &CSkinModelFactory::BeginString, nullptr},
        {"PROPERTY", &CSkinModelFactory::BeginProperty, nullptr},
        {"FORMULA_PARAM", &CSkinModelFactory::BeginFormulaParam, nullptr},
        {"CURVE", &CSkinModelFactory::BeginCurve, nullptr},
        {"SURFACE", &CSkinModelFactory::BeginSurface, nullptr},
        {"FORMULA_CURVE", &CSkinModelFactory::BeginFormulaCurve, nullptr},
        {"FORMULA_SURFACE", &CSkinModelFactory::BeginFormulaSurface, nullptr},
        {"CURVE_FROM_PARAM_OVER_TIME", &CSkinModelFactory::BeginCurveFromParamOverTime, nullptr},
        {"SURFACE_FROM_CURVE_OVER_TIME", &CSkinModelFactory::BeginSurfaceFromCurveOverTime, nullptr},
        {"CURVE_VALUE_PARAM", &CSkinModelFactory::BeginCurveValueParam, nullptr},
        {"SURFACE_VALUE_PARAM", &CSkinModelFactory::BeginSurfaceValueParam, nullptr},
        {"PARAM_LINK", &CSkinModelFactory::BeginParamLink, nullptr},
        {"PARAM_TO_STRING_LINK", &CSkinModelFactory::BeginParamToStringLink, nullptr},
        {"PARAM_ANIMATED_LINK", &CSkinModelFactory::BeginParamAnimatedLink, nullptr},
        {"CURVE_LINK", &CSkinModelFactory::BeginCurveLink, nullptr},
        {"SURFACE_LINK", &CSkinModelFactory::BeginSurfaceLink, nullptr},
        {"STRING_LINK", &CSkinModelFactory::BeginStringLink, nullptr},
        {"PROPERTY_LINK", &CSkinModelFactory::BeginPropertyLink, nullptr},
        {"PARAM_CONNECTION", &CSkinModelFactory::BeginParamConnection, nullptr},
        {"PARAM_MULTI_LINK", &CSkinModelFactory::BeginParamMultiLink, nullptr},
        {"CURVE_MULTI_LINK", &CSkinModelFactory::BeginCurveMultiLink, nullptr},
        {"STRING_MULTI_LINK", &CSkinModelFactory::BeginStringMultiLink, nullptr},
        {"CONST_PARAM_SELECTOR", &CSkinModelFactory::BeginConstParamSelector, nullptr},
        {"PARAM_SELECTOR", &CSkinModelFactory::BeginParamSelector, nullptr},
        {"CONST_STRING_SELECTOR", &CSkinModelFactory::BeginConstStringSelector, nullptr},
        {"STRING_SELECTOR", &CSkinModelFactory::BeginStringSelector, nullptr},
        {"CONST_PROPERTY_SELECTOR", &CSkinModelFactory::BeginConstPropertySelector, nullptr},
        {"PROPERTY_SELECTOR", &CSkinModelFactory::BeginPropertySelector, nullptr},
        {"ACTION", &CSkinModelFactory::BeginAction, nullptr},
        {"FUNCTION_INVOKE_ACTION", &CSkinModelFactory::BeginFunctionAction, nullptr},
        {"ACTION_TRIGGER", &CSkinModelFactory::BeginActionTrigger, nullptr},
        {"TIMER", &CSkinModelFactory::BeginTimer, nullptr},
        {"GROUP", &CSkinModelFactory::BeginGroup, nullptr},
        {"PERSISTENT_PARAMS", &CSkinModelFactory::BeginPersistentObjects, nullptr},
        {"PERSISTENT_OBJECTS", &CSkinModelFactory::BeginPersistentObjects, nullptr},
        {"EXPOSED_OBJECTS", &CSkinModelFactory::BeginExposedObjects, nullptr},
        {"SCRIPT", &CSkinModelFactory::BeginScript, nullptr},
        {"SCRIPT_OBJECT_CLASS", &CSkinModelFactory::BeginScriptObjectClass, nullptr},
        {"WORKER_MODEL", &CSkinModelFactory::StartWorkerModel, nullptr},
        {"COLLECTION", &CSkinModelFactory::BeginCollection, &CSkinModelFactory::EndCollection},
        {"FOREACH", &CSkinModelFactory::BeginForEach, &CSkinModelFactory::EndForEach},
    };
    // Set explicitly because a pre-parse on the same parser leaves the flag false. Unknown
    // elements are reported in this pass only, so a misspelt name is not reported twice.
    m_parser.reportUnknownElements = true;
    for (const SElementHandlers& row : kParseTable)
        Register(m_parser, *this, row);
}

// Runs the first pass alone. A caller can use it to do work between the passes, as
// StartWorkerModel does: it imports other models once the required names are known and then calls
// Parse.
bool CSkinModelFactory::PreParse(const char* path)
{
    m_parser.ResetHandlers();
    m_parser.SetRootElementName("MODEL");
    Log(2, kPreParsingLine);
    RegisterPreParseHandlers();
    ApplyDefinesToParser();
    // The result is kept for Parse. After a failure the flag is false, so a later Parse does not
    // take the half-collected names for a finished first pass.
    m_preParsed = m_parser.ParseFile(path);
    return m_preParsed;
}

// Runs the second pass, preceded by the first if `withPreParse` is set and none has succeeded yet.
// After a successful PreParse the argument has no effect: Parse(path, false) goes straight to
// building.
bool CSkinModelFactory::Parse(const char* path, bool withPreParse)
{
    if (!m_preParsed)
    {
        if (withPreParse)
        {
            if (!PreParse(path))
            {
                Log(0, kFatalParseError);
                return false;
            }
        }
        else
        {
            // Nothing has collected names in this case, so the single entry "*" goes into the
            // required objects in their place.
            m_requiredObjects->AddName("*");
        }
    }
    Log(2, kParsingLine);
    // Registering the second table would replace handlers of the same name, but REQUIRED_OBJECTS
    // has a row only in the first. Without the reset its pre-parse handler would stay bound during
    // this pass.
    m_parser.ResetHandlers();
    m_parser.SetRootElementName("MODEL");
    RegisterParseHandlers();
    // Repeated for this pass, and again before the file is read, as in PreParse.
    ApplyDefinesToParser();
    if (!m_parser.ParseFile(path))
    {
        Log(0, kFatalParseError);
        return false;
    }
    return true;
}

// The MODEL element -----------------------------------------------------------------------

bool CSkinModelFactory::PreParseModel(const Core::IConstNamedAttributes& attributes)
{
    m_model.SetName(attributes.GetValue("id"));
    return true;
}

// The parser passes a begin handler the attributes alone, so this adapter supplies the flag that
// BeginModel also needs.
bool CSkinModelFactory::BeginModelElement(const Core::IConstNamedAttributes& attributes)
{
    return BeginModel(attributes, false);
}

bool CSkinModelFactory::BeginModel(const Core::IConstNamedAttributes& attributes, bool itemModel)
{
    // Read later by the element handlers: AttachValueChangedScript, for one, compiles no script
    // while an item model is being built.
    m_buildingItemModel = itemModel;
    // The model stays disabled while its elements are being added. Nothing in this method enables
    // it again.
    m_model.SetEnabled(false);

    // The position carries the meaning: entry 0 is the JIT switch, entry 1 the garbage collector
    // switch. Both are on unless the attribute says false, so script_gc_enabled="false" by itself
    // gives {1, 0}.
    const unsigned char options[2] = {
        static_cast<unsigned char>(Skin::IsValueFalse(attributes, "script_jit_enabled") ? 0 : 1),
        static_cast<unsigned char>(Skin::IsValueFalse(attributes, "script_gc_enabled") ? 0 : 1),
    };
    // Done before the child elements are handled, because one of them may create the script engine
    // on demand, as a PARAM with a change script does.
    m_model.SetScriptOptions(options);

    SetRefreshTimes(attributes);

    // Without an id the model keeps the name it already has.
    if (const char* id = attributes.GetValue("id"))
        m_model.SetName(id);

    // The SKIN element and each MODEL element begin the model: the objects
    // are made once.
    if (m_parentModel == nullptr && m_requiredObjects->IsExposed("alive") &&
        m_model.GetObjects()->GetObject("alive") == nullptr)
        CreateAliveParameter();
    // Needs no test for existing objects here, since CreateGUICaptureObjects checks each one by
    // name. A model with a parent gets none of its own.
    if (m_parentModel == nullptr && m_guiCaptureSource != nullptr)
        CreateGUICaptureObjects();
    return true;
}

// Called before the child elements are read, so it reaches only objects already in the dictionary.
// With refresh_time_ms="100" and cpu_refresh_time="20", an object named "cpu" gets 20 and the
// other refreshable objects get 100.
void CSkinModelFactory::SetRefreshTimes(const Core::IConstNamedAttributes& attributes)
{
    // The objects the host made before the parse (timer-polled proxies) take
    // their own period, else the model's, else keep theirs.
    const int modelPeriod = Skin::GetIntAttribute(attributes, "refresh_time_ms", -1);
    const Runtime::IAppObjectsDictionary& objects = *m_model.GetObjects();
    const std::unique_ptr<Core::IConstValueIterator<const char*>> names(objects.CreateNamesIterator());
    const std::unique_ptr<Core::IIterator<Runtime::IDynamicObject>> values(objects.CreateIterator());
    if (!names || !values)
        return;
    // Names and objects come from two separate iterators that are advanced together. The pairing
    // holds only while both walk the dictionary in the same order; a change to either must keep
    // that.
    for (names->First(), values->First(); !names->IsEnd() && !values->IsEnd(); names->Next(), values->Next())
    {
        auto* refresh = Runtime::GetInterfaceAs<System::IRefreshTime>(&values->GetCurrent());
        // Objects without a refresh period are passed over, even if the element has an attribute
        // with their name.
        if (refresh == nullptr)
            continue;
        const std::string own = std::string(names->GetCurrent()) + "_refresh_time";
        const int period = Skin::GetIntAttribute(attributes, own.c_str(), -1);
        if (period != -1)
            refresh->SetRefreshTime(period);
        else if (modelPeriod != -1)
            refresh->SetRefreshTime(modelPeriod);
    }
}

// Publishes the model's enabled state as a parameter. The wrapper stores no copy: reads and writes
// go to the model through IsEnabled and SetEnabled, and the model's own event announces changes.
void CSkinModelFactory::CreateAliveParameter()
{
    Obj::CParamInfo info(0, 0.0, 1.0, 1.0, "alive", nullptr, nullptr,
                         new Obj::CEnumToText("asleep;alive", 0, false));
    auto* alive = new CEnableParam(static_cast<Core::IEnable*>(&m_model), &Core::IConstEnable::IsEnabled,
                                   &Core::IEnable::SetEnabled, &m_model.GetEnabledChangedEvent());
    // The wrapper is constructed without a description, so the local one is copied into it before
    // it is registered.
    alive->GetWritableInfo().CopyFrom(info);
    m_model.AddObject("alive", static_cast<Obj::ICaptureParam*>(alive), m_requiredObjects, 1);
}

// The caller must have checked that m_guiCaptureSource is not null, as it is dereferenced here.
// The source is not owned by the value wrapper made here, so it has to outlive the model's use of
// it.
void CSkinModelFactory::CreateGUICaptureObjects()
{
    Core::ICapture* source = m_guiCaptureSource;
    const Runtime::IAppObjectsDictionary& objects = *m_model.GetObjects();
    // True for an object that the skin uses and that does not exist yet. The second test lets this
    // method run for a SKIN element and again for a MODEL element without adding a name twice.
    const auto wanted = [&](const char* id)
    { return m_requiredObjects->IsExposed(id) && objects.GetObject(id) == nullptr; };

    if (wanted("gui.BeginCapture"))
    {
        auto* begin = new TActionWrapper<Core::ICapture>(source, &Core::ICapture::Capture);
        m_model.AddObject("gui.BeginCapture", static_cast<Obj::IConstAction*>(begin), m_requiredObjects, 1);
    }
    if (wanted("gui.EndCapture"))
    {
        auto* end = new TActionWrapper<Core::ICapture>(source, &Core::ICapture::Release);
        m_model.AddObject("gui.EndCapture", static_cast<Obj::IConstAction*>(end), m_requiredObjects, 1);
    }
    if (wanted("gui.capturing"))
    {
        // The model disconnects the mux from the source with its other
        // connections, before either goes.
        auto* changed = new CEventProviderMux(source->GetCaptureEvent(), source->GetReleaseEvent());
        m_model.AddConnection(changed, 1);
        const Obj::CParamInfo info(0, 0.0, 1.0, 0.0, "User Capture", nullptr,
                                   "Reflects the state of GUI user capture");
        // The null argument leaves the wrapper with its own gesture reporting; the source is used
        // only for its value.
        auto* capturing =
            CreateConstValueWrapper(source, &Core::IConstCapture::IsCaptured, changed, nullptr, info);
        m_model.AddObject("gui.capturing", static_cast<Obj::IConstCaptureParam*>(capturing),
                          m_requiredObjects, 1);
    }
}

} // namespace Orvel::AppEngine
