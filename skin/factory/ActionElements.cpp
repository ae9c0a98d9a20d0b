// The elements of a MODEL section that make things happen: ACTION (an action
// of a registered type, or a script run as an action), FUNCTION_INVOKE_ACTION
// (opening a URL or file with the desktop), ACTION_TRIGGER (an action run when
// an event fires) and TIMER (a periodic event).

#include <memory>
#include <string>
#include <vector>

#include "core/objects/MessageLog.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "math/formula/FormulaBuilder.h"
#include "skin/SkinAttributes.h"
#include "skin/SkinParser.h"
#include "skin/factory/ActionTrigger.h"
#include "skin/factory/ActionWrappers.h"
#include "skin/factory/ConnectCommands.h"
#include "skin/factory/CustomActionFrame.h"
#include "skin/factory/LinkElements.h"
#include "skin/factory/ModelTimer.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/factory/TypedLookup.h"
#include "skin/model/AppScriptEngine.h"
#include "skin/model/SkinModel.h"

namespace Orvel::AppEngine
{

namespace
{

bool IsEmpty(const char* text)
{
    return text == nullptr || text[0] == '\0';
}

bool IsScriptAction(const Core::IConstNamedAttributes& attributes)
{
    const char* type = attributes.GetValue("type");
    if (type != nullptr && std::string(type) == "Script")
        return true;
    return IsEmpty(type) && !IsEmpty(attributes.GetValue("script"));
}

} // namespace

// ACTION ----------------------------------------------------------------------------------------------

bool CSkinModelFactory::PreParseAction(const Core::IConstNamedAttributes& attributes)
{
    bool result = true;
    if (IsScriptAction(attributes))
    {
        const char* required = attributes.GetValue("requires");
        AddIdentifiers(required);
        AddIdentifiers(required, m_exposedObjects);
    }
    else
    {
        const char* type = attributes.GetValue("type");
        if (ICustomActionFactory* factory = FindActionFactory(type))
        {
            factory->SetMessageLog(m_log);
            // A temporary action names what it will look up; the lookups all
            // fail here, so its log is silenced for the call.
            std::unique_ptr<ICustomAction> action(factory->CreateAction(attributes));
            result = action != nullptr;
            if (action)
            {
                CPreProAppModel connect(*this);
                Core::IMessageLog* previous = action->SetMessageLog(nullptr);
                action->Connect(connect);
                action->Disconnect();
                action->SetMessageLog(previous);
            }
        }
        else
        {
            Log(0, (std::string(type != nullptr ? type : "") + ": unkown action type").c_str());
            result = false;
        }
    }
    return RequireDeclaredObject(attributes) && result;
}

bool CSkinModelFactory::BeginAction(const Core::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsScriptAction(attributes))
        return BeginScriptAction(attributes);

    const char* type = attributes.GetValue("type");
    ICustomActionFactory* factory = FindActionFactory(type);
    if (factory == nullptr)
    {
        ApplyDeclarationAttributes(attributes);
        Log(0, (std::string(type != nullptr ? type : "") + ": unkown action type").c_str());
        return false;
    }
    if (IsEmpty(id))
    {
        Log(0, ("Cannot create action of type " + std::string(type) + ": id field is empty.").c_str());
        return false;
    }
    if (!IsRequired(id))
        return true;
    factory->SetMessageLog(m_log);
    ICustomAction* action = factory->CreateAction(attributes);
    if (action == nullptr)
        return false;
    auto* wrapper = new CCustomActionWrapper(action);
    const bool enabled = ExposeEnabled(*wrapper, attributes, nullptr);
    const bool described = ReadObjectInfoAttributes(wrapper->GetWritableActionInfo(), attributes, nullptr);
    const bool registered =
        m_model.AddObject(id, static_cast<Obj::IConstActionWrapper*>(wrapper), m_requiredObjects, 1);
    if (registered)
        AddLinkCommand(new CCustomActionConnect(*this, action));
    ApplyDeclarationAttributes(attributes);
    return enabled && described && registered;
}

