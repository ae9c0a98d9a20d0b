// The script engine's costs beside the stock AngelScript set-up:
// - a snippet's call through IASScript::Execute beside the same function
//   prepared and run on a raw context of a module built by the add-on's stock
//   CScriptBuilder (aim: at most 1.3 times);
// - a loop of 1e6 double operations in our module beside the stock builder's
//   module (aim: at most 1.05 times) and plain C++ (reported);
// - a render script of 1000 path segments and 50 texts on an 800 x 600 bitmap
//   beside the same calls made from C++ on IDrawSurface (aim: at most 3
//   times, and under 8 ms a frame).

#include <benchmark/benchmark.h>

#include <angelscript.h>
#include <angelscript/scriptbuilder.h>
#include <angelscript/scriptmath.h>
#include <angelscript/scriptstdstring.h>

#include <memory>
#include <string>

#include "graphics/surface/Bitmap.h"
#include "graphics/drawing/CurrentDrawSurface.h"
#include "graphics/drawing/DrawInterfaces.h"
#include "scripting/ASEngine.h"

namespace
{

using Orvel::AngelScriptEngine::CASEngine;
using Orvel::AngelScriptEngine::IASScript;

// Both set-ups compile this same text, so a difference in time comes from the engine and the way
// of calling. In Loop x runs through 1, 1.5, 1.75 and closes on 2, so it stays an ordinary finite
// number however many rounds there are.
constexpr const char* kModule = R"(
    int counter = 0;
    void Snippet() { counter += 1; }
    double Loop()
    {
        double x = 0;
        for (int i = 0; i < 1000000; ++i)
            x = x * 0.5 + 1.0;
        return x;
    }
)";

// BM_RenderCpp repeats these steps call for call, so a change here needs the same change there.
// The remainders keep the drawing on the 800 x 600 bitmap: segment 20 ends at (20, 740 % 600 =
// 140), and the last label, number 49, starts at (784, 559).
constexpr const char* kRenderModule = R"(
    void Render()
    {
        Ov::Graphics::Context@ c = Ov::Graphics::GetCurrentContext();
        Ov::Graphics::DrawPath@ path = c.path;
        c.source.SetRGB(0.2, 0.6, 0.9);
        c.settings.lineWidth = 1.5;
        path.MoveTo(0, 0);
        for (int i = 0; i < 1000; ++i)
            path.LineTo(i % 800, (i * 37) % 600);
        c.StrokePath();
        path.Clear();
        c.font.SelectFontFace("DejaVu Sans");
        c.font.SetFontSize(12);
        for (int i = 0; i < 50; ++i)
        {
            path.MoveTo((i * 16) % 800, 20 + (i * 11) % 560);
            c.WriteText("Label " + i);
        }
    }
)";

// The stock set-up: an engine with the string and math add-ons and a module
// built by CScriptBuilder.
class CStockScriptSetup
{
public:
    CStockScriptSetup()
    {
        m_engine = AngelScript::asCreateScriptEngine();
        AngelScript::RegisterStdString(m_engine);
        AngelScript::RegisterScriptMath(m_engine);
        // The builder can go at the end of the constructor because the engine owns the module,
        // which stays valid until the engine is shut down.
        AngelScript::CScriptBuilder builder;
        builder.StartNewModule(m_engine, "stock");
        builder.AddSectionFromMemory("stock", kModule);
        builder.BuildModule();
        m_module = builder.GetModule();
        m_context = m_engine->CreateContext();
    }
    ~CStockScriptSetup()
    {
        // The context and the snippet hold references into the engine, so they are released before
        // it. A set-up that never compiled a snippet has a null one. The module is not released
        // here, as it goes with the engine.
        m_context->Release();
        if (m_snippet != nullptr)
            m_snippet->Release();
        m_engine->ShutDownAndRelease();
    }

    // The declaration must match in full, return type included, as in "double Loop()"; otherwise
    // the result is null. The module keeps ownership, so the caller does not release it.
    AngelScript::asIScriptFunction* Function(const char* declaration) const
    {
        return m_module->GetFunctionByDecl(declaration);
    }

    // The snippet compiled the way CASEngine compiles it, a function of its own
    // that sees the module (held by the setup).
    AngelScript::asIScriptFunction* Snippet(const char* code)
    {
        // The line break before the closing part keeps a trailing line comment in the code from
        // swallowing the brace, and the extra semicolon completes a last statement written without
        // one.
        const std::string text = std::string("void _LocalScript_() {\n") + code + "\n;}";
        m_module->CompileFunction("stock", text.c_str(), -1, 0, &m_snippet);
        return m_snippet;
    }

    // A finished context must be prepared again before each run, so Prepare is part of the
    // measured cost. If it fails, Execute is not called and the result is false.
    bool Run(AngelScript::asIScriptFunction* function)
    {
        return m_context->Prepare(function) >= 0 && m_context->Execute() == AngelScript::asEXECUTION_FINISHED;
    }

private:
    AngelScript::asIScriptEngine* m_engine = nullptr;
    AngelScript::asIScriptModule* m_module = nullptr;
    AngelScript::asIScriptContext* m_context = nullptr;
    AngelScript::asIScriptFunction* m_snippet = nullptr;
};

