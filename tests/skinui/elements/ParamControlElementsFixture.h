// The fixture of the parameter-control element tests: a skin host on the memory
// backend whose custom elements record what the loader hands them (the level's shared
// tooltip and native widget, the viewer attributes of a test's own viewers), with
// images drawn by cairo.

#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/objects/MessageLog.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/controls/FunctionViewers.h"
#include "datamodel/controls/ParamControl.h"
#include "datamodel/description/ParamInfo.h"
#include "gui/controls/params/ImageActionButton.h"
#include "gui/controls/params/ImageParamButton.h"
#include "gui/controls/pads/ImageParamJoystick.h"
#include "gui/controls/params/ImageParamKnob.h"
#include "gui/controls/params/ImageParamToggleSwitch.h"
#include "gui/controls/invisible/InvisibleParamPad.h"
#include "gui/controls/pads/MouseCoordinatesPad.h"
#include "gui/controls/invisible/ParamScratchPad.h"
#include "gui/controls/pads/XYZoomSelector.h"
#include "gui/controls/invisible/InvisibleParamControls.h"
#include "gui/controls/invisible/InvisibleParamDropDownList.h"
#include "gui/controls/params/ParamDropDownList.h"
#include "gui/controls/params/ParamMeters.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DropDownListWidgetBase.h"
#include "gui/widgets/TextEditBox.h"
#include "gui/controls/params/LinearParamSlider.h"
#include "gui/controls/text/GUIParamTextWidget.h"
#include "gui/controls/params/ParamTextControl.h"
#include "gui/widgets/ActionButton.h"
#include "gui/widgets/ParamCheckBox.h"
#include "gui/widgets/Tooltip.h"
#include "skin/SkinParser.h"
#include "skin/model/SkinModel.h"
#include "skinui/loader/SkinUIFactory.h"
#include "graphics/surface/Font.h"
#include "graphics/surface/FontManager.h"
#include "tests/datamodel/capture/wrappers/WrapperCatalogueCheck.h"
#include "tests/gui/ParamControlHostFixture.h"
#include "tests/skinui/SkinUITestSupport.h"
#include "tests/common/WaitFor.h"


namespace Orvel::AppEngine::ParamControlElementsTesting
{
namespace fs = std::filesystem;
namespace Obj = DataModel::Objects;
namespace Ctl = DataModel::Controls;
using DataModel::GUIWidgets::CGUIImageActionButton;
using DataModel::GUIWidgets::CGUIImageParamButton;
using DataModel::GUIWidgets::CGUIImageParamKnob;
using DataModel::GUIWidgets::CGUIInvisibleParamButton;
using DataModel::GUIWidgets::CSkinLinearParamSlider;
using Testing::CountLines;
using Testing::CRecordingWidgetParser;
using Testing::CTestSkinHost;

// Types the keys into the next pop-up menu that opens, from a helper thread; false when
// no menu opened within the generous limit.
inline std::future<bool> TypeIntoNextSkinMenu(std::vector<int> keys)
{
    // The future from std::async waits in its destructor for the thread to finish, so the caller
    // has to keep it while it opens the menu; a dropped future would block right here until the
    // limit passed. The keys are captured by copy because the parameter is gone before the thread
    // has finished with them.
    return std::async(std::launch::async,
                      [keys]
                      {
                          WinUi::HWND level = nullptr;
                          // Polls once a millisecond until the window of that title exists or the
                          // deadline passes. Only the null check afterwards tells the two endings
                          // apart.
                          for (const Orvel::Tests::CDeadline limit; (level == nullptr) && !limit.Passed();)
                          {
                              level = WinUi::Testing::FindWindowByTitle("#OrvelMenu:0");
                              std::this_thread::sleep_for(std::chrono::milliseconds(1));
                          }
                          // The failure travels through the future, so the test's own thread does
                          // the asserting.
                          if (level == nullptr)
                              return false;
                          // The window may exist before it is ready for input, so the keys go out
                          // only after this wait returns.
                          WinUi::Testing::WaitUntilIdle(level, 2000);
                          for (int key : keys)
                          {
                              // A key is released before the next one goes down: {A, B} is sent as
                              // A down, A up, B down, B up.
                              WinUi::Testing::KeyDown(key);
                              WinUi::Testing::KeyUp(key);
                          }
                          return true;
                      });
}

// Fills the whole image with one opaque colour, so the frames of a strip look alike; such images
// serve checks of sizes and positions, not of which frame is shown.
inline void WriteParamControlPng(const fs::path& path, int width, int height)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 0.3, 0.5, 0.7, 1.0);
    cairo_paint(cr);
    // The context holds its own reference to the surface. Dropping it first leaves the surface
    // alive for the write, and the last reference goes below.
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