Core::ICommand* CSkinModelFactory::CompileScript(const char* source, const char* ownerId)
{
    if (IsBuildingItemModel())
        return nullptr;
    auto* loader = dynamic_cast<IScriptLoader*>(GetOrCreateScriptEngine());
    if (loader == nullptr)
        return nullptr;
    return loader->CompileCommand(source, ownerId, m_parser.GetCurrentFilePath(),
                                  m_parser.GetCurrentLineNumber() - 1);
}

bool CSkinModelFactory::BeginScriptAction(const Core::IConstNamedAttributes& attributes)
{
    if (GetOrCreateScriptEngine() == nullptr)
    {
        Log(0, "no script engine available, cannot use script actions.");
        return false;
    }
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        Log(0, "cannot create script action, id field is empty");
        return false;
    }
    if (!m_preParsed)
        AddIdentifiers(attributes.GetValue("requires"), m_exposedObjects);
    if (!IsRequired(id))
        return true;
    LoadRequiredNamespaces(attributes.GetValue("requires"));
    auto* action = new Obj::CAction(CompileScript(attributes.GetValue("script"), id), true);
    ExposeEnabled(*action, attributes, nullptr);
    ReadObjectInfoAttributes(action->GetWritableActionInfo(), attributes, nullptr);
    m_model.AddObject(id, static_cast<Obj::IConstActionWrapper*>(action), m_requiredObjects, 1);
    ApplyDeclarationAttributes(attributes);
    return true;
}

// FUNCTION_INVOKE_ACTION ------------------------------------------------------------------------------

namespace
{

bool IsQuotedLiteral(const char* text)
{
    if (text == nullptr)
        return false;
    const std::string value(text);
    return value.size() >= 2 && value.front() == '\'' && value.back() == '\'';
}

} // namespace

bool CSkinModelFactory::PreParseFunctionAction(const Core::IConstNamedAttributes& attributes)
{
    const char* function = attributes.GetValue("function");
    const char* url = attributes.GetValue("arg_url");
    if (function != nullptr && std::string(function) == "OpenUrl" && url != nullptr && !IsQuotedLiteral(url))
        m_requiredObjects->AddName(url);
    return true;
}

bool CSkinModelFactory::BeginFunctionAction(const Core::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        Log(0, "Cannot create action, id field is empty.");
        return false;
    }
    if (!IsRequired(id))
        return true;
    const char* function = attributes.GetValue("function");
    if (IsEmpty(function))
    {
        Log(0, "Cannot create action, 'function' field is empty.");
        return false;
    }
    if (std::string(function) != "OpenUrl")
    {
        Log(0, (std::string(function) + ": unkown function").c_str());
        return false;
    }
    const char* url = attributes.GetValue("arg_url");
    if (url == nullptr)
    {
        Log(0, "Cannot create action, 'arg_url' field is empty.");
        return false;
    }
    auto* command = new COpenUrlFunctionWrapperCommand(m_log);
    // The model disconnects the command from its string at teardown; the
    // action below owns it.
    m_model.AddConnection(command, 0);
    if (IsQuotedLiteral(url))
    {
        const std::string text(url);
        auto* literal = new Obj::CCaptureString(text.substr(1, text.size() - 2).c_str());
        AdoptOwned(m_model, literal);
        command->Connect(*literal);
    }
    else
    {
        AddLinkCommand(new TConnectByRefCommand<COpenUrlFunctionWrapperCommand, Obj::IConstCaptureString>(
            *m_lookupDictionary, command, &COpenUrlFunctionWrapperCommand::Connect, url));
    }
    auto* action = new Obj::CAction(command, true);
    m_model.AddObject(id, static_cast<Obj::IConstAction*>(action), m_requiredObjects, 1);
    return true;
}

// ACTION_TRIGGER --------------------------------------------------------------------------------------

