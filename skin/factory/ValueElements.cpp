// The elements of a MODEL section that declare value objects: PARAM,
// PARAM_ANIMATOR, STRING and PROPERTY, in both passes.

#include <string>

#include "datamodel/capture/objects/CaptureCustomProperty.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/capture/links/CaptureParamAnimation.h"
#include "skin/SkinAttributes.h"
#include "skin/SkinParser.h"
#include "skin/factory/ConnectCommands.h"
#include "skin/factory/ModelListeners.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/factory/TypedLookup.h"
#include "skin/model/AppScriptEngine.h"
#include "skin/model/SkinModel.h"

namespace Orvel::AppEngine
{

namespace
{

// Creates the plain value objects of a model and the animator that follows a parameter. The
// handlers share one path: check the id, skip objects that are not required, create the object,
// fill in its description from the attributes, add it to the model and apply the declaration
// attributes. An object with a faulty description is still added, and the handler then reports the
// failure through its result. The animator also queues a link to its parameter, whose id it
// registers in the first pass.
bool IsEmpty(const char* text)
{
    return text == nullptr || text[0] == '\0';
}

} // namespace

// PARAM ---------------------------------------------------------------------------------------------

bool CSkinModelFactory::BeginParam(const Core::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        Log(0, "Cannot create parameter, id field is empty.");
        return false;
    }
    // An object nobody needs is not an error: the handler reports success, so parsing goes on
    // without it.
    if (!IsRequired(id))
        return true;
    auto* param = new Obj::CCaptureParam();
    param->SetClipValue(!Skin::IsValueEqual(attributes, "clip_value", "false"));
    const bool described = ReadParamInfoAttributes(param->GetWritableInfo(), attributes, nullptr);
    // Must follow the reading of the description, which supplies the default. In the other order
    // the parameter would start from the default of a description not yet filled in.
    param->SetValue(param->GetInfo().GetDefault());
    if (!m_model.AddObject(id, param, m_requiredObjects, 1))
        return false;
    ApplyDeclarationAttributes(attributes);
    // Checked only now, so that a parameter with a faulty description is still in the model under
    // its id. It gets no change script, though.
    if (!described)
        return false;
    AttachValueChangedScript(attributes, id, param->GetValueChangedEvent());
    return true;
}

// Compiles the element's change script and runs it on `event`. Scripts are optional here: with no
// script, no engine or a failed compilation the method returns quietly, and BeginParam still
// succeeds.
void CSkinModelFactory::AttachValueChangedScript(const Core::IConstNamedAttributes& attributes,
                                                 const char* id, Core::IEventProvider& event)
{
    const char* script = attributes.GetValue("on_value_changed_script");
    if (script == nullptr || m_buildingItemModel)
        return;
    // A dynamic_cast of null gives null, so the one test below covers both a missing engine and an
    // engine that cannot load scripts.
    auto* loader = dynamic_cast<IScriptLoader*>(GetOrCreateScriptEngine());
    if (loader == nullptr)
        return;
    // The id, file and line tell the engine where the script text comes from.
    Core::ICommand* command = loader->CompileCommand(script, id, m_parser.GetCurrentFilePath(),
                                                     m_parser.GetCurrentLineNumber() - 1);
    if (command == nullptr)
        return;
    // Ownership passes to the model, which deletes the command when it is itself destroyed;
    // nothing here has to free it.
    AdoptOwned(m_model, command);
    m_model.AddConnection(new CEventConnector(&event, command), 1);
}

// PARAM_ANIMATOR --------------------------------------------------------------------------------------

