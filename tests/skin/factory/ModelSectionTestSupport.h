#pragma once

// Helpers of the skin model factory tests: a parser that understands a few
// test elements the way the element handlers of a model section use the
// factory (collect identifiers in the pre-parse pass, create objects and
// queue bindings in the parse pass), a script engine that writes down what
// the build asks of it, and small action factories.

#include <memory>
#include <string>
#include <vector>

#include "core/DynamicObject.h"
#include "core/MessageLog.h"
#include "core/NamedAttributes.h"
#include "core/Ownership.h"
#include "core/RefreshTime.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/description/ParamInfo.h"
#include "serialization/AppObjectsDictionary.h"
#include "skin/SkinAttributes.h"
#include "skin/SkinParser.h"
#include "skin/factory/ConnectCommands.h"
#include "skin/factory/CustomActions.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/model/AppScriptEngine.h"
#include "skin/model/SkinModel.h"
#include "skin/model/SkinModelSubObjects.h"
#include "tests/skin/SkinTestSupport.h"

namespace Orvel::AppEngine::Testing
{

// Receives the parameter that a binding names.
struct CFollower
{
    void Follow(DataModel::Objects::ICaptureParam* source) { followed = source; }
    DataModel::Objects::ICaptureParam* followed = nullptr;
};

// A command of the post-build or pre-link list that writes down its run.
class CRecordedCommand : public virtual Core::TIReturnCommand<bool>
{
public:
    CRecordedCommand(std::vector<std::string>& trace, std::string name, bool result)
        : m_trace(trace), m_name(std::move(name)), m_result(result)
    {
    }
    bool Execute() override
    {
        m_trace.push_back(m_name);
        return m_result;
    }

private:
    std::vector<std::string>& m_trace;
    const std::string m_name;
    const bool m_result;
};

// Test elements, each handled in both passes (the pre-parse table is the one
// that switches unknown-tag reports off):
//   TEST_PARAM id= [value=] [persistent=true]   a parameter 0..10
//   TEST_STRING id=                             a string
//   TEST_BIND source=                           binds a new follower to a parameter
//   TEST_USES ids=                              names identifiers ("a;b")
//   TEST_POST name= [fail=true]                 a post-build command
//   TEST_ECHO ...                               writes down its attributes
class CModelSectionParser : public Skin::CSkinParser
{
public:
    explicit CModelSectionParser(Core::IMessageLog* log) : Skin::CSkinParser(log) {}

    bool CallBeginHandler(const char* name, const Core::IConstNamedAttributes& attributes,
                          bool& handled) override
    {
        const std::string element(name);
        if (factory == nullptr || element.rfind("TEST_", 0) != 0)
            return Skin::CSkinParser::CallBeginHandler(name, attributes, handled);
        handled = true;
        const bool preParse = !reportUnknownElements;
        if (element == "TEST_ECHO")
            echoes.push_back(Skin::Testing::DescribeElement(name, attributes));
        else if (preParse)
            PreParse(element, attributes);
        else
            Parse(element, attributes);
        return true;
    }

    CSkinModelFactory* factory = nullptr;
    std::vector<std::unique_ptr<CFollower>> followers;
    std::vector<std::string> echoes;
    std::vector<std::string> trace;

private:
    void PreParse(const std::string& element, const Core::IConstNamedAttributes& attributes)
    {
        if (element == "TEST_PARAM" || element == "TEST_STRING")
            factory->AddIdentifiers(attributes.GetValue("id"));
        else if (element == "TEST_BIND")
            factory->AddIdentifiers(attributes.GetValue("source"));
        else if (element == "TEST_USES")
            factory->AddIdentifiers(attributes.GetValue("ids"));
    }

    void Parse(const std::string& element, const Core::IConstNamedAttributes& attributes)
    {
        ISkinModel& model = factory->GetModel();
        const char* id = attributes.GetValue("id");
        if (element == "TEST_PARAM" && factory->IsRequired(id))
        {
            auto* param = new DataModel::Objects::CCaptureParam();
            param->GetWritableInfo().CopyFrom(DataModel::Objects::CParamInfo(2, 0.0, 10.0, 0.0, id));
            param->SetValue(Skin::GetDoubleValue(attributes, "value", 0.0));
            model.AddObject(id, param, &factory->GetRequiredObjects(), 1);
            if (Skin::GetBoolAttribute(attributes, "persistent"))
                factory->AddPersistentIdentifier(id);
        }
        else if (element == "TEST_STRING" && factory->IsRequired(id))
        {
            model.AddObject(id, new DataModel::Objects::CCaptureString(nullptr),
                            &factory->GetRequiredObjects(), 1);
        }
        else if (element == "TEST_BIND")
        {
            followers.push_back(std::make_unique<CFollower>());
            factory->AddLinkCommand(new TConnectByRefCommand<CFollower, DataModel::Objects::ICaptureParam>(
                factory->GetLookupDictionary(), followers.back().get(), &CFollower::Follow,
                attributes.GetValue("source")));
        }
        else if (element == "TEST_POST")
        {
            factory->AddPostBuildCommand(new CRecordedCommand(trace, attributes.GetValue("name"),
                                                              !Skin::GetBoolAttribute(attributes, "fail")));
        }
    }
};

// Writes down what the build asks of it: "precompile a;b", "model a;b",
// "compile"; each answers `result`.
class CRecordingScriptEngines : public virtual IAppScriptEngineFactory
{
public:
    class CEngine : public virtual IAppScriptEngine
    {
    public:
        explicit CEngine(CRecordingScriptEngines& owner) : m_owner(owner) {}
        void Disconnect() override {}
        bool PreCompile(const Runtime::IConstAppObjectsDictionary& objects, Core::IMessageLog*) override
        {
            m_owner.calls.push_back("precompile " + Names(objects));
            return m_owner.result;
        }
        bool BuildScriptModel(const Runtime::IConstAppObjectsDictionary& objects) override
        {
            m_owner.calls.push_back("model " + Names(objects));
            return m_owner.result;
        }
        bool CompileScripts(Core::IMessageLog*) override
        {
            m_owner.calls.push_back("compile");
            return m_owner.result;
        }

