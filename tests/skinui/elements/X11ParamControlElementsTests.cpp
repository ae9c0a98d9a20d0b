// Controls built from a skin, in a window on a real X server and driven through
// XTest: a drag on the skin's knob is one gesture of the bound parameter and of the
// skin, Return presses the window's default button once, and a tooltip's popup maps
// over its widget after the pointer rests there. Needs DISPLAY (the X11* suites run
// under Xvfb); skips without it.

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../datamodel/CaptureTestHelpers.h"
#include "core/objects/MessageLog.h"
#include "datamodel/capture/links/Action.h"
#include "gui/controls/params/ImageParamKnob.h"
#include "gui/core/light/LightWidgetAdapter.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/widgets/Tooltip.h"
#include "skin/SkinParser.h"
#include "skin/model/SkinModel.h"
#include "skinui/loader/SkinUIFactory.h"
#include "tests/gui/LightWidgetFixtures.h"
#include "tests/gui/NativeWidgetFixtures.h"
#include "tests/skinui/SkinUITestSupport.h"

// After GoogleTest and the layer: Xlib's macros would break them.
#include "tests/common/X11PeerFixture.h"
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace
{

namespace fs = std::filesystem;
namespace W = Orvel::WinUi;
namespace Obj = Orvel::DataModel::Objects;
using Orvel::AppEngine::CSkinUIElementsHandler;
using Orvel::AppEngine::CSkinUIFactory;
using Orvel::AppEngine::Testing::CRecordingWidgetParser;
using Orvel::AppEngine::Testing::CTestSkinHost;

// Loads markup into a real window, plays the user through XTest, and reads the outcome from the
// skin's objects, its capture count, or the X server's window tree. Show wraps the markup in a
// HOST element that makes the fixture's window, light host and root the parent of the widgets
// inside it. Show also asks where the window lies on the screen, and MoveTo adds that origin to
// window coordinates, so Show has to run before the pointer moves. The parts refer to one another,
// so TearDown releases them in a set order instead of leaving it to the destructors.
class X11ParamControlElements : public Orvel::Tests::X11PeerFixture
{
public:
    void SetUp() override
    {
        X11PeerFixture::SetUp();
        // A skip or a fatal failure in the base only leaves the base's own SetUp, so without this
        // check the rest would run with no display.
        if (IsSkipped() || HasFatalFailure())
            return;
        fs::create_directories(folder);
        // One column of 101 frames, 30 x 30 pixels each, to match images_count='101' in the knob
        // test. The frames share one colour, since that test checks values and not the picture.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 30, 30 * 101);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0.8, 0.6, 0.2);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png(surface, (folder / "knob.png").c_str());
        cairo_surface_destroy(surface);

        window.SetSize({300, 200});
        window.SetPosition({250, 150});
        ASSERT_TRUE(window.Create(W::HWND(nullptr)));
        root.graphics.red = root.graphics.green = root.graphics.blue = 70;
        host = std::make_unique<Orvel::GUI::CLightWidgetAdapter>(&root, false);
        ASSERT_TRUE(host->Create(*Orvel::GUI::GetOrCreateWidgetAdapter(window.GetHandle())));
        // The skin host takes the window's timers and the factory takes the skin host, which fixes
        // this order of creation.
        skinHost = std::make_unique<CTestSkinHost>(&log, &window.GetTimerProvider());
        loader = std::make_unique<CSkinUIFactory>(&log, parser, *skinHost, nullptr, nullptr);
        // HOST: the window, its light host and root hold what follows; ACT publishes
        // "go", an action that counts its runs.
        auto* hostElement = new CRecordingWidgetParser;
        hostElement->onBuild = [this](CSkinUIElementsHandler& handler, const Orvel::Core::IConstNamedAttributes&)
        {
            // Elements inside HOST find this level as their parent, so the skin's first widget
            // becomes child 0 of root, where the tests look it up.
            handler.PushWidgetLevel({&window, host.get(), &root, nullptr}, {});
            return true;
        };
        loader->GetHandler().AddCustomWidgetParser("HOST", hostElement, true);
        auto* actionElement = new CRecordingWidgetParser;
        actionElement->onBuild = [this](CSkinUIElementsHandler& handler, const Orvel::Core::IConstNamedAttributes&)
        {
            // The action runs the fixture's counting command, so a press of a button shows in
            // runs.GetCount().
            auto* action = new Obj::CAction(&runs, false);
            action->GetWritableActionInfo().SetName("Go");
            return handler.GetModelFactory().GetModel().AddObject(
                "go", static_cast<Obj::IConstAction*>(action), &handler.GetModelFactory().GetRequiredObjects(), 1);
        };
        loader->GetHandler().AddCustomWidgetParser("ACT", actionElement, true);
    }
    void TearDown() override
    {
        // TearDown also runs after a SetUp that stopped early, and then skinHost is still null.
        if (skinHost)
            skinHost->data.Clear();
        // Each user goes before what it uses: the loader before its skin host, root's children
        // before the light host, and the light host before the native window.
        loader.reset();
        skinHost.reset();
        root.RemoveAllChildren();
        host.reset();
        window.DestroyNative();
        std::error_code error;
        // With an error code the call reports a failure instead of throwing, so the base's
        // TearDown is still reached.
        fs::remove_all(folder, error);
        X11PeerFixture::TearDown();
    }
    // Builds the skin, opens what it queued and waits until the server shows the window.
    void Show(const std::string& elements)
    {
        const fs::path path = folder / "skin.ovml";
        // The temporary stream closes at the end of this statement, so the whole text is in the
        // file before the loader opens it.
        std::ofstream(path) << "<SKIN><HOST>" << elements << "</HOST></SKIN>";
        // A failed ASSERT in here leaves Show but not the test that called it, so the tests check
        // what they look up before using it.
        ASSERT_TRUE(loader->LoadFromFile(path.c_str(), nullptr));
        skinHost->data.GetOpenList().SetArmed(true);
        ASSERT_TRUE(skinHost->data.GetOpenList().Execute());
        window.SetVisible(true);
        xwindow = WaitMapped(window.GetHandle());
        ASSERT_NE(xwindow, 0u);
        ::Window child = 0;
        // Asks the server, since a window manager may move the window from the position it was
        // given. With the origin at (250, 150), MoveTo(15, 20) sends the pointer to (265, 170).
        XTranslateCoordinates(m_peer, xwindow, DefaultRootWindow(m_peer), 0, 0, &originX, &originY, &child);
        Settle();
    }
    void MoveTo(int x, int y)
    {
        XTestFakeMotionEvent(m_peer, -1, originX + x, originY + y, 0);
        Settle();
    }
    // Press and release are separate calls, so that a test can move the pointer while the button
    // is held.
    void Button(bool down)
    {
        XTestFakeButtonEvent(m_peer, 1, down ? True : False, 0);
        Settle();
    }
    // Pumps until `want` says yes, for at most four seconds.
    template <typename F>
    bool PumpUntil(F want)
    {
        // The limit is twenty seconds on a clock that changes of the system time do not move. It
        // is used up only when the condition stays false.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline)
        {
            // Events and timers are handled before each check, so the condition sees their effect.
            Settle();
            if (want())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool IsMappedPopup(::Window candidate)
    {
        XWindowAttributes attributes{};
        // The window manager leaves override_redirect windows alone, as popups need, and
        // IsViewable means that the window and its ancestors are mapped.
        return candidate != 0 && XGetWindowAttributes(m_peer, candidate, &attributes) &&
               attributes.override_redirect && attributes.map_state == IsViewable;
    }
    template <class T>
    T* ObjectAs(const char* id)
    {
        return Orvel::Runtime::GetInterfaceAs<T>(skinHost->data.GetSkinModel().GetObjects()->GetObject(id));
    }

    fs::path folder = fs::temp_directory_path() /
                      ("orvel-x11-controls-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    Orvel::CoreUtilities::CMemMessageLog log;
    Orvel::Skin::CSkinParser parser{&log};
    Orvel::Tests::WidgetTests::CHostWindow window;
    Orvel::Tests::LightWidgetTests::CBox root{"R", nullptr, {0, 0, 300, 200}};
    std::unique_ptr<Orvel::GUI::CLightWidgetAdapter> host;
    std::unique_ptr<CTestSkinHost> skinHost;
    std::unique_ptr<CSkinUIFactory> loader;
    Orvel::Tests::CCountingCommand runs;
    ::Window xwindow = 0;
    int originX = 0, originY = 0;
};

TEST_F(X11ParamControlElements, ADragOnTheSkinsKnobIsOneGestureOfTheParameterAndTheSkin)
{
    Show("<MODEL><PARAM id='p' min='0' max='1' default='0.5'/></MODEL>"
         "<IMAGE_PARAM_KNOB param_id='p' image='knob.png' images_count='101' pixel_range='100'/>");
    auto* knob = dynamic_cast<Orvel::DataModel::GUIWidgets::CGUIImageParamKnob*>(root.GetChildAt(0));
    ASSERT_NE(knob, nullptr);
    auto* param = ObjectAs<Obj::ICaptureParam>("p");
    ASSERT_NE(param, nullptr);
    // The drag ends at 0.5, which is also the default, so it has to start elsewhere: from 0.5, a
    // drag that did nothing would pass the value check.
    param->SetValue(0.2);
    int captures = 0, releases = 0;
    Orvel::Tests::CCountingCommand onCapture{[&] { ++captures; }}, onRelease{[&] { ++releases; }};
    param->GetCaptureEvent().Connect(&onCapture);
    param->GetReleaseEvent().Connect(&onRelease);

    const Orvel::Core::C2DPoint at = knob->GetPosition();
    MoveTo(at.x + 15, at.y + 20);
    Button(true);
    EXPECT_EQ(skinHost->data.GetCaptureCount(), 1);
    // This ends 10 pixels above the knob's top edge, so the gesture has to hold while the pointer
    // is outside the knob.
    MoveTo(at.x + 15, at.y - 10);
    EXPECT_EQ(skinHost->data.GetCaptureCount(), 1);
    Button(false);
    EXPECT_EQ(skinHost->data.GetCaptureCount(), 0);
    EXPECT_NEAR(param->GetValue(), 0.5, 1e-9); // 30 of 100 pixels up from 0.2
    EXPECT_EQ(captures, 1);
    EXPECT_EQ(releases, 1);
    // The commands are locals of this test while the parameter lives on until TearDown, so they
    // are disconnected before they go out of scope.
    param->GetCaptureEvent().Disconnect(&onCapture);
    param->GetReleaseEvent().Disconnect(&onRelease);
}

TEST_F(X11ParamControlElements, ReturnPressesTheDefaultButtonOnce)
{
    // Both buttons run the same action and only the second is the default, so a count of 2 would
    // mean that Return pressed both.
    Show("<ACT/><SYSTEM_ACTION_BUTTON action_id='go' width='80' height='24'/>"
         "<SYSTEM_ACTION_BUTTON action_id='go' default_button='true' width='80' height='24'/>");
    ASSERT_NE(window.GetDefaultButtonManager().GetDefaultButton(), nullptr);
    // Where the X focus is PointerRoot, as is usual without a window manager, keys go to the
    // window under the pointer, so the pointer is put inside ours first.
    MoveTo(250, 150);
    // XTest takes keycodes, which depend on the server's key map, so the keysym is translated
    // first.
    XTestFakeKeyEvent(m_peer, XKeysymToKeycode(m_peer, XK_Return), True, 0);
    XTestFakeKeyEvent(m_peer, XKeysymToKeycode(m_peer, XK_Return), False, 0);
    Settle();
    EXPECT_EQ(runs.GetCount(), 1);
}

TEST_F(X11ParamControlElements, ATooltipAppearsOverItsWidgetAfterTheHoverTime)
{
    Show("<WIDGET width='120' height='80'><TOOLTIP text='Drive'/></WIDGET>");
    ASSERT_GT(root.GetChildCount(), 0u);
    Orvel::GUI::ILightWidget* widget = root.GetChildAt(0);
    const Orvel::Core::C2DPoint at = widget->GetPosition();
    MoveTo(at.x + 30, at.y + 30);
    // The second move stays inside the 120 x 80 widget and is where the pointer comes to rest. The
    // checks at the end measure from this point.
    MoveTo(at.x + 35, at.y + 35);
    ::Window tip = 0;
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            ::Window rootWindow = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            XQueryTree(m_peer, DefaultRootWindow(m_peer), &rootWindow, &parent, &children, &count);
            // The first viewable popup other than the host window ends the scan, and tip keeps it
            // for use after the wait.
            for (unsigned i = 0; i < count && tip == 0; ++i)
                if (children[i] != xwindow && IsMappedPopup(children[i]))
                    tip = children[i];
            // Xlib allocates a new child list for each query, and PumpUntil may run this many
            // times.
            if (children != nullptr)
                XFree(children);
            return tip != 0;
        }));
    int tipLeft = 0, tipTop = 0;
    ::Window child = 0;
    XTranslateCoordinates(m_peer, tip, DefaultRootWindow(m_peer), 0, 0, &tipLeft, &tipTop, &child);
    // Both sides are in root coordinates, hence the added origin. The popup has to start to the
    // right of and below the resting pointer.
    EXPECT_GT(tipLeft, originX + at.x + 35);
    EXPECT_GT(tipTop, originY + at.y + 35);
}

} // namespace
