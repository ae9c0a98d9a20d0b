#include "core/objects/MessageLog.h"
#include "scripting/ASEngine.h"
#include "tests/scripting/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <angelscript/scriptany.h>

#include <string>

namespace
{

using Orvel::AngelScriptEngine::CASEngine;
using Orvel::AngelScriptEngine::EBuiltInConvention;
using Orvel::CoreUtilities::CMemMessageLog;
using Orvel::Tests::TScriptEngineFixture;

// Every script case runs once with the built-ins registered natively and once
// in the generic convention; the expected results are the same for both.
class BuiltInConventionTest : public TScriptEngineFixture<::testing::TestWithParam<EBuiltInConvention>>
{
protected:
    void SetUp() override
    {
        // The convention must be chosen before the engine registers its built-ins.
        engine.SetBuiltInConvention(GetParam());
        TScriptEngineFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(engine.BuiltInsAreGeneric(), GetParam() == EBuiltInConvention::Generic);
        Build("int returned = 5; int counter = 0;");
    }
};

TEST_P(BuiltInConventionTest, ScriptsSeeTheSameResultsInBothConventions)
{
    struct SCase
    {
        const char* code;
        int expected;
    } cases[] = {
        {"return int(rand(5, 5));", 5},
        {"for (int i = 0; i < 200; ++i) { double r = rand(1, 0); if (r < 0 || r > 1) return 0; } return 1;", 1},
        {"for (int i = 0; i < 200; ++i) { double r = rand(); if (r < 0 || r > 1) return 0; } return 1;", 1},
        {"for (int i = 0; i < 200; ++i) { double r = rand(-3, -2); if (r < -3 || r > -2) return 0; } return 1;",
         1},
        {"return system(\"\");", 0},
        {"return system(\"exit 3\");", 3},
        {"return system(\"/nonexistent/command-that-is-not-there 2>/dev/null\");", 127},
        {"string got = \"old\"; int code = system(\"printf ab; exit 4\", got); return got == \"ab\" ? code : -1;",
         4},
        {"return exec(\"returned = 40;\") ? returned : -1;", 40},
        {"return exec(\"int[] a; a[3] = 1;\") ? 1 : 0;", 0},
        {"return exec(\"int x = ;\") ? 1 : 0;", 0},
        // One bytecode run twice by exec and evaluated twice: the same script
        // each time, and its count balanced (ASan sees a leak or a double free).
        {"counter = 0; bytecode@ b = compile(\"counter += 1;\"); bool a = exec(b); bool c = exec(b); "
         "return a && c ? counter : -1;",
         2},
        {"counter = 5; bytecode@ b = compileEval(\"counter * 2\"); int64 v = 0; int64 w = 0; any@ x = eval(b); any@ y = eval(b); "
         "x.retrieve(v); y.retrieve(w); return int(v + w);",
         20},
        {"bytecode@ b = compile(\"returned = 1;\"); bytecode@ c = b; @b = null; return exec(c) ? returned : -1;",
         1},
        // A bytecode whose script returns no "any@" evaluates to null.
        {"bytecode@ b = compile(\"int x = 1;\"); return eval(b) is null ? -1 : 0;", -1},
        {"return compile(\"int x = ;\") is null && compileEval(\"1 +\") is null ? -1 : 0;", -1},
        {"int64 v = -1; any@ a = eval(\"1+2\"); if (a !is null) a.retrieve(v); return int(v);", 3},
        {"return eval(\"1+\") is null ? -1 : 0;", -1},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(RunInt(c.code), c.expected) << c.code << "\n" << Messages();
}

TEST_P(BuiltInConventionTest, PrintGoesToTheLogAtLevelTwoOrToStandardOutput)
{
    log.Clear();
    EXPECT_EQ(RunInt("print(\"a b\"); print(\"\"); return 0;"), 0);
    EXPECT_EQ(Messages(), "2:a b\n2:\n") << "an empty text is an empty information message";

    engine.SetMessageLog(nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunInt("print(\"x%sy\\n\"); print(\"\"); print(\"z\"); return 0;"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "x%sy\nz") << "no line end added, no format applied";
}

TEST_P(BuiltInConventionTest, CompiledScriptsOutliveTheScriptThatMadeThem)
{
    // The handle travels out as any: the reference the built-in created is the
    // one the script holds, released once when the any lets go of it.
    EXPECT_EQ(RunText("bytecode@ b = compile(\"counter = 9;\"); any keep; keep.store(@b); @b = null; "
                      "bytecode@ c; keep.retrieve(@c); return exec(c) ? \"\" + counter : \"no\";"),
              "9")
        << Messages();
}

INSTANTIATE_TEST_SUITE_P(Conventions, BuiltInConventionTest,
                         ::testing::Values(EBuiltInConvention::Native, EBuiltInConvention::Generic),
                         [](const ::testing::TestParamInfo<EBuiltInConvention>& info)
                         { return info.param == EBuiltInConvention::Native ? "Native" : "Generic"; });

TEST(BuiltInConventionChoiceTest, AutomaticFollowsTheLibraryOptions)
{
    CMemMessageLog log;
    CASEngine engine;
    ASSERT_TRUE(engine.Init(&log, true, true));
    EXPECT_EQ(engine.BuiltInsAreGeneric(), CASEngine::LibraryNeedsGenericConvention());
    // Debian's library calls natively on x86-64.
    EXPECT_FALSE(CASEngine::LibraryNeedsGenericConvention()) << AngelScript::asGetLibraryOptions();

    // A forced choice holds for each later engine until changed.
    engine.SetBuiltInConvention(EBuiltInConvention::Generic);
    ASSERT_TRUE(engine.Init(&log, true, true));
    EXPECT_TRUE(engine.BuiltInsAreGeneric());
    engine.SetBuiltInConvention(EBuiltInConvention::Native);
    ASSERT_TRUE(engine.Init(&log, true, true));
    EXPECT_FALSE(engine.BuiltInsAreGeneric());
}

} // namespace
