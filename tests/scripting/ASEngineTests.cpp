/*
 * Runs small scripts through a CASEngine and checks what comes back: a number, a text, log lines
 * or captured standard output. The fixture supplies the engine and its log, and names declared
 * with Build stay visible to the later RunInt and RunText calls of the same test. RunInt answers
 * INT_MIN for a body that does not compile, which keeps a missing name apart from a script's own
 * -1 or 0. Messages gives the log as "level:text" lines, so tests that compare the whole text
 * clear the log first. The last test does without the fixture because it needs an engine on which
 * Init was never called.
 */
#include "scripting/ASEngine.h"

#include "tests/scripting/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using Orvel::AngelScriptEngine::CASCommand;
using Orvel::AngelScriptEngine::CASEngine;
using Orvel::AngelScriptEngine::IASScript;
using Orvel::CoreUtilities::CMemMessageLog;
using Orvel::Tests::CScriptEngineFixture;

using ASEngineTest = CScriptEngineFixture;

TEST_F(ASEngineTest, OnDemandBindingsRegisterOncePerEngineLife)
{
    // The same text is run before and after the binding is loaded, so only the registered names
    // can change its result: INT_MIN while GL_TRIANGLES is unknown, then 4, the value OpenGL gives
    // it.
    const char* usesOpenGL = "GLenum mode = GL_TRIANGLES; return int(mode);";
    EXPECT_EQ(RunInt(usesOpenGL), INT_MIN) << "no OpenGL names before they are asked for";
    EXPECT_TRUE(engine.LoadNamespace("OpenGL"));
    EXPECT_TRUE(engine.LoadNamespace("OpenGL")) << "a second request answers true without registering again";
    EXPECT_EQ(RunInt(usesOpenGL), 4);
    // Names must match exactly: a different case or a trailing blank is refused, and so is null.
    EXPECT_FALSE(engine.LoadNamespace("opengl"));
    EXPECT_FALSE(engine.LoadNamespace("OpenGL "));
    EXPECT_FALSE(engine.LoadNamespace(nullptr));

    // The same CASEngine object is started a second time, which shows that what was loaded is
    // remembered per Init and not for the lifetime of the object.
    engine.Shutdown();
    ASSERT_TRUE(engine.Init(&log, false, true)) << "the JIT request is accepted without a JIT";
    EXPECT_EQ(RunInt(usesOpenGL), INT_MIN) << "a new engine starts without the binding";
    EXPECT_TRUE(engine.LoadNamespace("OpenGL"));
    EXPECT_EQ(RunInt(usesOpenGL), 4) << "and registers it again on request";
    EXPECT_TRUE(engine.LoadNamespace("Ov::Graphics"));
    EXPECT_TRUE(engine.LoadNamespace("Ov::GUI"));
    // The script answers -1 if button 5 is reported as held, so 12 confirms both the value of
    // kDrawOpAdd and that the mouse call compiles and runs.
    EXPECT_EQ(RunInt("Ov::Graphics::BlendMode m = Ov::Graphics::kDrawOpAdd; "
                     "return Ov::Mouse::IsButtonDown(5) ? -1 : int(m);"),
              12);
}

