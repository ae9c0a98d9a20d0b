// The 3-D elements of a skin on the memory backend (no GL context: the view's
// window exists and nothing is drawn): the view's viewpoint and its objects with
// their limits, the places where 3-D elements may not stand and what their ends
// leave, the colour surface's draw style, script objects in document order, and the
// persistent viewpoint in the skin's state. Drawing and mouse gestures on a real
// GL view are in X11Elements3DTests.cpp.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/objects/MessageLog.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "gui/opengl/3DColorSurface.h"
#include "gui/opengl/3DGLScriptObject.h"
#include "gui/opengl/3DGrid.h"
#include "gui/opengl/3DXYZCurves.h"
#include "gui/opengl/GUI3DObjectViewer.h"
#include "skin/SkinParser.h"
#include "skin/model/AppScriptEngine.h"
#include "skin/model/ModelState.h"
#include "skin/model/SkinModel.h"
#include "skinui/handler/SkinUIElementsHandler.h"
#include "skinui/loader/SkinUIFactory.h"
#include "tests/gui/ParamControlHostFixture.h"
#include "tests/skinui/SkinUITestSupport.h"

namespace Orvel::AppEngine
{
namespace
{

namespace fs = std::filesystem;
namespace Obj = DataModel::Objects;
namespace GL = GUI::OpenGL;
using Testing::CountLines;
using Testing::CRecordingWidgetParser;
using Testing::CTestSkinHost;

// A script engine whose compiled scripts record, when run, the owner id they were
// compiled for: the order in which the scene draws its script objects.
class COrderEngine : public virtual IAppScriptEngine,
                     public virtual IScriptLoader,
                     public virtual IScriptNamespaceLoader,
                     public virtual IScriptSourceLoader
{
public:
    // The runs are kept by the factory: the model deletes its engine when it goes.
    explicit COrderEngine(std::vector<std::string>& runLog) : runs(runLog) {}

    // Refers to its engine and writes into the engine's run log, so it must not be executed after
    // that engine has been deleted.
    class CRun : public Core::ICommand
    {
    public:
        CRun(COrderEngine& engine, std::string owner) : m_engine(engine), m_owner(std::move(owner)) {}
        void Execute() override { m_engine.runs.push_back(m_owner); }

    private:
        COrderEngine& m_engine;
        std::string m_owner;
    };

    // The calls from here to Disconnect answer success without doing anything. The tests need the
    // order of commands and no real compiling.
    bool PreCompile(const Runtime::IConstAppObjectsDictionary&, Core::IMessageLog*) override { return true; }
    bool BuildScriptModel(const Runtime::IConstAppObjectsDictionary&) override { return true; }
    bool CompileScripts(Core::IMessageLog*) override { return true; }
    void Disconnect() override {}
    Core::ICommand* CompileCommand(const char* source, const char* ownerId, const char*, int) override
    {
        // Recorded as owner, colon, source: element a with render_script "first" gives "a:first".
        // A null owner gives an empty part before the colon.
        compiled.push_back(std::string(ownerId != nullptr ? ownerId : "") + ":" + source);
        // The engine keeps no pointer to the new command, so it belongs to the caller.
        return new CRun(*this, ownerId != nullptr ? ownerId : "");
    }
    // A SCRIPT element makes the engine; its text is not run.
    bool LoadScriptFile(const char*, Core::IMessageLog*) override { return true; }
    bool LoadScriptText(const char*, const char*, Core::IMessageLog*, int) override { return true; }
    bool SetObjectClass(const char*, const char*) override { return true; }
    bool LoadNamespace(const char* name) override
    {
        // Kept in the order of the calls, as a test checks which namespace was asked for first.
        namespaces.push_back(name);
        return true;
    }

    // Goes away together with the engine, unlike the run log, so it can be read only while the
    // skin's model still has this engine.
    std::vector<std::string> compiled;
    std::vector<std::string>& runs;
    std::vector<std::string> namespaces;
};

class COrderEngineFactory : public IAppScriptEngineFactory
{
public:
    IAppScriptEngine* CreateScriptEngine(bool, bool) override
    {
        ++made;
        // The log is passed by reference, so all engines made by one factory add to the same list.
        return last = new COrderEngine(runs);
    }
    std::vector<std::string> runs;
    // Not owned. It is valid while the model keeps the engine; after that, use the factory's own
    // runs.
    COrderEngine* last = nullptr;
    // Lets a test show that a skin without SCRIPT makes no engine at all.
    int made = 0;
};

// Fixture that loads skins from a file into the window of the base fixture. The elements under
// test stand inside HOST, and GRAB elements between them record the handler's state at their place
// in the document, which the tests then compare.
class CElements3DTest : public ParamControlTests::CParamControlHostTest
{
protected:
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser{&log};
    std::unique_ptr<CTestSkinHost> skinHost;
    std::unique_ptr<CSkinUIFactory> loader;
    fs::path folder = fs::temp_directory_path() /
                      ("orvel-3d-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // What GRAB saw, in document order: the native widget, 3-D container and
    // previous 3-D sibling current where it stands.
    struct SSeen
    {
        GUI::IWidget* widget;
        GL::I3DObject* container;
        GL::I3DObject* previous;
    };
    // The pointers lead into the skin of the latest load and are owned by it. Load empties the
    // list when it clears that skin, so a test must fetch its view or surface again after each
    // load.
    std::vector<SSeen> seen;

    void SetUp() override
    {
        // First, because the skin host below takes the timer provider of the window made there.
        // That is also why the host and loader are pointers and not plain members.
        CParamControlHostTest::SetUp();
        fs::create_directories(folder);
        skinHost = std::make_unique<CTestSkinHost>(&log, &window.GetTimerProvider());
        loader = std::make_unique<CSkinUIFactory>(&log, parser, *skinHost, nullptr, nullptr);
        auto* hostElement = new CRecordingWidgetParser;
        hostElement->onBuild = [this](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes&)
        {
            // Makes the fixture's window the current native widget, so that a VIEW_3D inside HOST
            // has a real parent to be created in.
            handler.PushWidgetLevel({&window, host.get(), &root, nullptr}, {});
            return true;
        };
        loader->GetHandler().AddCustomWidgetParser("HOST", hostElement, true);
        // P refers to the identifier in "ref".
        loader->GetHandler().AddCustomWidgetParser("P", new CRecordingWidgetParser, true);
        auto* grab = new CRecordingWidgetParser;
        grab->onBuild = [this](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes&)
        {
            // Reads the handler while the document is being parsed. A GRAB right after an element
            // therefore sees that element as the previous sibling, and a GRAB inside a view sees
            // the view as the current widget.
            seen.push_back({handler.GetCurrentNativeWidget(), handler.GetCurrent3DContainer(),
                            handler.GetPrevious3DSibling()});
            return true;
        };
        loader->GetHandler().AddCustomWidgetParser("GRAB", grab, true);
    }
    void TearDown() override
    {
        // The skin lets go of its widgets while the window is still there. The loader goes before
        // the host it refers to, and the base fixture with the window goes last.
        skinHost->data.Clear();
        loader.reset();
        skinHost.reset();
        std::error_code error;
        // With an error code this does not throw, so a folder that cannot be removed does not fail
        // the test.
        fs::remove_all(folder, error);
        CParamControlHostTest::TearDown();
    }
    // `model` goes into the MODEL section.
    bool Load(const std::string& elements, const std::string& model = "")
    {
        // The previous skin, its messages and its sightings all go first, so message counts and
        // GRAB indexes apply to this load alone.
        skinHost->data.Clear();
        log.Clear();
        seen.clear();
        const fs::path path = folder / "skin.ovml";
        // The stream is a temporary and is closed at the end of this statement, so the file is
        // complete before the loader opens it.
        std::ofstream(path) << "<SKIN><MODEL>" << model << "</MODEL><HOST>" << elements << "</HOST></SKIN>";
        const bool result = loader->LoadFromFile(path.c_str(), nullptr);
        // Pumped after a failed load too, since tests look at what was built even when the answer
        // is false.
        Pump();
        return result;
    }
    // The load's messages, one a line, for failure reports.
    std::string Lines() const
    {
        std::string lines;
        for (int i = 0; i < log.GetCount(); ++i)
            lines += std::string(log.GetText(i)) + "\n";
        return lines;
    }
    // The view that the first GRAB saw.
    GL::CGUI3DObjectViewer* View(size_t grab = 0) const
    {
        // Null when there were fewer GRAB elements than asked for, or when the widget current
        // there was not a 3-D view. Inside a HOST but outside a view, that widget is the fixture's
        // window.
        return grab < seen.size() ? dynamic_cast<GL::CGUI3DObjectViewer*>(seen[grab].widget) : nullptr;
    }
    Runtime::IDynamicObject* Object(const char* id)
    {
        return skinHost->data.GetSkinModel().GetObjects()->GetObject(id);
    }
    Obj::ICaptureParam* Param(const char* id)
    {
        return Runtime::GetInterfaceAs<Obj::ICaptureParam>(Object(id));
    }
};

TEST_F(CElements3DTest, ABareViewLooksFromTwoUnitsBackAndItsObjectsKeepTheirRangesWhileAttributesDoNot)
{
    ASSERT_TRUE(Load("<VIEW_3D><GRAB/></VIEW_3D>")) << Lines();
    GL::CGUI3DObjectViewer* view = View();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(seen[0].container, &view->GetRoot()) << "the scene root is the current container inside";
    // Translation, rotation and scale, each as x, y, z. A view without attributes is moved -2
    // along z, not rotated, and has a scale of 1.
    const float expected[9] = {0, 0, -2, 0, 0, 0, 1, 1, 1};
    const float actual[9] = {view->GetTranslationX(), view->GetTranslationY(), view->GetTranslationZ(),
                             view->GetRotationX(),    view->GetRotationY(),    view->GetRotationZ(),
                             view->GetScaleX(),       view->GetScaleY(),       view->GetScaleZ()};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(actual[i], expected[i]) << "value " << i;

    // The attribute is not limited; the published object keeps inside its range.
    ASSERT_TRUE(Load("<VIEW_3D id='v' transform.tz='5' transform.rx='30' x_ratio='0.5'><GRAB/></VIEW_3D>"
                     "<P ref='v.transform.tz'/><P ref='v.transform.rx'/><P ref='v.x_ratio'/>"));
    view = View();
    ASSERT_NE(view, nullptr);
    // The attribute value 5 lies above the published range of -20 to 0 and still reaches the view
    // unchanged.
    EXPECT_EQ(view->GetTranslationZ(), 5.0f);
    EXPECT_FLOAT_EQ(view->GetRotationX(), 30.0f);
    Obj::ICaptureParam* tz = Param("v.transform.tz");
    ASSERT_NE(tz, nullptr);
    EXPECT_EQ(tz->GetInfo().GetMin(), -20.0);
    EXPECT_EQ(tz->GetInfo().GetMax(), 0.0);
    EXPECT_STREQ(tz->GetInfo().GetName(), "v.transform.tz");
    EXPECT_EQ(tz->GetValue(), 5.0) << "the object reads the view as it is";
    // Writing through the object is limited at both ends: 5 becomes 0, -30 becomes -20, and -7.5
    // passes through unchanged.
    const struct
    {
        double written;
        float stored;
    } limits[] = {{5.0, 0.0f}, {-30.0, -20.0f}, {-7.5, -7.5f}};
    for (const auto& c : limits)
    {
        tz->SetValue(c.written);
        EXPECT_EQ(view->GetTranslationZ(), c.stored) << "written " << c.written;
    }
    Obj::ICaptureParam* rx = Param("v.transform.rx");
    ASSERT_NE(rx, nullptr);
    EXPECT_FLOAT_EQ(rx->GetValue(), 30.0);
    // Changes the view behind the object's back. The object must report the new angle, so it reads
    // the view and keeps no copy from the load.
    view->SetRotationX(-45.0f);
    EXPECT_FLOAT_EQ(rx->GetValue(), -45.0) << "the rotation object reads degrees";

    // The ratio has no event of the view: the object's own fires after each write.
    Obj::ICaptureParam* ratio = Param("v.x_ratio");
    ASSERT_NE(ratio, nullptr);
    int changes = 0;
    // The listener lives on the stack, so it has to be disconnected before the test returns.
    struct SCount : Core::ICommand
    {
        int& count;
        explicit SCount(int& c) : count(c) {}
        void Execute() override { ++count; }
    } counter(changes);
    ratio->GetValueChangedEvent().AddListener(&counter);
    // Two writes must give two events. The second asks for 4, which is limited to 1, and still
    // counts as a write.
    ratio->SetValue(0.25);
    ratio->SetValue(4.0);
    EXPECT_EQ(view->GetScaleX(), 1.0f) << "limited to the ratio's range";
    EXPECT_EQ(changes, 2);
    ratio->GetValueChangedEvent().Disconnect(&counter);
}

TEST_F(CElements3DTest, MisplacedElementsFailOrAreSkippedAndTheNextObjectStillLandsInTheView)
{
    // Outside a view nothing is made.
    for (const char* element : {"COLOR_SURFACE_3D", "GRID_3D", "XY_CURVES_3D", "GL_OBJECT_3D"})
    {
        // The load fails, but parsing continues, so the GRAB after the element still runs and
        // finds no 3-D container.
        EXPECT_FALSE(Load(std::string("<") + element + "/><GRAB/>")) << element;
        EXPECT_EQ(CountLines(log, "Cannot create 3D Object outside of a 3D Viewer"), 1) << element;
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].container, nullptr) << element;
    }

