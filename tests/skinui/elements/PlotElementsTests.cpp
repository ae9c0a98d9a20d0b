// The plot elements of a skin on the memory backend: graph styles by exact
// keyword, the published drawer options, the grid's axes and colours, the
// rulers' margins and font objects, and the curve bindings, each built from a
// skin with formula curves.

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "core/objects/MessageLog.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "graphics/surface/Font.h"
#include "gui/plots/CurveFrames.h"
#include "gui/plots/CurveGraph.h"
#include "gui/plots/CurveOverTimeColorMap.h"
#include "gui/plots/Grid.h"
#include "gui/plots/Ruler.h"
#include "gui/plots/XYCurvesGraph.h"
#include "skin/SkinParser.h"
#include "skin/model/SkinModel.h"
#include "skinui/loader/SkinUIFactory.h"
#include "tests/gui/ParamControlHostFixture.h"
#include "tests/gui/RedrawLogFixture.h"
#include "tests/skinui/SkinUITestSupport.h"

namespace Orvel::AppEngine
{
namespace
{

namespace fs = std::filesystem;
namespace Obj = DataModel::Objects;
namespace Plots = DataModel::GUIWidgets;
using Testing::CountLines;
using Testing::CRecordingWidgetParser;
using Testing::CTestSkinHost;

// Fixture that loads small skins from a file into the widget tree of the host fixture. SetUp
// registers the elements HOST and P, Load wraps the markup under test in a model and a HOST
// element, and Find, Param and ValueText then read the widgets and objects that came out. The log
// is declared before the parser, the host and the loader, which are given its address, so it is
// destroyed after them.
class CPlotElementsTest : public ParamControlTests::CParamControlHostTest
{
protected:
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser{&log};
    std::unique_ptr<CTestSkinHost> skinHost;
    std::unique_ptr<CSkinUIFactory> loader;
    fs::path folder = fs::temp_directory_path() /
                      ("orvel-plots-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));

    void SetUp() override
    {
        // The base class comes first because the skin host below is given the timer provider of
        // its window.
        CParamControlHostTest::SetUp();
        fs::create_directories(folder);
        skinHost = std::make_unique<CTestSkinHost>(&log, &window.GetTimerProvider());
        loader = std::make_unique<CSkinUIFactory>(&log, parser, *skinHost, nullptr, nullptr);
        auto* hostElement = new CRecordingWidgetParser;
        hostElement->onBuild = [this](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes&)
        {
            // Elements nested in HOST are built on this level, so their widgets land in root,
            // which is where Find looks for them.
            handler.PushWidgetLevel({&window, host.get(), &root, nullptr}, {});
            return true;
        };
        loader->GetHandler().AddCustomWidgetParser("HOST", hostElement, true);
        // P refers to the identifier in "ref".
        loader->GetHandler().AddCustomWidgetParser("P", new CRecordingWidgetParser, true);
    }
    void TearDown() override
    {
        // The order runs against that of SetUp. The skin's objects go first, then the loader,
        // which was given a reference to the host, then the host itself, and the base class last
        // because its window supplied the timers.
        skinHost->data.Clear();
        loader.reset();
        skinHost.reset();
        std::error_code error;
        // This overload reports a failure through the error code and does not throw, so a file
        // that cannot be deleted does not fail the test.
        fs::remove_all(folder, error);
        CParamControlHostTest::TearDown();
    }
    // Two formula curves, "c" and "d", and a parameter "p" come before the elements.
    bool Load(const std::string& elements)
    {
        // Clearing the previous skin makes pointers and references taken from it invalid, so the
        // tests fetch them again after each Load. Clearing the log makes CountLines count the
        // lines of the latest skin alone.
        skinHost->data.Clear();
        log.Clear();
        const fs::path path = folder / "skin.ovml";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the loader opens the file. A named stream would still be open and might not have
        // written everything by then.
        std::ofstream(path) << "<SKIN><MODEL><FORMULA_CURVE id='c' formula='x'/><FORMULA_CURVE id='d' "
                               "formula='x*x'/><PARAM id='p' max='10'/></MODEL><HOST>"
                            << elements << "</HOST></SKIN>";
        const bool result = loader->LoadFromFile(path.c_str(), nullptr);
        Pump();
        return result;
    }
    // The first widget of the root (at any depth of cells) of that class.
    template <class T>
    T* Find(std::size_t nth = 0) const
    {
        // The counter is decreased only after the cast has succeeded, so other widgets are not
        // counted. With nth 1, the first match compares 1 with 0 and lowers it to 0, and the
        // second match is returned.
        for (std::size_t i = 0; i < root.GetChildCount(); ++i)
            if (auto* widget = dynamic_cast<T*>(root.GetChildAt(i)); widget != nullptr && nth-- == 0)
                return widget;
        return nullptr;
    }
    Obj::IConstCaptureParam* Param(const char* id)
    {
        return Runtime::GetInterfaceAs<Obj::IConstCaptureParam>(
            skinHost->data.GetSkinModel().GetObjects()->GetObject(id));
    }
    std::string ValueText(const char* id)
    {
        Obj::IConstCaptureParam* param = Param(id);
        if (param == nullptr)
            return "<none>";
        // The caller owns the returned array and must free it with delete[], so the text is copied
        // first. A null text becomes an empty string, and delete[] accepts null.
        const char* text = param->GetValueText();
        std::string copy = text != nullptr ? text : "";
        delete[] text;
        return copy;
    }
};

TEST_F(CPlotElementsTest, GraphStylesAreExactKeywords)
{
    struct SCase
    {
        const char* style;
        int curveGraph;
        int xyGraph;
    };
    // A word that is not recognised falls back to the default of its graph, which is the curve for
    // CURVE_GRAPH and dots for XY_CURVES_GRAPH. That is why "Curve" and "curve" differ in the last
    // column but not in the one before it.
    const SCase cases[] = {
        {"bargraph", Plots::CCurveGraphics::kGraphBars, Plots::CXYCurvesGraphics::kDots},
        {"Bargraph", Plots::CCurveGraphics::kGraphCurve, Plots::CXYCurvesGraphics::kDots},
        {"filled", Plots::CCurveGraphics::kGraphFilled, Plots::CXYCurvesGraphics::kDots},
        {"curve", Plots::CCurveGraphics::kGraphCurve, Plots::CXYCurvesGraphics::kCurve},
        {"Curve", Plots::CCurveGraphics::kGraphCurve, Plots::CXYCurvesGraphics::kDots},
    };
    for (const SCase& c : cases)
    {
        ASSERT_TRUE(Load(std::string("<CURVE_GRAPH curve_id='c' graph_style='") + c.style +
                         "'/><XY_CURVES_GRAPH x_curve_id='c' y_curve_id='d' graph_style='" + c.style + "'/>"))
            << c.style;
        ASSERT_NE(Find<Plots::CGUICurveViewer>(), nullptr);
        ASSERT_NE(Find<Plots::CXYCurvesViewer>(), nullptr);
        EXPECT_EQ(Find<Plots::CGUICurveViewer>()->GetCurveGraphics().GetGraphStyle(), c.curveGraph) << c.style;
        EXPECT_EQ(Find<Plots::CXYCurvesViewer>()->GetCurvesGraphics().GetGraphStyle(), c.xyGraph) << c.style;
    }
    // Bound to the model's curves at linking.
    EXPECT_EQ(Find<Plots::CGUICurveViewer>()->GetBinding().GetCurve(),
              Runtime::GetInterfaceAs<Obj::IConstCaptureCurve>(
                  skinHost->data.GetSkinModel().GetObjects()->GetObject("c")));
}

TEST_F(CPlotElementsTest, PublishedDrawerOptions)
{
    ASSERT_TRUE(Load("<P ref='g.graph_style;g.positions_count;g.anti_alias;g.x_extra_pixels;k.paused'/>"
                     "<XY_CURVES_GRAPH id='g' x_curve_id='c' y_curve_id='d' graph_style='curve' anti_alias='0' "
                     "positions_count='64' graph_style.name='Style'/>"
                     "<CURVE_OVER_TIME_COLOR_MAP id='k' curve_id='c'/>"
                     "<CURVE_GRAPH id='u' curve_id='c' anti_alias='false'/>"));
    // The reference belongs to the skin just loaded. It is used for the checks up to the next Load
    // and must not be used after it.
    Plots::CXYCurvesGraphics& xy = Find<Plots::CXYCurvesViewer>()->GetCurvesGraphics();
    EXPECT_EQ(ValueText("g.graph_style"), "Curve");
    EXPECT_EQ(ValueText("g.anti_alias"), "Off");
    EXPECT_EQ(Param("g.positions_count")->GetValue(), 64.0);
    EXPECT_EQ(Param("g.x_extra_pixels")->GetValue(), 0.0); // not zoomed
    EXPECT_STREQ(Param("g.graph_style")->GetInfo().GetName(), "Style");

    // The writable ones drive the drawer.
    auto* style = Runtime::GetInterfaceAs<Obj::ICaptureParam>(
        skinHost->data.GetSkinModel().GetObjects()->GetObject("g.graph_style"));
    ASSERT_NE(style, nullptr);
    // The skin started with the curve style, so writing 0 is a real change. It is checked twice,
    // in the drawer and in the text of the object.
    style->SetValue(0.0);
    EXPECT_EQ(xy.GetGraphStyle(), Plots::CXYCurvesGraphics::kDots);
    EXPECT_EQ(ValueText("g.graph_style"), "Dots");
    auto* paused = Runtime::GetInterfaceAs<Obj::ICaptureParam>(
        skinHost->data.GetSkinModel().GetObjects()->GetObject("k.paused"));
    ASSERT_NE(paused, nullptr);
    EXPECT_EQ(ValueText("k.paused"), "running");
    paused->SetValue(1.0);
    // The text "running" was read before the write, so the drawer is seen to change from its
    // initial state.
    EXPECT_TRUE(Find<Plots::CGUICurveOverTimeColorMap>()->GetDrawer().IsPaused());

    // The counts read their range below their names; other options only their description.
    ASSERT_TRUE(Load("<P ref='g.positions_count;r.x_subdiv_count;r.y_subdiv_count'/>"
                     "<XY_CURVES_GRAPH id='g' x_curve_id='c' y_curve_id='d' positions_count.max='256' "
                     "positions_count.min='2' positions_count.default='16'/>"
                     "<GRID id='r' y_param_info_id='p.info' x_subdiv_count.max='8' y_subdiv_count.default='3'/>"));
    struct SRange
    {
        const char* id;
        double min, max, defaultValue;
    };
    // What the skin leaves out keeps its default: the minimum is 0, the maximum INT_MAX and the
    // default value 0. So x_subdiv_count, given only a maximum of 8, runs from 0 to 8, and
    // y_subdiv_count, given only a default of 3, has no practical upper limit.
    for (const SRange& r : {SRange{"g.positions_count", 2, 256, 16}, SRange{"r.x_subdiv_count", 0, 8, 0},
                            SRange{"r.y_subdiv_count", 0, INT_MAX, 3}})
    {
        ASSERT_NE(Param(r.id), nullptr) << r.id;
        const Obj::IConstParamInfo& info = Param(r.id)->GetInfo();
        EXPECT_EQ(info.GetMin(), r.min) << r.id;
        EXPECT_EQ(info.GetMax(), r.max) << r.id;
        EXPECT_EQ(info.GetDefault(), r.defaultValue) << r.id;
    }
    ASSERT_TRUE(Load("<P ref='u.anti_alias'/><CURVE_GRAPH id='u' curve_id='c' anti_alias.max='5'/>"));
    // An on/off option keeps its range of 0 to 1, so the maximum of 5 in the skin has no effect
    // and is not an error either.
    EXPECT_EQ(Param("u.anti_alias")->GetInfo().GetMax(), 1.0);

    // Unreferenced: no object, the drawer keeps what the attribute said.
    ASSERT_TRUE(Load("<P ref='g.graph_style;g.positions_count;g.anti_alias;g.x_extra_pixels;k.paused'/>"
                     "<XY_CURVES_GRAPH id='g' x_curve_id='c' y_curve_id='d' graph_style='curve' anti_alias='0' "
                     "positions_count='64' graph_style.name='Style'/>"
                     "<CURVE_OVER_TIME_COLOR_MAP id='k' curve_id='c'/>"
                     "<CURVE_GRAPH id='u' curve_id='c' anti_alias='false'/>"));
    // The graph has an id, but no P element names u.anti_alias. The attribute still reaches the
    // drawer, as the next check shows.
    EXPECT_EQ(Param("u.anti_alias"), nullptr);
    EXPECT_FALSE(Find<Plots::CGUICurveViewer>()->GetCurveGraphics().GetAntiAlias());
}

TEST_F(CPlotElementsTest, GridAxesWarningAndColours)
{
    const char* warning = "GRID, not connected to any parameter information (x or y)";
    // Present though empty: bound on x, no warning; the empty name is then an
    // unknown identifier at linking, as for every binding.
    EXPECT_FALSE(Load("<GRID x_param_info_id=''/>"));
    // The count looks for the end of the message alone, because the identifier in front of it is
    // empty here.
    EXPECT_EQ(CountLines(log, ": Unknown identifier (object does not exist)."), 1);
    Plots::CGridGraphics* grid = &Find<Plots::CGUIGrid>()->GetGridGraphics();
    // It is the presence of the attribute that switches on the lines of an axis, not a successful
    // binding, so x is shown although its name could not be resolved.
    EXPECT_TRUE(grid->GetShowXLines());
    EXPECT_FALSE(grid->GetShowYLines());
    EXPECT_EQ(CountLines(log, warning), 0);

    ASSERT_TRUE(Load("<GRID y_param_info_id='p.info'/>"));
    EXPECT_FALSE(Find<Plots::CGUIGrid>()->GetGridGraphics().GetShowXLines());
    EXPECT_TRUE(Find<Plots::CGUIGrid>()->GetGridGraphics().GetShowYLines());
    // The addresses are compared, so the grid has to refer to the description of p itself and not
    // to a copy that could go out of date.
    EXPECT_EQ(Find<Plots::CGUIGrid>()->GetYConfig().GetParamInfo(), &Param("p")->GetInfo());

    ASSERT_TRUE(Load("<GRID color='#102030' line_width='2'/>"));
    // A grid with no axis at all gives a warning and still loads, whereas the unresolved name
    // above made Load fail.
    EXPECT_EQ(CountLines(log, warning), 1);
    grid = &Find<Plots::CGUIGrid>()->GetGridGraphics();
    EXPECT_FALSE(grid->GetShowXLines());
    // A single colour attribute sets both the origin lines and the subdivisions. The extra
    // parentheses are needed because the commas inside the braces would otherwise split the
    // arguments of the macro.
    EXPECT_EQ(grid->GetOriginColor(), (Graphics::CColor{0x10, 0x20, 0x30}));
    EXPECT_EQ(grid->GetSubdivColor(), (Graphics::CColor{0x10, 0x20, 0x30}));
    EXPECT_EQ(grid->GetOriginLineWidth(), 2.0);

    // The curve grid's origin lines take the text colour instead.
    ASSERT_TRUE(Load("<CURVE_GRID curve_id='c' text_color='#405060' color='#102030'/>"));
    Plots::CGridGraphics& curveGrid = Find<Plots::CGUICurveGridViewer>()->GetGridGraphics();
    EXPECT_EQ(curveGrid.GetOriginColor(), (Graphics::CColor{0x40, 0x50, 0x60}));
    EXPECT_EQ(curveGrid.GetSubdivColor(), (Graphics::CColor{0x10, 0x20, 0x30}));
}

TEST_F(CPlotElementsTest, RulerMarginsScaleUnlikeCurveScales)
{
    // The scaling of the CELL applies to all four elements, but only the RULER margins follow it.
    // The curve scales keep 3 and 4, where scaling would have given 4.5 and 6.
    ASSERT_TRUE(Load("<CELL scaling='1.5'><RULER orientation='vertical' v_margin='3' h_margin='9'/>"
                     "<RULER margin='2'/><CURVE_XSCALE curve_id='c' h_margin='3'/>"
                     "<CURVE_YSCALE curve_id='c' v_margin='4'/></CELL>"));
    Plots::CGUIRuler* vertical = Find<Plots::CGUIRuler>(0);
    Plots::CGUIRuler* horizontal = Find<Plots::CGUIRuler>(1);
    ASSERT_NE(vertical, nullptr);
    ASSERT_NE(horizontal, nullptr);
    EXPECT_EQ(vertical->GetRulerGraphics().GetOrientation(), Plots::CGUIRulerGraphics::kVertical);
    // A vertical ruler reads v_margin and ignores h_margin, which would have given 13.5 here.
    EXPECT_EQ(vertical->GetRulerGraphics().GetMargin(), 5); // 4.5 rounded away from zero
    // Labels at the right of a vertical ruler, at the top of a horizontal one.
    EXPECT_EQ(vertical->GetRulerGraphics().GetTextDrawer().GetTextFormat().horizontalAlignment, 2);
    // The plain margin attribute serves a ruler of either direction, and 2 x 1.5 gives exactly 3.
    EXPECT_EQ(horizontal->GetRulerGraphics().GetMargin(), 3);
    EXPECT_EQ(horizontal->GetRulerGraphics().GetTextDrawer().GetTextFormat().verticalAlignment, 0);
    EXPECT_EQ(Find<Plots::CGUIXCurveRuler>()->GetRulerGraphics().GetMargin(), 3);
    EXPECT_EQ(Find<Plots::CGUIYCurveRuler>()->GetRulerGraphics().GetMargin(), 4);
}

TEST_F(CPlotElementsTest, RulerIsOneLineOfTextHighUnlessGivenAHeight)
{
    struct SCase
    {
        const char* element;
        int height; // 0: the text's line height
    };
    const SCase cases[] = {
        {"<RULER font_size='12'/>", 0},
        {"<RULER font_size='30'/>", 0},
        {"<RULER font_size='30' height='7'/>", 7},
    };
    std::vector<int> lines;
    for (const SCase& c : cases)
    {
        ASSERT_TRUE(Load(c.element)) << c.element;
        Plots::CGUIRulerGraphics& ruler = Find<Plots::CGUIRuler>()->GetRulerGraphics();
        // The height is read before the text drawer is told to size itself below, so the measuring
        // cannot influence the value being checked.
        const int height = ruler.GetSize().height;
        if (c.height != 0)
        {
            EXPECT_EQ(height, c.height) << c.element;
            continue;
        }
        Graphics::CTextDrawer& text = ruler.GetTextDrawer();
        // The ruler's own text drawer, with the font already set, measures one line. The expected
        // height is therefore computed for the fonts of the machine at hand and not written down
        // as a number.
        text.SetAutoSizeFlags(true, true);
        text.UpdateAutoSize();
        EXPECT_GT(height, 0) << c.element;
        EXPECT_EQ(height, text.GetSize().height) << c.element;
        lines.push_back(height);
    }
    ASSERT_EQ(lines.size(), 2u);
    // The cases run with font size 12 first and then 30, so lines[1] belongs to the larger font.
    // The assertion on the size before this guards the two indexes.
    EXPECT_GT(lines[1], lines[0]) << "a larger font makes a higher ruler";
}

// Unlike RULER, the curve scales take no height from a line of text (a vertical
// scale one line high could not show its labels): once built, its curve linked,
// each keeps its drawer's own size unless the element gives one.
TEST_F(CPlotElementsTest, CurveScalesKeepTheirOwnSizeWhateverTheFont)
{
    // Scales built without a skin tell the default size. It is copied into the constant before the
    // temporary scale is destroyed at the end of the statement.
    const Core::C2DSize xOwn = Plots::CGUIXCurveRuler(nullptr, nullptr).GetRulerGraphics().GetSize();
    const Core::C2DSize yOwn = Plots::CGUIYCurveRuler(nullptr, nullptr).GetRulerGraphics().GetSize();
    struct SCase
    {
        const char* element;
        bool xScale;
        Core::C2DSize size;
    };
    const SCase cases[] = {
        {"<CURVE_XSCALE curve_id='c' font_size='12'/>", true, xOwn},
        {"<CURVE_XSCALE curve_id='c' font_size='30'/>", true, xOwn},
        {"<CURVE_YSCALE curve_id='c' font_size='30'/>", false, yOwn},
        {"<CURVE_XSCALE curve_id='c' font_size='30' width='90' height='7'/>", true, {90, 7}},
        {"<CURVE_YSCALE curve_id='c' font_size='30' width='20' height='150'/>", false, {20, 150}},
    };
    for (const SCase& c : cases)
    {
        ASSERT_TRUE(Load(c.element)) << c.element;
        // The pointer stays null if the element built the wrong kind of scale, and the assertion
        // then stops the test before it is used.
        Plots::CGUIRulerGraphics* ruler = nullptr;
        if (c.xScale && Find<Plots::CGUIXCurveRuler>() != nullptr)
            ruler = &Find<Plots::CGUIXCurveRuler>()->GetRulerGraphics();
        if (!c.xScale && Find<Plots::CGUIYCurveRuler>() != nullptr)
            ruler = &Find<Plots::CGUIYCurveRuler>()->GetRulerGraphics();
        ASSERT_NE(ruler, nullptr) << c.element;
        const Core::C2DSize size = ruler->GetSize();
        // Comparing pairs of int lets a failed check print both the width and the height.
        EXPECT_EQ(std::make_pair(size.width, size.height), std::make_pair(c.size.width, c.size.height))
            << c.element;
    }
}

TEST_F(CPlotElementsTest, RulerPublishesItsFontOnceThroughTheRuler)
{
    ASSERT_TRUE(Load("<P ref='r.font_size;r.font_weight'/><RULER id='r' font_size='12'/>"));
    // No line of the log may mention the identifier, so a complaint about publishing it a second
    // time would be noticed here.
    EXPECT_EQ(CountLines(log, "r.font_size"), 0);
    auto* size = Runtime::GetInterfaceAs<Obj::ICaptureParam>(
        skinHost->data.GetSkinModel().GetObjects()->GetObject("r.font_size"));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->GetValue(), 12.0);
    Plots::CGUIRulerGraphics& ruler = Find<Plots::CGUIRuler>()->GetRulerGraphics();
    // The log of redraws starts just before the write, so the rectangles it holds come from the
    // font change and not from loading the skin.
    ParamControlTests::SRedrawLog redraws(ruler);
    size->SetValue(20.0);
    // The new size must arrive in the ruler's font and also cause a redraw. A write that went to
    // the text drawer behind the ruler's back could change the font and leave the old picture on
    // the screen.
    EXPECT_EQ(ruler.GetFont().GetDescription().GetHeight(), 20);
    EXPECT_FALSE(redraws.rectangles.empty());
}

} // namespace
} // namespace Orvel::AppEngine