TEST_F(ASEngineTest, BuiltInsBehaveAsScriptsExpect)
{
    // The cases share this global and run in table order. The one that evaluates "return
    // any(returned);" needs the initial 5, the bytecode run twice then takes it from 5 to 7, and a
    // later one sets it to 40, so moving cases changes the expected numbers.
    Build("int returned = 5;");
    struct SCase
    {
        const char* code;
        // Where a null handle is the expected outcome the script itself turns it into -1, so it
        // cannot be confused with the INT_MIN of a case that failed to compile.
        int expected;
    } cases[] = {
        {"int64 v = -1; any@ a = eval(\"1+2\"); if (a !is null) a.retrieve(v); return int(v);", 3},
        {"int64 v = -1; any@ a = eval(\"1+2;\"); if (a !is null) a.retrieve(v); return int(v);", 3},
        // The blank keeps the semicolon inside the parentheses: no compile.
        {"return eval(\"1+2; \") is null ? -1 : 0;", -1},
        // Code holding "return" (here inside an identifier) is used as it is, so
        // this body has no return statement and does not compile.
        {"return eval(\"returned\") is null ? -1 : 0;", -1},
        {"int64 v = -1; any@ a = eval(\"return any(returned);\"); if (a !is null) a.retrieve(v); return "
         "int(v);",
         5},
        {"bytecode@ b = compile(\"returned += 1;\"); exec(b); exec(b); return returned;", 7},
        {"bytecode@ b = compile(\"int x = 1;\"); return eval(b) is null ? -1 : 0;", -1},
        {"int64 v = -1; bytecode@ b = compileEval(\"2*4\"); any@ a = eval(b); a.retrieve(v); return int(v);",
         8},
        {"return compile(\"int x = ;\") is null ? -1 : 0;", -1},
        {"return exec(\"returned = 40;\") ? returned : -1;", 40},
        {"return exec(\"int[] a; a[3] = 1;\") ? 1 : 0;", 0},
        {"return int(rand(5, 5));", 5},
        {"double r = rand(); return r >= 0 && r <= 1 ? 1 : 0;", 1},
        {"return system(\"exit 3\");", 3},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(RunInt(c.code), c.expected) << c.code << "\n" << Messages();
}

TEST_F(ASEngineTest, SystemRunsTheTextThroughTheShellAndCapturesItsOutput)
{
    // The variable starts with text in it to show that the output replaces the old content instead
    // of being appended to it. The line end written by echo is kept.
    EXPECT_EQ(
        RunText(
            "string text = \"left over\"; int code = system(\"echo hi\", text); return code + \":\" + text;"),
        "0:hi\n")
        << Messages();
    // The shell expands $0 to its own name and sends it to stderr, so this one command checks the
    // captured stream, the interpreter and a non-zero exit code together.
    EXPECT_EQ(
        RunText("string text; int code = system(\"echo $0 >&2; exit 2\", text); return code + \":\" + text;"),
        "2:sh\n")
        << "stderr is captured too, and the interpreter is sh";
}

TEST_F(ASEngineTest, ExceptionsAndCompilerMessagesReachTheLogWithTheirPlace)
{
    log.Clear();
    std::unique_ptr<IASScript> script(
        engine.CompileScript("int a = 1;\nthrow(\"boom\");", &log, "skin.xml", 20));
    ASSERT_NE(script, nullptr) << Messages();
    EXPECT_FALSE(script->Execute(&log));
    EXPECT_EQ(Messages(), "0:Exception: boom in skin.xml(22:1)\n");

    log.Clear();
    EXPECT_EQ(engine.CompileScript("int x = ;", &log, "skin.xml", 9), nullptr);
    ASSERT_GE(log.GetCount(), 1);
    EXPECT_NE(Messages().find("Error: Expected expression value in skin.xml(10:"), std::string::npos)
        << Messages();

    log.Clear();
    EXPECT_EQ(engine.CompileScript("int x = ;", &log, nullptr, 0), nullptr);
    EXPECT_NE(Messages().find("in _LocalScript_(1:"), std::string::npos) << Messages();

    // A nested exec reports on the same context and answers false.
    log.Clear();
    // The result is 0 and not INT_MIN because the exception ends only the inner script; the outer
    // one goes on and takes the false branch.
    EXPECT_EQ(RunInt("return exec(\"throw(\\\"inner\\\");\") ? 1 : 0;"), 0);
    EXPECT_NE(Messages().find("0:Exception: inner in _LocalScript_("), std::string::npos) << Messages();
}

TEST_F(ASEngineTest, PrintGoesToTheLogOrUnchangedToStandardOutput)
{
    log.Clear();
    EXPECT_EQ(RunInt("print(\"a\"); print(\"\"); return 0;"), 0);
    EXPECT_EQ(Messages(), "2:a\n2:\n");

    // With no log set, print writes to standard output. The empty text, which made an entry of its
    // own in the log, adds nothing there.
    engine.SetMessageLog(nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunInt("print(\"x\\ny\"); print(\"\"); print(\"z\"); return 0;"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "x\nyz");
}

TEST_F(ASEngineTest, ResultsCopyOnlyWhenTheTypesAgree)
{
    // The result type is fixed at compile time, and ExecuteWithResult must be given the same type
    // id to copy anything out.
    std::unique_ptr<IASScript> script(
        engine.CompileScriptWithResult("return \"text\";", engine.GetStringTypeId(), &log));
    ASSERT_NE(script, nullptr) << Messages();
    std::string text;
    EXPECT_TRUE(script->ExecuteWithResult(&text, engine.GetStringTypeId(), nullptr));
    EXPECT_EQ(text, "text");
    // 17 is a marker: the refused copy must leave the caller's variable untouched.
    int number = 17;
    EXPECT_FALSE(script->ExecuteWithResult(&number, AngelScript::asTYPEID_INT32, nullptr));
    EXPECT_EQ(number, 17);
    EXPECT_TRUE(script->Execute(nullptr)) << "a plain run ignores the result";

    char* evaluated = nullptr;
    ASSERT_TRUE(engine.EvaluateToString("return \"v\" + 2;", &evaluated, nullptr));
    EXPECT_STREQ(evaluated, "v2");
    delete[] evaluated;
    // The pointer still holds the address just deleted, so the null expected below shows that a
    // failed evaluation overwrites it. An int result is not converted to a string.
    EXPECT_FALSE(engine.EvaluateToString("return 1;", &evaluated, nullptr));
    EXPECT_EQ(evaluated, nullptr);
}

TEST_F(ASEngineTest, CommandsRunTheirScriptWithTheirLog)
{
    Build("int runs = 0;");
    CMemMessageLog commandLog;
    // The script is compiled with the fixture's log, but its print must arrive in commandLog, the
    // log given to the command. Two runs therefore give two entries there.
    CASCommand command(engine.CompileScript("++runs; print(\"ran\");", &log, nullptr, 0), true, &commandLog);
    command.Execute();
    command.Execute();
    EXPECT_EQ(RunInt("return runs;"), 2);
    EXPECT_EQ(commandLog.GetCount(), 2);
    command.Set(nullptr, false);
    command.Execute();
    EXPECT_EQ(RunInt("return runs;"), 2) << "an empty command does nothing";
}

TEST_F(ASEngineTest, DiscardingTheModuleForgetsItsDeclarations)
{
    Build("int kept = 3;");
    EXPECT_EQ(RunInt("return kept;"), 3);
    // The second Build reuses the name with a different value, so reading 4 shows that the old
    // declaration is gone and does not clash with the new one.
    engine.DiscardModule();
    EXPECT_EQ(RunInt("return kept;"), INT_MIN);
    Build("int kept = 4;");
    EXPECT_EQ(RunInt("return kept;"), 4);
}

TEST(ASEngineWithoutInitTest, EveryOperationFailsCleanly)
{
    // Init is deliberately not called. The calls that return something must report false or null,
    // and the two garbage collection calls must simply return.
    CASEngine engine;
    char* out = nullptr;
    EXPECT_FALSE(engine.AddScriptSection("s", "int a;", nullptr, 0));
    EXPECT_FALSE(engine.BuildModule(nullptr));
    EXPECT_EQ(engine.CompileScript("int a;", nullptr, nullptr, 0), nullptr);
    EXPECT_FALSE(engine.EvaluateToString("return \"a\";", &out, nullptr));
    EXPECT_FALSE(engine.LoadNamespace("OpenGL"));
    engine.CollectGarbage();
    engine.CollectGarbageStep();
}

} // namespace