    // A view inside a view fails after its text style; a script object without
    // an engine is skipped with true. Neither end takes the enclosing view's levels.
    EXPECT_FALSE(Load("<VIEW_3D><GRAB/><VIEW_3D><GRAB/></VIEW_3D><GL_OBJECT_3D render_script='x'/>"
                      "<COLOR_SURFACE_3D/><GRAB/></VIEW_3D>"));
    EXPECT_EQ(CountLines(log, "Cannot instantiate a 3D viewer within another"), 1);
    EXPECT_EQ(CountLines(log, "no script engine available, cannot use script."), 1);
    // All three GRAB elements ran, including the one inside the refused inner view. Its children
    // are parsed with the outer view still current.
    ASSERT_EQ(seen.size(), 3u);
    GL::CGUI3DObjectViewer* view = View();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(seen[1].widget, view) << "the inner view made no widget";
    EXPECT_EQ(seen[1].container, &view->GetRoot());
    EXPECT_EQ(seen[2].widget, view);
    EXPECT_EQ(seen[2].container, &view->GetRoot()) << "the surface went into the outer view";
    // The surface stands after both the refused view and the skipped script object. Finding it as
    // the previous sibling shows that neither of them disturbed the outer view's list.
    EXPECT_NE(dynamic_cast<DataModel::GUIWidgets::C3DColorSurface*>(seen[2].previous), nullptr)
        << "the surface was the last object added there";
}

TEST_F(CElements3DTest, PointsAreDrawnFromTheAttributeWhileTheObjectOffersWireframeAndSolid)
{
    namespace W = DataModel::GUIWidgets;
    // The attribute is matched with its case: "points" is known, while "Points" falls back to
    // solid just as a missing attribute does.
    const struct
    {
        const char* attribute;
        W::E3DDrawStyle style;
    } cases[] = {{"draw_style='points'", W::e3DDrawPoints},
                 {"draw_style='wireframe'", W::e3DDrawWireframe},
                 {"draw_style='Points'", W::e3DDrawSolid},
                 {"", W::e3DDrawSolid}};
    for (const auto& c : cases)
    {
        ASSERT_TRUE(Load(std::string("<VIEW_3D><COLOR_SURFACE_3D id='s' surface_id='f' ") + c.attribute +
                             "/><GRAB/></VIEW_3D><P ref='s.draw_style'/>",
                         "<FORMULA_SURFACE id='f' formula='x*y'/>"))
            << c.attribute << ": " << Lines();
        // The GRAB follows the surface directly, so the previous sibling it saw is that surface.
        auto* surface = dynamic_cast<W::C3DColorSurface*>(seen.at(0).previous);
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->GetDrawStyle(), c.style) << c.attribute;
    }
    Obj::ICaptureParam* style = Param("s.draw_style");
    ASSERT_NE(style, nullptr);
    // The published range starts at wireframe, 1, and ends at solid, 2. The points style is
    // reachable from the attribute alone.
    EXPECT_EQ(style->GetInfo().GetMin(), 1.0);
    EXPECT_EQ(style->GetInfo().GetMax(), 2.0);
    EXPECT_EQ(style->GetInfo().GetType(), 1);
    // Fetched again because each pass of the loop above loaded a new skin. This one comes from the
    // last case, which started as solid.
    auto* surface = dynamic_cast<W::C3DColorSurface*>(seen.at(0).previous);
    // The written 0 lies below the range and is limited to 1, so it selects wireframe and not
    // points.
    const struct
    {
        double written;
        W::E3DDrawStyle style;
        const char* text;
    } writes[] = {{1.0, W::e3DDrawWireframe, "wireframe"},
                  {2.0, W::e3DDrawSolid, "solid"},
                  {0.0, W::e3DDrawWireframe, "wireframe"}};
    for (const auto& w : writes)
    {
        style->SetValue(w.written);
        EXPECT_EQ(surface->GetDrawStyle(), w.style) << "written " << w.written;
        const char* text = style->GetValueText();
        EXPECT_STREQ(text, w.text);
        // The text is an array allocated for the caller, who has to free it with delete[].
        delete[] text;
    }
}