bool CSkinModelFactory::PreParseActionTrigger(const Core::IConstNamedAttributes& attributes)
{
    if (const char* action = attributes.GetValue("action_id"))
        m_requiredObjects->AddName(action);
    AddIdentifiers(attributes.GetValue("event_id"));
    AddIdentifiers(attributes.GetValue("event_ids"));
    bool result = true;
    if (const char* condition = attributes.GetValue("condition_formula"))
    {
        std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> formula(
            Math::CreateParametrizedConstantFromFormula(condition));
        result = RequireFormulaVariables("ACTION_TRIGGER", formula.get());
    }
    const char* required = attributes.GetValue("requires");
    AddIdentifiers(required);
    AddIdentifiers(required, m_exposedObjects);
    return result;
}

bool CSkinModelFactory::BeginActionTrigger(const Core::IConstNamedAttributes& attributes)
{
    const char* actionId = attributes.GetValue("action_id");
    const char* script = attributes.GetValue("script");
    if (IsEmpty(actionId) && IsEmpty(script))
    {
        Log(0, "Cannot create action trigger: empty 'action_id' and 'script' attributes.");
        return false;
    }
    const char* eventIds = attributes.GetValue("event_ids");
    if (IsEmpty(eventIds))
        eventIds = attributes.GetValue("event_id");
    if (IsEmpty(eventIds))
    {
        Log(0, "Cannot create action trigger: 'event_id' field is empty.");
        return false;
    }
    bool result = true;

    Obj::CAction* scriptAction = nullptr;
    if (script != nullptr)
    {
        if (GetOrCreateScriptEngine() != nullptr)
        {
            if (!m_preParsed)
                AddIdentifiers(attributes.GetValue("requires"), m_exposedObjects);
            LoadRequiredNamespaces(attributes.GetValue("requires"));
            scriptAction = new Obj::CAction(CompileScript(script, nullptr), true);
            AdoptOwned(m_model, scriptAction);
        }
        else
        {
            Log(0, "no script engine available, cannot use script actions.");
        }
    }

    const Core::TIConstValue<double>* condition = nullptr;
    if (const char* formulaText = attributes.GetValue("condition_formula"))
    {
        Math::TIParametrizedFunction<Math::IConstant>* formula =
            Math::CreateParametrizedConstantFromFormula(formulaText);
        if (formula == nullptr)
        {
            Log(0, "Cannot create action trigger, invalid condition formula.");
            result = false;
        }
        else
        {
            condition = CreateConditionObject(formula);
        }
    }

    const bool asynchronous = Skin::GetBoolAttribute(attributes, "async");
    for (const std::string& entry : SplitIdentifierList(eventIds))
    {
        auto* trigger = new CActionTrigger(m_model.GetThreadInvoker(), m_guiCaptureSource);
        m_model.AddPausableConnection(trigger, 1);
        trigger->SetAsynchronous(asynchronous);
        trigger->SetCondition(condition);
        if (scriptAction != nullptr)
            trigger->SetAction(scriptAction);
        else
            AddLinkCommand(new TConnectCommand<CActionTrigger, Obj::IConstAction>(
                *m_lookupDictionary, trigger, &CActionTrigger::SetAction, actionId));
        AddLinkCommand(new TConnectCommand<CActionTrigger, Core::IEventProvider>(
            *m_lookupDictionary, trigger, &CActionTrigger::SetEventSource, entry.c_str()));
    }
    return result;
}

// TIMER -----------------------------------------------------------------------------------------------

bool CSkinModelFactory::BeginTimer(const Core::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        Log(0, "Cannot create timer, id field is empty.");
        return false;
    }
    auto* timer = new CAppEngineTimer(m_model.GetTimerProvider());
    ExposeEnabled(*timer, attributes, nullptr);
    ExposeRefreshTime(*timer, attributes, nullptr);
    timer->SetRepeats(!Skin::IsValueFalse(attributes, "repeats"));
    m_model.AddObject((std::string(id) + ".elapsed").c_str(), &timer->GetElapsedEvent(), m_requiredObjects,
                      0);
    m_model.AddPausableConnection(timer, 1);
    return true;
}

} // namespace Orvel::AppEngine