    private:
        static std::string Names(const Runtime::IConstDynamicObjectsDictionary& objects)
        {
            std::string text;
            const std::unique_ptr<Core::IConstValueIterator<const char*>> names(
                objects.CreateNamesIterator());
            for (names->First(); !names->IsEnd(); names->Next())
                text += (text.empty() ? "" : ";") + std::string(names->GetCurrent());
            return text;
        }

        CRecordingScriptEngines& m_owner;
    };

    IAppScriptEngine* CreateScriptEngine(bool jit, bool garbageCollection) override
    {
        options = std::to_string(jit) + std::to_string(garbageCollection);
        return new CEngine(*this);
    }

    std::vector<std::string> calls;
    std::string options;
    bool result = true;
};

// Action factories that count their live instances and keep the log they are given.
class CCountedActionFactory : public CBaseCustomActionFactory
{
public:
    explicit CCountedActionFactory(int& alive) : m_alive(alive) { ++m_alive; }
    ~CCountedActionFactory() override { --m_alive; }
    ICustomActionFactory* Clone() const override { return new CCountedActionFactory(m_alive); }
    ICustomAction* CreateAction(const Core::IConstNamedAttributes&) override { return nullptr; }
    Core::IMessageLog* GetLog() const { return GetMessageLog(); }

private:
    int& m_alive;
};

// The errors and warnings (levels 0 and 1) in the log, one line each.
inline std::vector<std::string> ProblemLines(const CoreUtilities::CMemMessageLog& log)
{
    std::vector<std::string> lines;
    for (const std::string& line : Skin::Testing::Messages(log))
        if (line.rfind("0:", 0) == 0 || line.rfind("1:", 0) == 0)
            lines.push_back(line);
    return lines;
}

// One model section read from a file of its own by the test parser, with the log
// that the parser, the model and the factory report to.
struct CModelSectionHost
{
    explicit CModelSectionHost(System::ITimerProvider* timers = nullptr,
                               System::IThreadInvoker* invoker = nullptr)
        : model(timers, invoker, nullptr, &log)
    {
        parser.factory = &factory;
    }
    CModelSectionHost(const CModelSectionHost&) = delete;
    CModelSectionHost& operator=(const CModelSectionHost&) = delete;

    // Parses <MODEL id='m'>body</MODEL>, with a pre-parse pass when asked.
    bool Load(const std::string& body, bool withPreParse = false)
    {
        const std::string path = folder.Write("model.xml", "<MODEL id='m'>" + body + "</MODEL>");
        return factory.Parse(path.c_str(), withPreParse);
    }
    // Pre-parsed after a TEST_USES of `uses`: only what it and the elements name is made.
    bool LoadUsing(const std::string& uses, const std::string& body)
    {
        return Load("<TEST_USES ids='" + uses + "'/>" + body, true);
    }
    template <class T>
    T* Get(const std::string& id)
    {
        return Runtime::GetInterfaceAs<T>(model.GetObjects()->GetObject(id.c_str()));
    }
    std::vector<std::string> Problems() const { return ProblemLines(log); }

    CoreUtilities::CMemMessageLog log;
    CModelSectionParser parser{&log};
    CSkinModel model;
    CSkinModelFactory factory{&log, parser, model, nullptr};
    Skin::Testing::CScratchFolder folder;
};

// Counts the firings of an event while connected.
class CEventCounter : public virtual Core::ICommand
{
public:
    explicit CEventCounter(Core::IEventProvider& event) : m_event(event) { m_event.Connect(this); }
    ~CEventCounter() override { m_event.Disconnect(this); }
    void Execute() override { ++count; }
    int count = 0;

private:
    Core::IEventProvider& m_event;
};

// An object of the host with a refresh period, as timer-polled proxies have.
class CRefreshed : public virtual System::IRefreshTime
{
public:
    explicit CRefreshed(int period) : m_period(period) {}
    void SetRefreshTime(int periodMs) override { m_period = periodMs; }
    int GetRefreshTime() const override { return m_period; }

private:
    int m_period;
};

// Registers the object in the model's dictionary as an object with a refresh facet.
inline void AddRefreshedObject(ISkinModel& model, const char* id, CRefreshed& object)
{
    auto* dynamic = new Runtime::CDynamicObject();
    dynamic->AddTypedInterface<System::IRefreshTime>(&object, false);
    model.GetObjects()->AddObject(id, dynamic, 1);
}

} // namespace Orvel::AppEngine::Testing
