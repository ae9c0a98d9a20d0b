// A skin's 3-D view in a window on a real X server (Xvfb with Mesa's GLX): the
// driver texts of its context, a script object drawn by the script engine's GL
// binding and read back with glReadPixels by an object drawn after it, and a mouse
// drag on the view as one gesture of the skin and of the transform objects. Needs
// DISPLAY (the X11* suites run under Xvfb); skips without it.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "../../datamodel/CaptureTestHelpers.h"
#include "core/objects/MessageLog.h"
#include "gui/core/light/LightWidgetAdapter.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/opengl/GUI3DObjectViewer.h"
#include "scripting/AppScriptEngine.h"
#include "skin/SkinParser.h"
#include "skin/model/SkinModel.h"
#include "skinui/loader/SkinUIFactory.h"
#include "tests/gui/LightWidgetFixtures.h"
#include "tests/gui/NativeWidgetFixtures.h"
#include "tests/skinui/SkinUITestSupport.h"

// After GoogleTest and the layer: Xlib's macros would break them.
#include "tests/common/X11PeerFixture.h"
#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace
{

namespace fs = std::filesystem;
namespace W = Orvel::WinUi;
namespace Obj = Orvel::DataModel::Objects;
namespace GL = Orvel::GUI::OpenGL;
using Orvel::AppEngine::CSkinUIElementsHandler;
using Orvel::AppEngine::CSkinUIFactory;
using Orvel::AppEngine::Testing::CRecordingWidgetParser;
using Orvel::AppEngine::Testing::CTestSkinHost;

// Drawn after the objects before it: reads the pixels they left at the middle and at
// a corner of the viewport (0xRRGGBB).
class CPixelProbe : public GL::C3DObjectBase
{
public:
    // Zero is also what a black pixel reads as, so these two values mean something only once reads
    // is above zero.
    unsigned middle = 0;
    unsigned corner = 0;
    int reads = 0;

protected:
    // The points come from the GL viewport in force during the draw, not from the widget's size. A
    // 200 by 200 viewport at 0, 0 is read at (100, 100) and (2, 2); GL counts y from the bottom,
    // so the corner is the lower left one. Counting comes last, because Show waits on reads and
    // then the tests use both pixels.
    void DrawObject() override
    {
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        middle = Read(viewport[0] + viewport[2] / 2, viewport[1] + viewport[3] / 2);
        corner = Read(viewport[0] + 2, viewport[1] + 2);
        ++reads;
    }

private:
    static unsigned Read(int x, int y)
    {
        unsigned char rgba[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        // Alpha is dropped: the bytes 255, 0, 0, 255 pack to 0xFF0000.
        return unsigned(rgba[0]) << 16 | unsigned(rgba[1]) << 8 | rgba[2];
    }
};

// Fixture that ties a real native window to a skin loader. SetUp builds the chain from window to
// loader, Show loads a skin into it and waits for a first draw, and only then do view, probe and
// the window origin hold what the tests and the mouse helpers need.
class X11Elements3D : public Orvel::Tests::X11PeerFixture
{
public:
    void SetUp() override
    {
        X11PeerFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function only, so it has to
        // be checked here before a window is created.
        if (IsSkipped() || HasFatalFailure())
            return;
        fs::create_directories(folder);
        window.SetSize({300, 240});
        window.SetPosition({250, 150});
        ASSERT_TRUE(window.Create(W::HWND(nullptr)));
        host = std::make_unique<Orvel::GUI::CLightWidgetAdapter>(&root, false);
        ASSERT_TRUE(host->Create(*Orvel::GUI::GetOrCreateWidgetAdapter(window.GetHandle())));
        skinHost = std::make_unique<CTestSkinHost>(&log, &window.GetTimerProvider());
        // Has to be in place before Show loads a skin, since that skin's MODEL carries a SCRIPT.
        skinHost->data.GetSkinModel().SetScriptEngineFactory(&engines);
        loader = std::make_unique<CSkinUIFactory>(&log, parser, *skinHost, nullptr, nullptr);
        auto* hostElement = new CRecordingWidgetParser;
        hostElement->onBuild =
            [this](CSkinUIElementsHandler& handler, const Orvel::Core::IConstNamedAttributes&)
        {
            // HOST opens a level on the fixture's own window, adapter and root box, so the
            // elements nested in it are built into that window.
            handler.PushWidgetLevel({&window, host.get(), &root, nullptr}, {});
            return true;
        };
        loader->GetHandler().AddCustomWidgetParser("HOST", hostElement, true);
        loader->GetHandler().AddCustomWidgetParser("P", new CRecordingWidgetParser, true);
        // PROBE: the view where it stands, and a probe after the last 3-D object.
        auto* probeElement = new CRecordingWidgetParser;
        probeElement->onBuild =
            [this](CSkinUIElementsHandler& handler, const Orvel::Core::IConstNamedAttributes&)
        {
            view = dynamic_cast<GL::CGUI3DObjectViewer*>(handler.GetCurrentNativeWidget());
            probe = new CPixelProbe;
            // PROBE must stand inside a VIEW_3D, after the objects it is to read: it goes in
            // behind the last sibling built so far, and objects placed later in the skin are not
            // covered by its reading.
            handler.GetCurrent3DContainer()->AddChildAfter(probe, handler.GetPrevious3DSibling());
            return view != nullptr;
        };
        loader->GetHandler().AddCustomWidgetParser("PROBE", probeElement, true);
    }
    // GoogleTest runs this after a skipped or failed SetUp too, so skinHost may still be null. The
    // order runs against that of SetUp: the loader refers to the skin host, the skin host to the
    // window's timers, and the adapter to the root box and the window, so each goes before what it
    // uses.
    void TearDown() override
    {
        if (skinHost)
            skinHost->data.Clear();
        loader.reset();
        skinHost.reset();
        root.RemoveAllChildren();
        host.reset();
        window.DestroyNative();
        std::error_code error;
        // The error_code overload keeps a failed removal from throwing out of the teardown.
        fs::remove_all(folder, error);
        X11PeerFixture::TearDown();
    }
    // Builds the skin, opens what it queued and waits until the view has drawn.
    void Show(const std::string& elements)
    {
        const fs::path path = folder / "skin.ovml";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the loader opens it.
        std::ofstream(path) << "<SKIN><MODEL><SCRIPT script='int unused;'/></MODEL><HOST>" << elements
                            << "</HOST></SKIN>";
        ASSERT_TRUE(loader->LoadFromFile(path.c_str(), nullptr))
            << (log.GetCount() > 0 ? log.GetText(0) : "");
        // Set by PROBE during the load, so the elements passed in must contain one.
        ASSERT_NE(view, nullptr);
        skinHost->data.GetOpenList().SetArmed(true);
        ASSERT_TRUE(skinHost->data.GetOpenList().Execute());
        window.SetVisible(true);
        xwindow = WaitMapped(window.GetHandle());
        ASSERT_NE(xwindow, 0u);
        ::Window child = 0;
        // XTest takes root window positions, and the window may not sit exactly where SetPosition
        // asked. The origin is taken once here, so the window must not move afterwards.
        XTranslateCoordinates(m_peer, xwindow, DefaultRootWindow(m_peer), 0, 0, &originX, &originY, &child);
        view->Invalidate();
        ASSERT_TRUE(PumpUntil([this] { return probe->reads > 0; })) << "the view drew its scene";
    }
    template <typename F>
    bool PumpUntil(F want)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The condition is tested only after pending events were handled, and 20 seconds without
        // success give false rather than a hang.
        while (std::chrono::steady_clock::now() < deadline)
        {
            Settle();
            if (want())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // A point of the view, in the window's coordinates.
    void MoveTo(int x, int y)
    {
        const Orvel::Core::C2DPoint at = view->GetPosition();
        // With the window's origin at (250, 150) and the view at (0, 0), MoveTo(100, 100) puts the
        // pointer at (350, 250) on the screen. The -1 means the screen the pointer is on.
        XTestFakeMotionEvent(m_peer, -1, originX + at.x + x, originY + at.y + y, 0);
        Settle();
    }
    void Button(bool down)
    {
        // Button 1 acts wherever the pointer is, so MoveTo comes first.
        XTestFakeButtonEvent(m_peer, 1, down ? True : False, 0);
        Settle();
    }
    template <class T>
    T* ObjectAs(const char* id)
    {
        return Orvel::Runtime::GetInterfaceAs<T>(skinHost->data.GetSkinModel().GetObjects()->GetObject(id));
    }

    fs::path folder = fs::temp_directory_path() /
                      ("orvel-x11-3d-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // Declared ahead of the parser, skin host and loader, which hold its address, and so destroyed
    // after them.
    Orvel::CoreUtilities::CMemMessageLog log;
    Orvel::Skin::CSkinParser parser{&log};
    Orvel::AppEngineAngelScript::CASAppScriptEngineFactory engines;
    Orvel::Tests::WidgetTests::CHostWindow window;
    Orvel::Tests::LightWidgetTests::CBox root{"R", nullptr, {0, 0, 300, 240}};
    std::unique_ptr<Orvel::GUI::CLightWidgetAdapter> host;
    std::unique_ptr<CTestSkinHost> skinHost;
    std::unique_ptr<CSkinUIFactory> loader;
    GL::CGUI3DObjectViewer* view = nullptr;
    CPixelProbe* probe = nullptr; // owned by the view's scene
    ::Window xwindow = 0;
    int originX = 0, originY = 0;
};

TEST_F(X11Elements3D, AScriptObjectsPixelsAreReadBackAndTheDriverTextsAreKnown)
{
    // A red square of 0.4 at the origin, seen from two units back, covers the middle only.
    Show("<VIEW_3D id='v' width='200' height='200'>"
         "<GL_OBJECT_3D render_script='glColor3f(1, 0, 0); glBegin(GL_QUADS); glVertex3f(-0.2, -0.2, 0); "
         "glVertex3f(0.2, -0.2, 0); glVertex3f(0.2, 0.2, 0); glVertex3f(-0.2, 0.2, 0); glEnd();'/>"
         "<PROBE/></VIEW_3D><P ref='v.vendor'/><P ref='v.renderer'/><P ref='v.version'/>");
    // Pure red also checks the channel order: with red and blue swapped this would be 0x0000FF.
    // The black corner shows that the square did not fill the viewport.
    EXPECT_EQ(probe->middle, 0xFF0000u) << std::hex << probe->middle;
    EXPECT_EQ(probe->corner, 0x000000u) << std::hex << probe->corner;
    // Read after Show, which returns once the view has drawn and its context therefore exists. The
    // texts differ between drivers, so they are only required not to be empty.
    for (const char* id : {"v.vendor", "v.renderer", "v.version"})
    {
        auto* text = ObjectAs<Obj::IConstCaptureString>(id);
        ASSERT_NE(text, nullptr) << id;
        EXPECT_STRNE(text->GetValue(), "") << id;
    }
    EXPECT_STREQ(ObjectAs<Obj::IConstCaptureString>("v.renderer")->GetValue(), view->GetRenderer().c_str());
}

TEST_F(X11Elements3D, ADragOnTheViewIsOneGestureOfTheSkinAndOfTheTransformObjects)
{
    Show("<VIEW_3D id='v' width='200' height='200'><PROBE/></VIEW_3D>"
         "<P ref='v.transform.rx'/><P ref='v.transform.ry'/><P ref='v.transform.tz'/>");
    auto* rx = ObjectAs<Obj::ICaptureParam>("v.transform.rx");
    auto* ry = ObjectAs<Obj::ICaptureParam>("v.transform.ry");
    ASSERT_NE(rx, nullptr);
    ASSERT_NE(ry, nullptr);
    int captures = 0, releases = 0, turns = 0;
    Orvel::Tests::CCountingCommand onCapture{[&] { ++captures; }}, onRelease{[&] { ++releases; }},
        onTurn{[&] { ++turns; }};
    // Connected after Show, so nothing raised while loading or first drawing is counted.
    ry->GetCaptureEvent().Connect(&onCapture);
    ry->GetReleaseEvent().Connect(&onRelease);
    ry->GetValueChangedEvent().Connect(&onTurn);

    MoveTo(100, 100);
    Button(true);
    EXPECT_EQ(skinHost->data.GetCaptureCount(), 1);
    EXPECT_TRUE(rx->IsCaptured()) << "every transform object shares the view's gesture";
    // Moves 40 pixels to the right at the same height, still inside the 200 pixel view. The
    // capture count must stay at 1: motion belongs to the open gesture and starts no new one.
    MoveTo(140, 100);
    EXPECT_EQ(skinHost->data.GetCaptureCount(), 1);
    Button(false);
    EXPECT_EQ(skinHost->data.GetCaptureCount(), 0);
    EXPECT_FALSE(ry->IsCaptured());
    EXPECT_EQ(captures, 1);
    EXPECT_EQ(releases, 1);
    // The number of changes depends on how the motion is delivered, so only their presence is
    // checked, while capture and release must each come exactly once.
    EXPECT_GT(turns, 0) << "a horizontal drag turns the scene about the y axis";
    EXPECT_NE(ry->GetValue(), 0.0);
    EXPECT_FLOAT_EQ(ry->GetValue(), view->GetRotationY());
    // The commands are locals that end with this test, while ry lives on until the teardown, so
    // its events must let go of them here.
    ry->GetCaptureEvent().Disconnect(&onCapture);
    ry->GetReleaseEvent().Disconnect(&onRelease);
    ry->GetValueChangedEvent().Disconnect(&onTurn);
}

} // namespace
