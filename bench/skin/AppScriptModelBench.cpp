// The skin model's script engine:
// - a MODEL section of 2000 objects (1000 parameters, each with a ".trim"
//   member) and 200 inline script commands parsed and built through the three
//   script stages, at 1x and 2x (aim: 1x under 150 ms on two cores, 2x at most
//   2.2 times 1x), beside the same objects built without scripts and without
//   an engine, and beside the add-on's stock CScriptBuilder compiling the same
//   200 snippets as functions of one module;
// - a parameter proxy's "p += 1" in a script loop (aim: at least 5 million a
//   second), beside a plain registered global double in the same engine and
//   the C++ SetValue of the same parameter.

#include <benchmark/benchmark.h>

#include <angelscript.h>
#include <angelscript/scriptbuilder.h>

#include <memory>
#include <string>
#include <vector>

#include "core/objects/MessageLog.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/persistence/DynamicObjectBuilder.h"
#include "scripting/AppScriptEngine.h"
#include "serialization/AppObjectsDictionary.h"
#include "skin/SkinParser.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/model/SkinModel.h"

#include "bench/common/BenchSkinModel.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;

std::string Snippet(int i, int params)
{
    const std::string a = "k" + std::to_string(i % params);
    const std::string b = "k" + std::to_string((i * 7 + 1) % params);
    return a + " = " + b + " + " + b + ".trim * 0.5; " + a + ".trim += 1;";
}

std::string GenerateScriptedSection(int scale, bool scripts)
{
    const int params = 1000 * scale;
    std::string text = "<MODEL id='bench'>";
    std::string visible;
    for (int i = 0; i < params; ++i)
    {
        const std::string id = "k" + std::to_string(i);
        text += "<PARAM id='" + id + "' max='100'/><PARAM id='" + id + ".trim' max='10'/>";
        visible += id + ";" + id + ".trim;";
    }
    if (scripts)
    {
        text += "<SCRIPT requires='" + visible + "' script='int calls = 0;'/>";
        for (int i = 0; i < 200 * scale; ++i)
            text += "<ACTION id='a" + std::to_string(i) + "' type='Script' script='" + Snippet(i, params) + "'/>";
    }
    return text + "</MODEL>";
}

void Build(benchmark::State& state, bool scripts)
{
    const int scale = static_cast<int>(state.range(0));
    AppEngineAngelScript::CASAppScriptEngineFactory engines;
    Bench::TimeSkinModelBuilds(state, "orvel-script-model-bench-" + std::to_string(scale) + ".xml",
                               GenerateScriptedSection(scale, scripts), scripts ? &engines : nullptr);
}

void BuildWithScripts(benchmark::State& state)
{
    Build(state, true);
}

void BuildWithoutEngine(benchmark::State& state)
{
    Build(state, false);
}

// The three script stages alone over the same objects (2000 at 1x) and the
// same 200 commands: classes, script objects, module and commands.
void ScriptStages(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    const int params = 1000 * scale;
    Runtime::CAppObjectsDictionary objects;
    const DataModel::CDynamicObjectBuilder builder;
    for (int i = 0; i < params; ++i)
    {
        const std::string id = "k" + std::to_string(i);
        objects.AddObject(id.c_str(), builder.CreateParamDynamicObject(new DataModel::Objects::CCaptureParam, true),
                          1);
        objects.AddObject((id + ".trim").c_str(),
                          builder.CreateParamDynamicObject(new DataModel::Objects::CCaptureParam, true), 1);
    }
    AppEngineAngelScript::CASAppScriptEngineFactory engines;
    for (auto _ : state)
    {
        std::unique_ptr<IAppScriptEngine> engine(engines.CreateScriptEngine(true, true));
        auto* loader = dynamic_cast<IScriptLoader*>(engine.get());
        std::vector<std::unique_ptr<Core::ICommand>> commands;
        for (int i = 0; i < 200 * scale; ++i)
            commands.emplace_back(loader->CompileCommand(Snippet(i, params).c_str(), nullptr, "bench.xml", i));
        const bool built = engine->PreCompile(objects, nullptr) && engine->BuildScriptModel(objects) &&
                           engine->CompileScripts(nullptr);
        if (!built)
            state.SkipWithError("the script stages failed");
        state.PauseTiming();
        commands.clear();
        engine.reset();
        state.ResumeTiming();
    }
}