bool CSkinModelFactory::BeginParamAnimator(const Core::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    const char* paramId = attributes.GetValue("param_id");
    if (IsEmpty(id) || IsEmpty(paramId))
    {
        Log(0, "Cannot create parameter animator, id or param_id field is empty.");
        return false;
    }
    if (!IsRequired(id))
        return true;
    auto* animator = new Obj::CCaptureParamAnimation(m_model.GetTimerProvider(), nullptr);
    // Description errors do not fail the animator. Its description is its own
    // writable one (the animator keeps its metadata through later copies of
    // the animated parameter's description).
    if (auto* info =
            dynamic_cast<DataModel::IObjectInfo*>(const_cast<Obj::IConstParamInfo*>(&animator->GetInfo())))
        ReadObjectInfoAttributes(*info, attributes, nullptr);
    if (const char* type = attributes.GetValue("type"); !IsEmpty(type))
    {
        const std::string text(type);
        // "boolean" gives 0, "integer" and "enumeration" give 1, and any other text gives 2. The
        // comparison is case-sensitive, so "Boolean" also ends as 2. A missing or empty type
        // leaves the animator's own setting alone.
        animator->SetValueType(text == "boolean" ? 0 : (text == "integer" || text == "enumeration") ? 1 : 2);
    }
    if (!m_model.AddObject(id, static_cast<TWrapper<double, Obj::IConstParamInfo>*>(animator),
                           m_requiredObjects, 1))
        return false;
    ApplyDeclarationAttributes(attributes);
    m_model.AddPausableConnection(animator, 0);
    // The parameter is named, not looked up, at this point: param_id may refer to a PARAM further
    // down the file that does not exist yet.
    AddLinkCommand(new TConnectByRefCommand<Obj::CCaptureParamAnimation, Obj::ICaptureParam>(
        *m_lookupDictionary, animator, &Obj::CCaptureParamAnimation::Connect, paramId));
    // Both results are stored before they are combined. Written as one && expression, a failure
    // here would skip ExposeEnabled.
    const bool refresh = ExposeRefreshTime(*animator, attributes, "refresh_time_ms");
    const bool enabled = ExposeEnabled(*animator, attributes, nullptr);
    const int duration = Skin::GetIntAttribute(attributes, "duration_ms", -1);
    // A missing duration_ms reads as -1 and keeps the animator's own duration.
    if (duration != -1)
        animator->SetDuration(duration);
    return refresh && enabled;
}

bool CSkinModelFactory::PreParseParamAnimator(const Core::IConstNamedAttributes& attributes)
{
    // Registers the animated parameter as referenced. A PARAM used by nothing but this animator
    // could otherwise be skipped as not required, leaving the link without a target.
    RegisterReferencedId(attributes, "param_id");
    return RequireDeclaredObject(attributes);
}

// STRING and PROPERTY -------------------------------------------------------------------------------

bool CSkinModelFactory::BeginString(const Core::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        Log(0, "Cannot create string, id field is empty.");
        return false;
    }
    if (!IsRequired(id))
        return true;
    auto* string = new Obj::CCaptureString();
    const bool result = ReadStringInfoAttributes(string->GetWritableInfo(), attributes);
    // As for parameters, the default is known only once the description has been read.
    string->SetValue(string->GetInfo().GetDefault());
    m_model.AddObject(id, static_cast<Obj::ICaptureString*>(string), m_requiredObjects, 1);
    ApplyDeclarationAttributes(attributes);
    // False if the description had errors, although the string is by then part of the model.
    return result;
}

bool CSkinModelFactory::BeginProperty(const Core::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        Log(0, "Cannot create property, id field is empty.");
        return false;
    }
    if (!IsRequired(id))
        return true;
    // The property is given the model's init factory and, unlike a parameter or string, gets no
    // starting value here.
    auto* property = new Obj::CCaptureCustomProperty(m_model.GetCustomPropertyInitFactory());
    const bool result = ReadObjectInfoAttributes(property->GetWritableInfo(), attributes, nullptr);
    m_model.AddObject(id, static_cast<Obj::ICaptureCustomProperty*>(property), m_requiredObjects, 1);
    ApplyDeclarationAttributes(attributes);
    return result;
}

} // namespace Orvel::AppEngine