TEST_F(CElements3DTest, GridsAndCurvesBindTheirPrefixedNamesAndAMissingOneFailsTheBuild)
{
    namespace W = DataModel::GUIWidgets;
    // The integer parameter runs from 0 to 4, which gives a grid axis five positions when no count
    // is set.
    const std::string model = "<PARAM id='p' max='4' type='integer'/><FORMULA_CURVE id='c1' formula='x'/>"
                              "<FORMULA_CURVE id='c2' formula='x*x'/>";
    ASSERT_TRUE(
        Load("<VIEW_3D><GRID_3D x_param_info_id='p.info' y_param_info_id='p.info' z_param_info_id='p.info' "
             "y_positions_count='3' y_fixed_positions_count='true'/><GRAB/><XY_CURVES_3D id='c' "
             "x_curve_id='c1' y_curve_id='c2' "
             "positions_count='64' positions_count.max='100'/><GRAB/></VIEW_3D><P ref='c.positions_count'/>",
             model))
        << Lines();
    // The first GRAB stands after the grid and the second after the curves, so the two sightings
    // give one object each.
    auto* grid = dynamic_cast<W::C3DGrid*>(seen.at(0).previous);
    auto* curves = dynamic_cast<W::C3DXYZCurves*>(seen.at(1).previous);
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(curves, nullptr);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NE(grid->GetAxisConfig(axis).GetParamInfo(), nullptr) << "axis " << axis;
    EXPECT_EQ(grid->GetAxisConfig(0).GetUnzoomedPositionsCount(), 5) << "from the integer description 0 to 4";
    EXPECT_EQ(grid->GetAxisConfig(1).GetUnzoomedPositionsCount(), 3) << "the y_ prefix reaches the y axis";
    EXPECT_NE(curves->GetXCurveViewer().GetCurve(), nullptr);
    EXPECT_NE(curves->GetYCurveViewer().GetCurve(), nullptr);
    // Two different curves, so neither prefix was bound to the name meant for the other.
    EXPECT_NE(curves->GetXCurveViewer().GetCurve(), curves->GetYCurveViewer().GetCurve());
    EXPECT_EQ(curves->GetPositionsCount(), 64);
    Obj::ICaptureParam* count = Param("c.positions_count");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->GetInfo().GetMax(), 100.0) << "the range reads its description attributes";
    // The maximum of 100 comes from the positions_count.max attribute, so 500 is stored as 100.
    count->SetValue(500.0);
    EXPECT_EQ(curves->GetPositionsCount(), 100);

    // Missing curve, surface and grid axis names are queued all the same and
    // reported when objects are linked (unlike GRID, a 3-D grid needs every axis).
    EXPECT_FALSE(Load("<VIEW_3D><GRID_3D/><GRAB/><XY_CURVES_3D/><COLOR_SURFACE_3D/></VIEW_3D>", model));
    grid = dynamic_cast<W::C3DGrid*>(seen.at(0).previous);
    ASSERT_NE(grid, nullptr);
    // The grid was built although the load failed, and its unbound axis simply has no description.
    EXPECT_EQ(grid->GetAxisConfig(2).GetParamInfo(), nullptr);
    int unknown = 0;
    // Each comparison adds 0 or 1. Three grid axes, two curves and one surface make the six
    // expected messages.
    for (int i = 0; i < log.GetCount(); ++i)
        unknown += std::string(log.GetText(i)).find(": Unknown identifier (object does not exist).") !=
                   std::string::npos;
    EXPECT_EQ(unknown, 6) << Lines();

    // Two axes are bound here, so only the missing z axis is reported.
    EXPECT_FALSE(Load("<VIEW_3D><GRID_3D x_param_info_id='p.info' y_param_info_id='p.info'/></VIEW_3D>", model));
    EXPECT_EQ(CountLines(log, ": Unknown identifier (object does not exist)."), 1) << Lines();
}

