#pragma once

// A skin model with a real application script engine over its objects, and
// helpers that run snippets against the model's script objects.

#include "core/objects/DynamicObject.h"
#include "datamodel/persistence/DynamicObjectBuilder.h"
#include "core/objects/MessageLog.h"
#include "datamodel/capture/base/CollectionInterfaces.h"
#include "serialization/AppObjectsDictionary.h"
#include "scripting/AppScriptEngine.h"
#include "scripting/ScriptProxies.h"

#include <angelscript.h>
#include <angelscript/scripthandle.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Orvel::Tests
{

// A collection whose two events the test fires by hand; it has no items.
class CHandFiredCollection : public virtual AppEngine::IConstCollection
{
public:
    int GetCount() const override { return count; }
    Core::TIArgEventProvider<int>& GetCountChangedEvent() const override { return countChanged; }
    Core::IEventProvider& GetItemsChangedEvent() const override { return itemsChanged; }
    AppEngine::ICollectionItem* GetItem(int) const override { return nullptr; }
    bool Prepare() override { return true; }
    void Disconnect() override {}

    // Count event, then items event, as a real collection resizes.
    void Resize(int newCount)
    {
        countChanged.Notify(newCount);
        count = newCount;
        itemsChanged.Notify();
    }

    int count = 0;
    mutable Core::TArgEventProvider<int> countChanged;
    mutable Core::CEventProvider itemsChanged;
};

class CAppScriptFixture : public ::testing::Test
{
protected:
    // Adds an object published by `builder` (or a Make... function); the
    // dictionary owns it, and it owns the model object.
    void Put(const char* id, Runtime::IDynamicObject* published)
    {
        EXPECT_TRUE(objects.AddObject(id, published, 1)) << id;
    }

    void SetUp() override
    {
        engine = std::make_unique<AppEngineAngelScript::CASAppScriptEngine>(&log);
        ASSERT_TRUE(engine->Init(nullptr));
    }

    void TearDown() override { engine.reset(); }

    // The three script stages over the model's objects, with an optional module.
    void Build(const std::string& module = "")
    {
        ASSERT_TRUE(engine->PreCompile(objects, &log));
        ASSERT_TRUE(engine->BuildScriptModel(objects));
        if (!module.empty())
        {
            ASSERT_TRUE(engine->LoadScriptText("module", module.c_str(), &log, 0));
        }
        ASSERT_TRUE(engine->CompileScripts(&log)) << Messages();
    }

    // Runs a snippet returning a string on the engine's context; "<failed>"
    // when it did not finish.
    std::string Run(const std::string& code)
    {
        AngelScriptEngine::CASEngine& script = engine->GetScriptEngine();
        std::string result;
        if (script.ExecuteString(code.c_str(), &result, script.GetStringTypeId(), script.GetModule(),
                                 script.GetContext()) != 0)
            return "<failed>";
        return result;
    }

    // Runs a statement and answers the text of the exception it raised ("" for none).
    std::string Raised(const std::string& statement)
    {
        return Run("string r; try { " + statement + "; } catch { r = getExceptionInfo(); } return r;");
    }

    // True when the snippet compiles against the module (nothing is run).
    bool Compiles(const std::string& code)
    {
        std::unique_ptr<AngelScriptEngine::IASScript> script(
            engine->GetScriptEngine().CompileScript(code.c_str(), &log, "probe", 0));
        return script != nullptr;
    }

    // The script object's address behind an identifier (null when it does not resolve).
    void* Address(const std::string& id)
    {
        AngelScript::CScriptHandle handle = engine->GetObjectById(id);
        return handle.GetRef();
    }

    std::string Messages() const
    {
        std::string all;
        for (int i = 0; i < log.GetCount(); ++i)
            all += std::to_string(log.GetLevel(i)) + ":" + log.GetText(i) + "\n";
        return all;
    }

    CoreUtilities::CMemMessageLog log;
    DataModel::CDynamicObjectBuilder builder;
    Runtime::CAppObjectsDictionary objects;
    std::unique_ptr<AppEngineAngelScript::CASAppScriptEngine> engine;
};

} // namespace Orvel::Tests