// What every build with scripts pays first: a new engine with the model types.
void CreateEngine(benchmark::State& state)
{
    AppEngineAngelScript::CASAppScriptEngineFactory engines;
    for (auto _ : state)
        std::unique_ptr<IAppScriptEngine>(engines.CreateScriptEngine(true, true));
}

// The same snippets as functions of one module, over plain script globals.
void StockBuilderCompile(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    const int params = 1000 * scale;
    std::string code;
    for (int i = 0; i < params; ++i)
        code += "double k" + std::to_string(i) + "; double k" + std::to_string(i) + "_trim;\n";
    for (int i = 0; i < 200 * scale; ++i)
    {
        std::string body = Snippet(i, params);
        for (std::size_t at = body.find(".trim"); at != std::string::npos; at = body.find(".trim"))
            body.replace(at, 5, "_trim");
        code += "void f" + std::to_string(i) + "() { " + body + " }\n";
    }
    for (auto _ : state)
    {
        AngelScript::asIScriptEngine* engine = AngelScript::asCreateScriptEngine(ANGELSCRIPT_VERSION);
        AngelScript::CScriptBuilder builder;
        builder.StartNewModule(engine, "stock");
        builder.AddSectionFromMemory("snippets", code.c_str());
        if (builder.BuildModule() < 0)
            state.SkipWithError("the stock module did not build");
        engine->ShutDownAndRelease();
    }
}

// A loop of 1e6 increments of a model parameter through its proxy, of a plain
// registered double, and of the parameter from C++.
class CIncrements
{
public:
    CIncrements()
    {
        param = new DataModel::Objects::CCaptureParam;
        param->SetClipValue(false);
        objects.AddObject("p", DataModel::CDynamicObjectBuilder().CreateParamDynamicObject(param, true), 1);
        engine.Init(nullptr);
        engine.GetEngine()->RegisterGlobalProperty("double plain", &plain);
        engine.PreCompile(objects, nullptr);
        engine.BuildScriptModel(objects);
        engine.LoadScriptText("loops",
                              "void proxyLoop() { for (int i = 0; i < 1000000; ++i) p += 1; }\n"
                              "void plainLoop() { for (int i = 0; i < 1000000; ++i) plain += 1; }\n",
                              nullptr, 0);
        engine.CompileScripts(nullptr);
    }

    bool Run(const char* function)
    {
        AngelScript::asIScriptContext* context = engine.GetScriptEngine().GetContext();
        AngelScript::asIScriptFunction* loop = engine.GetScriptEngine().GetModule()->GetFunctionByName(function);
        return loop != nullptr && context->Prepare(loop) >= 0 &&
               context->Execute() == AngelScript::asEXECUTION_FINISHED;
    }

    Runtime::CAppObjectsDictionary objects;
    DataModel::Objects::CCaptureParam* param = nullptr;
    double plain = 0.0;
    AppEngineAngelScript::CASAppScriptEngine engine;
};

void ProxyIncrement(benchmark::State& state)
{
    CIncrements increments;
    for (auto _ : state)
    {
        if (!increments.Run("proxyLoop"))
            state.SkipWithError("the proxy loop did not run");
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}

void PlainGlobalIncrement(benchmark::State& state)
{
    CIncrements increments;
    for (auto _ : state)
    {
        if (!increments.Run("plainLoop"))
            state.SkipWithError("the plain loop did not run");
    }
    benchmark::DoNotOptimize(increments.plain);
    state.SetItemsProcessed(state.iterations() * 1000000);
}

void CppSetValueIncrement(benchmark::State& state)
{
    CIncrements increments;
    DataModel::Objects::ICaptureParam& param = *increments.param;
    for (auto _ : state)
    {
        for (int i = 0; i < 1000000; ++i)
            param.SetValue(param.GetValue() + 1);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}

} // namespace

BENCHMARK(ScriptStages)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildWithScripts)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildWithoutEngine)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(CreateEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(StockBuilderCompile)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(ProxyIncrement)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainGlobalIncrement)->Unit(benchmark::kMillisecond);
BENCHMARK(CppSetValueIncrement)->Unit(benchmark::kMillisecond);