TEST_F(CElements3DTest, ScriptObjectsNeedAnExistingEngineAndAreDrawnInDocumentOrder)
{
    COrderEngineFactory engines;
    // Set before the first load, since a SCRIPT element asks for its engine while the skin is
    // loading. The factory stays in place when Load clears the skin data, so it is set once for
    // all loads of this test.
    skinHost->data.GetSkinModel().SetScriptEngineFactory(&engines);
    // Without a SCRIPT the model has no engine, and the element makes none.
    ASSERT_TRUE(Load("<VIEW_3D><GL_OBJECT_3D id='a' render_script='first'/></VIEW_3D>"));
    EXPECT_EQ(engines.made, 0);
    EXPECT_EQ(CountLines(log, "no script engine available, cannot use script."), 1);

    // Now an engine exists, and the missing script text is an error that fails the load. Without
    // an engine the element was skipped and the load succeeded.
    EXPECT_FALSE(Load("<VIEW_3D><GL_OBJECT_3D id='a'/></VIEW_3D>", "<SCRIPT script='int n;'/>"));
    EXPECT_EQ(CountLines(log, "render_script attribute is empty"), 1);

    ASSERT_TRUE(Load("<VIEW_3D><GRAB/><GL_OBJECT_3D id='a' render_script='first'/>"
                     "<GL_OBJECT_3D id='b' render_script='second' opacity='1.5' visible='false'/></VIEW_3D>"
                     "<P ref='a.Invalidate'/><P ref='b.opacity'/><P ref='b.visible'/>",
                     "<SCRIPT script='int n;'/>"))
        << Lines();
    ASSERT_NE(engines.last, nullptr);
    // Both scripts are compiled during the load, in document order, although b starts hidden.
    // Visibility matters when drawing.
    EXPECT_EQ(engines.last->compiled, (std::vector<std::string>{"a:first", "b:second"}));
    EXPECT_EQ(engines.last->namespaces.front(), "OpenGL");
    GL::CGUI3DObjectViewer* view = View();
    ASSERT_NE(view, nullptr);

    // The hidden one is skipped; shown again, it draws after the first.
    view->GetRoot().Draw();
    // Each command logs the id of its owner, so one drawing of the scene gives the list of objects
    // drawn, in order.
    EXPECT_EQ(engines.last->runs, (std::vector<std::string>{"a"}));
    Obj::ICaptureParam* visible = Param("b.visible");
    Obj::ICaptureParam* opacity = Param("b.opacity");
    ASSERT_NE(visible, nullptr);
    ASSERT_NE(opacity, nullptr);
    EXPECT_EQ(opacity->GetValue(), 1.0) << "an opacity of 1.5 is limited to 1";
    EXPECT_EQ(visible->GetValue(), 0.0);
    visible->SetValue(1.0);
    opacity->SetValue(0.3);
    EXPECT_FLOAT_EQ(opacity->GetValue(), 0.3);
    // Emptied so that the next list comes from the second drawing alone.
    engines.last->runs.clear();
    view->GetRoot().Draw();
    EXPECT_EQ(engines.last->runs, (std::vector<std::string>{"a", "b"}));
    EXPECT_NE(Runtime::GetInterfaceAs<Obj::IConstAction>(Object("a.Invalidate")), nullptr);

    // Disconnecting the skin drops the render commands before the model goes.
    skinHost->data.Disconnect();
    // Goes through the factory and not through the last engine, because the log in the factory
    // stays valid whatever becomes of the engine.
    engines.runs.clear();
    view->GetRoot().Draw();
    EXPECT_TRUE(engines.runs.empty());
}

