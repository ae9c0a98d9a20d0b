// The script built-ins called from a script loop, registered in the generic
// calling convention beside the native one (aim: the generic form within 1.5
// times the native per call). Each benchmark runs one compiled loop of
// kCalls calls of a single built-in; the reported time is per call.
//
// system and print run through the shell and the message log, whose cost
// drowns the call itself: they are measured like the others, with print going
// to a memory log that is cleared between loops.

#include <benchmark/benchmark.h>

#include "core/objects/MessageLog.h"
#include "scripting/ASEngine.h"

#include <memory>
#include <string>

namespace
{

using Orvel::AngelScriptEngine::CASEngine;
using Orvel::AngelScriptEngine::EBuiltInConvention;
using Orvel::AngelScriptEngine::IASScript;

constexpr int kCalls = 1000;

struct SBuiltInLoop
{
    const char* name;
    const char* body;
    int calls;
};

// Per loop: one statement calling the built-in `calls` times.
const SBuiltInLoop kLoops[] = {
    {"print", "for (int i = 0; i < 1000; ++i) print(\"x\");", kCalls},
    {"rand", "double s = 0; for (int i = 0; i < 1000; ++i) s += rand(0, 1);", kCalls},
    {"system", "int s = 0; for (int i = 0; i < 4; ++i) s += system(\"\");", 4},
    {"systemOutput", "string o; int s = 0; for (int i = 0; i < 4; ++i) s += system(\"echo\", o);", 4},
    {"exec", "for (int i = 0; i < 1000; ++i) exec(code);", kCalls},
    {"execBytecode", "for (int i = 0; i < 1000; ++i) exec(compiled);", kCalls},
    {"compile", "for (int i = 0; i < 1000; ++i) compile(code);", kCalls},
    {"compileEval", "for (int i = 0; i < 1000; ++i) compileEval(expression);", kCalls},
    {"eval", "for (int i = 0; i < 1000; ++i) eval(expression);", kCalls},
    {"evalBytecode", "for (int i = 0; i < 1000; ++i) eval(compiledEval);", kCalls},
};

constexpr const char* kModule = R"(
    int counter = 0;
    string code = "counter += 1;";
    string expression = "counter + 1";
    bytecode@ compiled = compile(code);
    bytecode@ compiledEval = compileEval(expression);
)";

void BM_BuiltIn(benchmark::State& state, const SBuiltInLoop& loop, EBuiltInConvention convention)
{
    Orvel::CoreUtilities::CMemMessageLog log;
    CASEngine engine;
    engine.SetBuiltInConvention(convention);
    if (!engine.Init(&log, true, true) || !engine.AddScriptSection("bench", kModule, &log, 0) ||
        !engine.BuildModule(&log))
    {
        state.SkipWithError("the engine did not start");
        return;
    }
    engine.SetMessageLog(&log);
    std::unique_ptr<IASScript> script(engine.CompileScript(loop.body, &log, "loop", 0));
    if (script == nullptr)
    {
        state.SkipWithError("the loop did not compile");
        return;
    }
    for (auto _ : state)
    {
        if (!script->Execute(nullptr))
            state.SkipWithError("the loop failed");
        state.PauseTiming();
        log.Clear();
        engine.CollectGarbage();
        state.ResumeTiming();
    }
    // items_per_second counts calls: ns per call = 1e9 / items_per_second.
    state.SetItemsProcessed(state.iterations() * loop.calls);
}

const bool kRegistered = []
{
    for (const SBuiltInLoop& loop : kLoops)
    {
        benchmark::RegisterBenchmark((std::string("BM_BuiltIn/") + loop.name + "/native").c_str(), BM_BuiltIn, loop,
                                     EBuiltInConvention::Native)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("BM_BuiltIn/") + loop.name + "/generic").c_str(), BM_BuiltIn,
                                     loop, EBuiltInConvention::Generic)
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

} // namespace