// A test loads a skin fragment with Load, then fetches widgets with Child and published objects
// with ObjectAs. Load clears the skin's data first, so pointers from an earlier load must not be
// kept and are fetched anew.
class CParamControlElementsTest : public ParamControlTests::CParamControlHostTest
{
protected:
    // Declared ahead of the parser, which takes its address in its initializer; members are built
    // in the order of declaration.
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser{&log};
    // Stands before the loader, which is built on a reference to it, so that the reverse order of
    // destruction also removes the loader first.
    std::unique_ptr<CTestSkinHost> skinHost;
    std::unique_ptr<CSkinUIFactory> loader;
    // The name depends only on the seed of the gtest run, so tests of one run share the path:
    // SetUp creates the folder and TearDown deletes it.
    fs::path folder = fs::temp_directory_path() /
                      ("orvel-controls-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // What each R element saw at its place: the level's shared tooltip and last native widget.
    std::vector<GUI::Widgets::CTooltipBase*> tooltips;
    // Filled together with the tooltips, so entry i of both lists comes from the same R element,
    // in the order in which they were built.
    std::vector<GUI::IWidget*> natives;
    // The viewers that the V element configures.
    Ctl::CParamViewerConfig x, y, z;
    Ctl::CCurveViewer curve;
    Ctl::CParamControl padAxis;
    Ctl::CBaseParamViewer meter;
    // Selects the handler call that V makes. Set it before Load; empty, as at the start of a test,
    // or any unlisted value applies the attributes to x alone.
    std::string viewerStep;

    void SetUp() override
    {
        // The base goes first, because the window, host and root used below belong to it.
        CParamControlHostTest::SetUp();
        fs::create_directories(folder);
        WriteParamControlPng(folder / "strip.png", 16, 64); // four frames of 16 x 16
        WriteParamControlPng(folder / "fine.png", 16, 1616); // 101 frames
        // With the odd width of 41 the middle column is 20, which the slider test expects as the
        // track's centre.
        WriteParamControlPng(folder / "track.png", 41, 100);
        WriteParamControlPng(folder / "thumb.png", 20, 10);
        skinHost = std::make_unique<CTestSkinHost>(&log, &window.GetTimerProvider());
        loader = std::make_unique<CSkinUIFactory>(&log, parser, *skinHost, nullptr, nullptr);
        // HOST makes the fixture's light root (hosted in the fixture's window) the
        // container of what it holds; P refers to the identifier in "ref"; V applies
        // the step named by the test to the test's own viewers.
        auto* hostElement = new CRecordingWidgetParser;
        // The lambdas keep "this" and read the host when an element is built, not now, so the
        // loader that calls them must not outlive the fixture.
        hostElement->onBuild = [this](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes&)
        {
            // Since Load wraps its text in HOST, the widgets of a test become children of root,
            // where Child looks for them.
            handler.PushWidgetLevel({&window, host.get(), &root, nullptr}, {});
            return true;
        };
        loader->GetHandler().AddCustomWidgetParser("HOST", hostElement, true);
        // NOWIN: a level of the same host without a window.
        auto* noWindow = new CRecordingWidgetParser;
        noWindow->onBuild = [this](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes&)
        {
            handler.PushWidgetLevel({nullptr, host.get(), &root, nullptr}, {});
            return true;
        };
        loader->GetHandler().AddCustomWidgetParser("NOWIN", noWindow, true);
        auto* recorder = new CRecordingWidgetParser;
        recorder->onBuild = [this](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes&)
        {
            tooltips.push_back(handler.GetCurrentSharedTooltip());
            natives.push_back(handler.GetCurrentInsertionPoints().lastNativeWidget);
            return true;
        };
        loader->GetHandler().AddCustomWidgetParser("R", recorder, true);
        // Has no build step of its own: it only mentions an identifier, which matters because some
        // objects are published only when the skin refers to them.
        loader->GetHandler().AddCustomWidgetParser("P", new CRecordingWidgetParser, true);
        auto* viewerElement = new CRecordingWidgetParser;
        viewerElement->onBuild = [this](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes& attributes)
        {
            // The handler's result is returned as the element's own, so a step that fails is not
            // hidden by V.
            if (viewerStep == "xyz")
                return handler.ApplyXYZViewerAttributes(x, y, z, attributes, nullptr);
            if (viewerStep == "curve")
                return handler.ApplyCurveViewerAttributes(curve, attributes, nullptr);
            if (viewerStep == "meter")
                return handler.ApplyMeterAttributes(meter, attributes);
            // The prefix makes this control the x axis of a pad: id='pad' gives the objects
            // "pad.x_value" and "pad.x_capturing".
            if (viewerStep == "pad")
                return handler.ApplyParamControlAttributes(padAxis, attributes, "x_");
            return handler.ApplyParamViewerAttributes(x, attributes, nullptr);
        };
        loader->GetHandler().AddCustomWidgetParser("V", viewerElement, true);
    }
    void TearDown() override
    {
        // The order counts: the skin's data is emptied while loader and host still exist, the
        // loader goes before the host it refers to, and the base comes last because the host was
        // given the timer provider of its window.
        skinHost->data.Clear();
        loader.reset();
        skinHost.reset();
        std::error_code error;
        // The overload with an error code does not throw on a file system error, so the base's
        // TearDown below is still reached.
        fs::remove_all(folder, error);
        CParamControlHostTest::TearDown();
    }
    bool Load(const std::string& elements)
    {
        // Data, log and recordings start empty, so the counts a test reads afterwards belong to
        // its latest load alone.
        skinHost->data.Clear();
        log.Clear();
        tooltips.clear();
        natives.clear();
        const fs::path path = folder / "skin.ovml";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the loader reads it. Opening it again truncates the text of the previous
        // load.
        std::ofstream(path) << "<SKIN><HOST>" << elements << "</HOST></SKIN>";
        const bool result = loader->LoadFromFile(path.c_str(), nullptr);
        // Pumped after a refused load too, so a test can still inspect the widgets that were
        // built.
        Pump();
        return result;
    }
    template <class T>
    T* Child(std::size_t index = 0) const
    {
        // The index counts all children of root, not just those of type T. Null means either an
        // index past the end or a child of another type.
        return index < root.GetChildCount() ? dynamic_cast<T*>(root.GetChildAt(index)) : nullptr;
    }
    template <class T>
    T* ObjectAs(const char* id)
    {
        // Asking for the const or the writable interface is how tests tell read-only objects from
        // writable ones: a read-only object yields null for the writable one.
        return Runtime::GetInterfaceAs<T>(skinHost->data.GetSkinModel().GetObjects()->GetObject(id));
    }
    // A point of a widget of the root, in the widget's own coordinates.
    void MoveOver(GUI::ILightWidget& widget, int dx, int dy)
    {
        // The offsets may leave the widget, as a drag needs: for a widget at (0, 0), dx = 8 and dy
        // = -2 move the mouse to (108, 98).
        const Core::C2DPoint at = widget.GetPosition();
        WinUi::Testing::MoveMouse(100 + at.x + dx, 100 + at.y + dy);
        Pump();
    }
};

} // namespace Orvel::AppEngine::ParamControlElementsTesting