class COurScriptSetup
{
public:
    explicit COurScriptSetup(const char* module)
    {
        m_engine.Init(nullptr, true, true);
        // The namespace is loaded before the module is built because the render script names its
        // types, which the compiler must already know.
        m_engine.LoadNamespace("Ov::Graphics");
        m_engine.AddScriptSection("bench", module, nullptr, 0);
        m_engine.BuildModule(nullptr);
    }

    CASEngine m_engine;
};

void BM_SnippetThroughExecute(benchmark::State& state)
{
    COurScriptSetup setup(kModule);
    // Compiled once, outside the loop, so only the call is timed. Declared after the set-up, the
    // script is destroyed before the engine that made it.
    std::unique_ptr<IASScript> script(setup.m_engine.CompileScript("Snippet();", nullptr, nullptr, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(script->Execute(nullptr));
}
BENCHMARK(BM_SnippetThroughExecute);

void BM_SnippetOnStockContext(benchmark::State& state)
{
    CStockScriptSetup setup;
    AngelScript::asIScriptFunction* snippet = setup.Snippet("Snippet();");
    for (auto _ : state)
        benchmark::DoNotOptimize(setup.Run(snippet));
}
BENCHMARK(BM_SnippetOnStockContext);

void BM_DoubleLoopInOurModule(benchmark::State& state)
{
    COurScriptSetup setup(kModule);
    // This goes through a snippet that calls Loop, whereas the stock side prepares Loop directly.
    // The extra call is tiny beside a million rounds.
    std::unique_ptr<IASScript> script(setup.m_engine.CompileScript("Loop();", nullptr, nullptr, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(script->Execute(nullptr));
}
BENCHMARK(BM_DoubleLoopInOurModule)->Unit(benchmark::kMillisecond);

void BM_DoubleLoopInStockModule(benchmark::State& state)
{
    CStockScriptSetup setup;
    AngelScript::asIScriptFunction* loop = setup.Function("double Loop()");
    for (auto _ : state)
        benchmark::DoNotOptimize(setup.Run(loop));
}
BENCHMARK(BM_DoubleLoopInStockModule)->Unit(benchmark::kMillisecond);

void BM_DoubleLoopInCpp(benchmark::State& state)
{
    for (auto _ : state)
    {
        double x = 0;
        for (int i = 0; i < 1000000; ++i)
        {
            // Makes the compiler produce x in every round; otherwise it could fold or rearrange
            // the loop, and the time would no longer be that of the same steps.
            benchmark::DoNotOptimize(x);
            x = x * 0.5 + 1.0;
        }
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(BM_DoubleLoopInCpp)->Unit(benchmark::kMillisecond);

void BM_RenderScript(benchmark::State& state)
{
    COurScriptSetup setup(kRenderModule);
    Orvel::Graphics::CDIBBitmap bitmap(Orvel::Core::C2DSize(800, 600), 32);
    // The surface is made once and reused for every frame, so its creation is not timed. The
    // bitmap is declared first and so outlives it.
    std::unique_ptr<Orvel::Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface());
    std::unique_ptr<IASScript> script(setup.m_engine.CompileScript("Render();", nullptr, nullptr, 0));
    for (auto _ : state)
    {
        // The script asks for the current context instead of being handed one, so the surface is
        // made current before the run. The previous one is put back afterwards, so nothing refers
        // to this surface once the benchmark has ended.
        Orvel::Graphics::IDrawSurface* previous = Orvel::Graphics::ExchangeCurrentDrawSurface(surface.get());
        // Saving and restoring around the script keeps its colour, line width and font from
        // carrying over into the next frame.
        surface->SaveState();
        benchmark::DoNotOptimize(script->Execute(nullptr));
        surface->RestoreState();
        Orvel::Graphics::ExchangeCurrentDrawSurface(previous);
        // Flushed inside the timed loop, so drawing that the surface has put off is counted in its
        // own frame.
        surface->Flush();
    }
}
BENCHMARK(BM_RenderScript)->Unit(benchmark::kMillisecond);

// Calls the surface directly, so no current surface has to be set. Saving, restoring and flushing
// stay in the loop as in BM_RenderScript, which leaves the script's own cost as the difference.
void BM_RenderCpp(benchmark::State& state)
{
    Orvel::Graphics::CDIBBitmap bitmap(Orvel::Core::C2DSize(800, 600), 32);
    std::unique_ptr<Orvel::Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface());
    for (auto _ : state)
    {
        Orvel::Graphics::IDrawSurface& c = *surface;
        c.SaveState();
        c.GetSource().SetRGB(0.2, 0.6, 0.9);
        c.GetSettings().SetLineWidth(1.5);
        c.GetPath().MoveTo(0, 0);
        for (int i = 0; i < 1000; ++i)
            c.GetPath().LineTo(i % 800, (i * 37) % 600);
        c.StrokePath();
        c.GetPath().Clear();
        c.GetFont().SelectFontFace("DejaVu Sans", 0, 0);
        c.GetFont().SetFontSize(12);
        for (int i = 0; i < 50; ++i)
        {
            c.GetPath().MoveTo((i * 16) % 800, 20 + (i * 11) % 560);
            // The label is put together in the loop because the script also builds its string for
            // each text.
            c.WriteText(("Label " + std::to_string(i)).c_str());
        }
        c.RestoreState();
        c.Flush();
    }
}
BENCHMARK(BM_RenderCpp)->Unit(benchmark::kMillisecond);

} // namespace