TEST_F(CElements3DTest, APersistentViewpointComesBackWithTheSkinsState)
{
    const std::string skin = "<VIEW_3D id='v' persistent_viewpoint='true'><GRAB/></VIEW_3D>";
    ASSERT_TRUE(Load(skin));
    GL::CGUI3DObjectViewer* view = View();
    ASSERT_NE(view, nullptr);
    view->SetRotationY(40.0f);
    view->SetTranslationZ(-6.0f);
    // Holds the captured values apart from the skin, so it survives the next Load, which clears
    // the skin and makes a new view.
    CModelState state;
    // Its answer tells whether custom properties could be made: this skin has none.
    skinHost->data.GetSkinModel().CaptureState(state, nullptr);
    // Three translations and three rotations. The scale ratios are not part of the persistent
    // viewpoint.
    ASSERT_EQ(state.Params().size(), 6u) << "the six transform objects";

    ASSERT_TRUE(Load(skin));
    // The earlier pointer led to the view of the cleared skin, so the new one has to be fetched.
    view = View();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetTranslationZ(), -2.0f) << "a new load starts from the skin's viewpoint";
    // The captured values are applied to the new view and not the one they came from: rotation y
    // goes to 40 and translation z from -2 to -6.
    skinHost->data.GetSkinModel().ApplyState(state);
    EXPECT_FLOAT_EQ(view->GetRotationY(), 40.0f);
    EXPECT_EQ(view->GetTranslationZ(), -6.0f);

    // Not persistent, or without an id: nothing is registered.
    for (const char* other :
         {"<VIEW_3D id='v'/><P ref='v.transform.ry'/>", "<VIEW_3D persistent_viewpoint='true'/>"})
    {
        ASSERT_TRUE(Load(other));
        // In the first skin the rotation object is referred to by P and the view has an id, but
        // without persistent_viewpoint it must not join the persistent objects.
        EXPECT_EQ(skinHost->data.GetSkinModel().GetPersistentObjects()->GetObject("v.transform.ry"), nullptr)
            << other;
    }
}

} // namespace
} // namespace Orvel::AppEngine
