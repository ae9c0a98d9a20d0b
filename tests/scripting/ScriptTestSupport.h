#pragma once

// An initialised engine with a memory log, and helpers that run a snippet and
// hand back its int or string result.

#include "core/objects/MessageLog.h"
#include "scripting/ASEngine.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace Orvel::Tests
{

// TTestBase is ::testing::Test, or a TestWithParam for suites run once per parameter.
template <typename TTestBase>
class TScriptEngineFixture : public TTestBase
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.Init(&log, true, true));
        engine.SetMessageLog(&log);
    }

    // Adds and builds a module of global declarations.
    void Build(const std::string& code)
    {
        ASSERT_TRUE(engine.AddScriptSection("module", code.c_str(), &log, 0));
        ASSERT_TRUE(engine.BuildModule(&log)) << Messages();
    }

    // Runs a snippet returning int on the engine's context; INT_MIN when it did not finish.
    int RunInt(const std::string& code)
    {
        int result = INT_MIN;
        if (engine.ExecuteString(code.c_str(), &result, AngelScript::asTYPEID_INT32, engine.GetModule(),
                                 engine.GetContext()) != 0)
            return INT_MIN;
        return result;
    }

    // Runs a snippet returning string; "<failed>" when it did not finish.
    std::string RunText(const std::string& code)
    {
        std::string result;
        if (engine.ExecuteString(code.c_str(), &result, engine.GetStringTypeId(), engine.GetModule(),
                                 engine.GetContext()) != 0)
            return "<failed>";
        return result;
    }

    std::string Messages() const
    {
        std::string all;
        for (int i = 0; i < log.GetCount(); ++i)
            all += std::to_string(log.GetLevel(i)) + ":" + log.GetText(i) + "\n";
        return all;
    }

    CoreUtilities::CMemMessageLog log;
    AngelScriptEngine::CASEngine engine;
};

using CScriptEngineFixture = TScriptEngineFixture<::testing::Test>;

} // namespace Orvel::Tests
