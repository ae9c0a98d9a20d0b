// A skin's CANVAS with the AngelScript engine: the canvas asks the engine for
// the scripts' drawing binding, its render script is compiled by the engine
// and draws through "Ov::Graphics" on the surface the canvas makes current,
// in the element's colour and scale. The skin model's script engine is given
// here as the engine's thin face for a model (compile a snippet into a
// command, register a binding on request); nothing of the drawing is stood in.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/objects/MessageLog.h"
#include "graphics/surface/CairoDrawSurface.h"
#include "graphics/drawing/CurrentDrawSurface.h"
#include "gui/widgets/LightWidgets.h"
#include "scripting/ASEngine.h"
#include "skin/SkinParser.h"
#include "skin/model/AppScriptEngine.h"
#include "skin/model/SkinModel.h"
#include "skinui/common/ScriptCanvasGraphics.h"
#include "skinui/loader/SkinUIFactory.h"
#include "tests/skinui/SkinUITestSupport.h"

namespace Orvel::AppEngine
{
namespace
{

using Testing::CRecordingWidgetParser;
using Testing::CTestSkinHost;

// The AngelScript engine as a skin model's engine.
class CModelScriptEngine : public virtual IAppScriptEngine,
                           public virtual IScriptLoader,
                           public virtual IScriptNamespaceLoader
{
public:
    explicit CModelScriptEngine(Core::IMessageLog* log) : m_log(log) { m_ready = m_engine.Init(log, true, false); }

    bool PreCompile(const Runtime::IConstAppObjectsDictionary&, Core::IMessageLog*) override { return m_ready; }
    bool BuildScriptModel(const Runtime::IConstAppObjectsDictionary&) override { return m_ready; }
    bool CompileScripts(Core::IMessageLog*) override { return m_ready; }
    void Disconnect() override {}
    bool LoadNamespace(const char* name) override { return m_engine.LoadNamespace(name); }
    Core::ICommand* CompileCommand(const char* source, const char* ownerId, const char*, int firstLine) override
    {
        AngelScriptEngine::IASScript* script = m_engine.CompileScript(source, m_log, ownerId, firstLine);
        return script != nullptr ? new CRun(script, m_log) : nullptr;
    }

private:
    class CRun : public Core::ICommand
    {
    public:
        CRun(AngelScriptEngine::IASScript* script, Core::IMessageLog* log) : m_script(script), m_log(log) {}
        void Execute() override { m_script->Execute(m_log); }

    private:
        std::unique_ptr<AngelScriptEngine::IASScript> m_script;
        Core::IMessageLog* m_log;
    };

    Core::IMessageLog* m_log;
    AngelScriptEngine::CASEngine m_engine;
    bool m_ready = false;
};

class CModelScriptEngineFactory : public IAppScriptEngineFactory
{
public:
    explicit CModelScriptEngineFactory(Core::IMessageLog* log) : m_log(log) {}
    IAppScriptEngine* CreateScriptEngine(bool, bool) override { return new CModelScriptEngine(m_log); }

private:
    Core::IMessageLog* m_log;
};

TEST(SkinCanvasScript, TheRenderScriptDrawsThroughOvGraphicsInTheElementsColourAndScale)
{
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser{&log};
    CTestSkinHost host{&log};
    CSkinUIFactory loader{&log, parser, host, nullptr, nullptr};
    auto* hostElement = new CRecordingWidgetParser;
    hostElement->onBuild = [&host](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes&)
    {
        handler.PushWidgetLevel({nullptr, nullptr, &host.root, nullptr}, {});
        return true;
    };
    loader.GetHandler().AddCustomWidgetParser("HOST", hostElement, true);
    CModelScriptEngineFactory engines(&log);
    host.data.GetSkinModel().SetScriptEngineFactory(&engines);

    // The script names the binding without loading it: the canvas has it registered.
    const char* const skin =
        "<SKIN><HOST><CELL scaling='2'><CANVAS id='c' width='4' height='4' text_color='#00FF00' transparent='0' "
        "render_script='Ov::Graphics::Context@ c = Ov::Graphics::GetCurrentContext(); "
        "c.path.Rectangle(0, 0, 2, 1); c.FillPath();'/></CELL></HOST></SKIN>";
    ASSERT_TRUE(loader.LoadFromText(skin, nullptr)) << (log.GetCount() ? log.GetText(log.GetCount() - 1) : "");
    ASSERT_EQ(host.root.GetChildCount(), 1u);
    auto* widget = dynamic_cast<GUI::LightWidgets::CGraphicsLightWidget*>(host.root.GetChildAt(0));
    ASSERT_NE(widget, nullptr);
    auto* canvas = dynamic_cast<CScriptCanvasGraphics*>(widget->GetWidgetGraphics());
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(canvas->HasRenderFunction());

    cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* context = cairo_create(pixels);
    {
        Graphics::CairoDrawSurface surface(context);
        canvas->Draw(surface);
        EXPECT_EQ(Graphics::GetCurrentDrawSurface(), nullptr) << "no surface stays current after the drawing";
    }
    cairo_destroy(context);
    cairo_surface_flush(pixels);
    const auto pixel = [&](int x, int y)
    {
        const unsigned char* row = cairo_image_surface_get_data(pixels) + y * cairo_image_surface_get_stride(pixels);
        return reinterpret_cast<const std::uint32_t*>(row)[x];
    };
    // 2 x 1 skin pixels at scale 2: 4 x 2 device pixels in the element's green.
    EXPECT_EQ(pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(pixel(3, 1), 0xFF00FF00u);
    EXPECT_EQ(pixel(3, 2), 0u);
    EXPECT_EQ(pixel(4, 0), 0u);
    cairo_surface_destroy(pixels);
    EXPECT_EQ(log.GetLevelCount(0), 0);
    host.data.Clear();
}

} // namespace
} // namespace Orvel::AppEngine
